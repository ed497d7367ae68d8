# shellcheck shell=bash
# The program under test: its settings file, starting it, its windows, keys
# and clicks, its exit, and pictures of its windows. Sourced by lib.sh; needs
# the stack of lib-stack.sh. TALMO_BIN is set by e2e_init (lib.sh).
# shellcheck disable=SC2153

# ---------------------------------------------------------------- the program

# e2e_write_ini LINE...: writes TALMO.INI into the working directory, section
# SETTINGS, one KEY=VALUE per argument, lines ended with CR LF.
e2e_write_ini() {
  { printf '[SETTINGS]\r\n'; printf '%s\r\n' "$@"; } >"$E2E_WORKDIR/TALMO.INI"
}

# e2e_start_talmo [ARG...]: starts the program in E2E_WORKDIR with the stack's
# DISPLAY and PULSE_SERVER (and LD_PRELOAD=$E2E_PRELOAD when set, through the
# command words in the array E2E_WRAP when set); sets TALMO_PID. Its output
# goes to $E2E_TMP/logs/talmo.log (another name for a further program:
# E2E_PROGRAM_LOG=NAME gives logs/NAME.log).
e2e_start_talmo() {
  [ -n "${DISPLAY:-}" ] || e2e_fail "e2e_start_talmo: no display (call e2e_start_stack first)"
  e2e__start_program "$@"
}

# e2e_start_headless [ARG...]: starts "talmo --headless ARG..." as
# e2e_start_talmo does, but with no display at all; sets TALMO_PID.
e2e_start_headless() {
  e2e_start_nodisplay --headless "$@"
}

# e2e_start_nodisplay ARG...: starts "talmo ARG..." (say --test-ptt 3) as
# e2e_start_talmo does, but with no display at all; sets TALMO_PID.
e2e_start_nodisplay() {
  E2E_NO_DISPLAY=1 e2e__start_program "$@"
}

e2e__start_program() {
  [ -x "$TALMO_BIN" ] || e2e_fail "program not found: $TALMO_BIN (build it first: make build)"
  local preload=() unset_display=() wrap=("${E2E_WRAP[@]+"${E2E_WRAP[@]}"}")
  [ -n "${E2E_NO_DISPLAY:-}" ] && unset_display=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
  [ -n "${E2E_PRELOAD:-}" ] && preload=("LD_PRELOAD=$E2E_PRELOAD")
  ( cd "$E2E_WORKDIR" && exec env "${unset_display[@]}" "${preload[@]}" "${wrap[@]}" "$TALMO_BIN" "$@" ) \
    >"$E2E_TMP/logs/${E2E_PROGRAM_LOG:-talmo}.log" 2>&1 &
  TALMO_PID=$!
  e2e_track "$TALMO_PID"
  e2e_note "started $TALMO_BIN $* (pid $TALMO_PID) in $E2E_WORKDIR"
}

# e2e_window_of PID TITLE: prints the ids of the process's visible windows
# whose title is TITLE (letter case aside), tray icons left out.
e2e_window_of() {
  local w width
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null); do
    # A tray icon carries the program's name too; windows are larger.
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ "${width:-0}" -ge 64 ] && echo "$w"
  done
  return 0
}

e2e__has_window() { [ -n "$(e2e_window_of "$1" "$2")" ]; }

# e2e_wait_window [TITLE] [SECONDS]: waits for the program's visible window
# TITLE (default "TALMO"); sets TALMO_WIN. Fails if the program ends first.
e2e_wait_window() {
  local title=${1:-TALMO} limit=${2:-20}
  e2e_wait_until "$limit" e2e__window_or_exit "$TALMO_PID" "$title" ||
    e2e_fail "no window \"$title\" within ${limit} s"
  e2e_running "$TALMO_PID" || e2e_fail "the program ended before its window \"$title\" appeared"
  TALMO_WIN=$(e2e_window_of "$TALMO_PID" "$title") || true
  TALMO_WIN=${TALMO_WIN%%$'\n'*}
  [ -n "$TALMO_WIN" ] || e2e_fail "window \"$title\" vanished"
  e2e_note "window \"$title\" is $TALMO_WIN"
}

e2e__window_or_exit() { e2e_not_running "$1" || e2e__has_window "$1" "$2"; }

# e2e_assert_running [WHAT]: fails unless the program still runs.
e2e_assert_running() {
  e2e_running "$TALMO_PID" || e2e_fail "the program ended ${1:-unexpectedly}"
}

# e2e_keep_running_while PID [WHAT]: fails if the program ends while PID (for
# example a playback) runs; WHAT names it in the message.
e2e_keep_running_while() {
  local what=${2:-"process $1 ran"}
  while e2e_running "$1"; do
    e2e_assert_running "while $what"
    sleep 0.1
  done
  e2e_assert_running "while $what"
}

# e2e_focus WINDOW: activates the window through the window manager.
e2e_focus() {
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
    e2e_wait_until 5 e2e__focused "$1" || e2e_fail "could not focus window $1"
}

e2e__focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# e2e_close_alt_f4 [WINDOW]: focuses the window and presses Alt+F4; the window
# manager sends the program its close request (WM_DELETE_WINDOW). The close
# helpers set E2E_ASKED_AT to the monotonic time of the request (e2e_monotonic).
e2e_close_alt_f4() {
  local w=${1:-$TALMO_WIN}
  e2e_focus "$w"
  e2e_wait_until 5 e2e__focused "$w" || e2e_fail "window $w did not get the focus"
  E2E_ASKED_AT=$(e2e_monotonic)
  timeout 10 xdotool key --clearmodifiers alt+F4 || e2e_fail "xdotool could not press Alt+F4"
  e2e_note "pressed Alt+F4 on window $w"
}

# e2e_close_wm [WINDOW]: asks the window manager to close the window, as the
# caption's close button does (EWMH _NET_CLOSE_WINDOW, sent by wmctrl -c).
e2e_close_wm() {
  local w=${1:-$TALMO_WIN}
  E2E_ASKED_AT=$(e2e_monotonic)
  timeout 10 wmctrl -i -c "$w" || e2e_fail "wmctrl could not close window $w"
  e2e_note "asked the window manager to close window $w"
}

# e2e_key WINDOW KEY...: focuses the window and presses the keys (xdotool
# names, e.g. alt+space, Return, m).
e2e_key() {
  local w=$1
  shift
  e2e_focus "$w"
  timeout 10 xdotool key --clearmodifiers "$@" || e2e_fail "xdotool could not press $*"
}

# e2e_click X Y [BUTTON]: moves the pointer to screen position X,Y and clicks
# (button 1 left, 3 right).
e2e_click() {
  # No --sync: it waits for a motion event that never comes when the pointer is
  # already there.
  timeout 10 xdotool mousemove "$1" "$2" sleep 0.1 click "${3:-1}" ||
    e2e_fail "xdotool could not click at $1,$2"
}

# e2e_click_window WINDOW X Y [BUTTON]: clicks at X,Y inside the window.
e2e_click_window() {
  timeout 10 xdotool mousemove --sync --window "$1" "$2" "$3" click "${4:-1}" ||
    e2e_fail "xdotool could not click in window $1 at $2,$3"
}

# e2e_close_button [WINDOW]: clicks the close button at the right end of the
# window's title bar, drawn by Openbox (Debian's default theme places it
# about 10 px inside the frame's right edge, in the middle of the title bar).
e2e_close_button() {
  local w=${1:-$TALMO_WIN} info ext x y width right top
  e2e_require xwininfo xprop
  e2e_wait_until 10 e2e__framed "$w" || e2e_fail "window $w has no frame from the window manager"
  info=$(xwininfo -id "$w") || e2e_fail "no geometry for window $w"
  ext=$(xprop -id "$w" _NET_FRAME_EXTENTS) || e2e_fail "no frame for window $w"
  x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
  width=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  # _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
  right=$(sed -n 's/.*= *[0-9]*, *\([0-9]*\), *\([0-9]*\),.*/\1/p' <<<"$ext")
  top=$(sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p' <<<"$ext")
  [ -n "$x" ] && [ -n "$y" ] && [ -n "$width" ] && [ -n "$right" ] && [ -n "$top" ] ||
    e2e_fail "could not read the frame of window $w"
  e2e_click $(( x + width + right - 10 )) $(( y - top / 2 )) 1
  e2e_note "clicked the close button of window $w"
}

e2e__framed() {
  local ext
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) || return 1
  grep -q '= *[0-9]' <<<"$ext"
}

# e2e_wait_exit [SECONDS]: waits for the program to end; sets TALMO_STATUS.
# Fails if it is still running after the bounded wait.
e2e_wait_exit() {
  local limit=${1:-15}
  e2e_wait_until "$limit" e2e_not_running "$TALMO_PID" ||
    e2e_fail "the program did not end within ${limit} s"
  TALMO_STATUS=0
  wait "$TALMO_PID" || TALMO_STATUS=$?
  e2e_note "the program ended with status $TALMO_STATUS"
}

# e2e_expect_exit STATUS [SECONDS]: e2e_wait_exit, then fails unless the
# exit status is STATUS.
e2e_expect_exit() {
  e2e_wait_exit "${2:-15}"
  [ "$TALMO_STATUS" -eq "$1" ] || e2e_fail "exit status $TALMO_STATUS, expected $1"
}

# e2e_wait_grep SECONDS FILE PATTERN: waits until FILE has a line matching the
# extended regular expression PATTERN.
e2e_wait_grep() {
  e2e_wait_until "$1" grep -Eq -- "$3" "$2"
}

# ---------------------------------------------------------------- pictures

# e2e_screenshot FILE [WINDOW]: saves the whole screen, or one window with its
# frame, as an image (format by FILE's extension, e.g. .png).
e2e_screenshot() {
  e2e_require import
  local target=(-window root)
  [ -n "${2:-}" ] && target=(-window "$2" -frame)
  import "${target[@]}" "$1" 2>>"$E2E_TMP/logs/import.log" ||
    e2e_fail "could not take a screenshot of ${target[*]}"
  e2e_note "screenshot $1"
}

# e2e_dismiss_box [SECONDS]: waits for the program's first window (a message box
# shown during start-up, such as "Defined COM Port not available" for a port that
# does not exist), presses Return on it and waits until it is gone.
e2e_dismiss_box() {
  e2e_wait_window TALMO "${1:-20}"
  e2e_answer_box "$TALMO_WIN"
  e2e_note "dismissed message box $TALMO_WIN"
}

e2e__window_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || [ -z "$(xdotool search --onlyvisible --pid "$TALMO_PID" 2>/dev/null | grep -x "$1")" ]; }

# e2e_count_colour WINDOW GEOMETRY HEX: how many pixels of the window's area
# WxH+X+Y have the colour #RRGGBB (a screenshot of the window, read as text).
e2e_count_colour() {
  local shot="$E2E_TMP/count-$$.png"
  timeout 20 import -window "$1" "$shot" 2>/dev/null || e2e_fail "screenshot of window $1 failed"
  e2e_count_colour_in "$shot" "$2" "$3"
}

# e2e_count_colour_in IMAGE GEOMETRY HEX: how many pixels of the image's area
# WxH+X+Y have the colour #RRGGBB (the image read as text).
e2e_count_colour_in() {
  /usr/bin/convert "$1" -crop "$2" +repage txt:- | grep -ci "#$3" || true
}

# e2e_start_pty_port LINESLOG: a pseudo-terminal stands in for the serial port
# (socat keeps its master side open), and the modem-line interposer is set up to
# be preloaded into the program, logging every DTR/RTS request to LINESLOG.
# Sets E2E_PORT to the port's path upper-cased, as the settings file holds names.
e2e_start_pty_port() {
  e2e_require socat
  [ -n "${TALMO_MODEMLINES_LIB:-}" ] && [ -f "$TALMO_MODEMLINES_LIB" ] ||
    e2e_fail "the modem-line interposer library was not built"
  mkdir -p "$E2E_TMP/dev"
  e2e_plug_pty_port
  : >"$1"
  export TALMO_MODEMLINES_LOG="$1"
  E2E_PRELOAD=$TALMO_MODEMLINES_LIB
  E2E_PORT=$(printf '%s' "$E2E_TMP/dev/ttytalmo0" | tr '[:lower:]' '[:upper:]')
}

# e2e_plug_pty_port: (again) a pseudo-terminal behind the port's name; sets
# E2E_SOCAT_PID. The far side is a pipe, never at its end: with an end (say
# /dev/null) socat would quit half a second later and hang the terminal up.
e2e_plug_pty_port() {
  socat PTY,link="$E2E_TMP/dev/ttytalmo0",rawer PIPE >>"$E2E_TMP/logs/socat.log" 2>&1 &
  E2E_SOCAT_PID=$!
  e2e_track "$E2E_SOCAT_PID"
  e2e_wait_until 10 test -e "$E2E_TMP/dev/ttytalmo0" || e2e_fail "socat made no pseudo-terminal"
  e2e_note "pseudo-terminal $(readlink "$E2E_TMP/dev/ttytalmo0") behind the port (socat pid $E2E_SOCAT_PID)"
}

# e2e_unplug_pty_port: ends socat, as when a serial adapter is pulled out: the
# terminal hangs up (the program's line changes fail) and its name goes away.
e2e_unplug_pty_port() {
  e2e_stop "$E2E_SOCAT_PID" 5
  e2e_running "$E2E_SOCAT_PID" && e2e_fail "socat did not end"
  e2e_wait_until 5 e2e__no_file "$E2E_TMP/dev/ttytalmo0" || e2e_fail "socat left the port's name behind"
  e2e_note "pseudo-terminal unplugged"
}

e2e__no_file() { [ ! -e "$1" ] && [ ! -L "$1" ]; }

# e2e_window_sized PID TITLE MAXW: the first window of the process with that
# title (* for any) whose width is at most MAXW (the tray icon) or, with a negative MAXW,
# at least -MAXW (the main window).
e2e_window_sized() {
  local w width
  for w in $(xdotool search --all --pid "$1" 2>/dev/null); do
    # Matched by name here: the tray icon's window escapes xdotool's --name search.
    [ "$2" = '*' ] || [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$2" ] || continue
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ -n "$width" ] || continue
    if { [ "$3" -ge 0 ] && [ "$width" -le "$3" ]; } || { [ "$3" -lt 0 ] && [ "$width" -ge $((-$3)) ]; }; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# e2e_click_centre WINDOW [BUTTON]: clicks the middle of a window.
e2e_click_centre() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$((X + WIDTH / 2))
  y=$((Y + HEIGHT / 2))
  e2e_click "$x" "$y" "${2:-1}"
}

# ---------------------------------------------------------------- tray and window state

# e2e_wait_main_and_icon [SECONDS]: waits for the program's main window and its
# tray icon (a tray host must run, e2e_start_tray); sets TALMO_WIN and TALMO_ICON.
e2e_wait_main_and_icon() {
  local limit=${1:-20}
  e2e_wait_until "$limit" e2e__main_window || e2e_fail "no main window within ${limit} s"
  e2e_wait_until "$limit" e2e__tray_icon || e2e_fail "no tray icon within ${limit} s"
  e2e_note "main window $TALMO_WIN, tray icon $TALMO_ICON"
}

e2e__main_window() { TALMO_WIN=$(e2e_window_sized "$TALMO_PID" TALMO -100); }
e2e__tray_icon() { TALMO_ICON=$(e2e_window_sized "$TALMO_PID" '*' 48); }

# e2e_wm_state WINDOW: the window's ICCCM state as the window manager set it
# (Normal, Iconic or Withdrawn); empty when it has none.
e2e_wm_state() {
  xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'
}

# e2e_shown WINDOW: true when the window is mapped on screen in the normal state.
e2e_shown() {
  [ "$(e2e_wm_state "$1")" = Normal ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_hidden WINDOW: true when the window is not on screen.
e2e_hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# e2e_visible_windows: the ids of the program's windows on screen, sorted (a
# pop-up menu adds one).
e2e_visible_windows() { xdotool search --onlyvisible --pid "$TALMO_PID" 2>/dev/null | sort; }

# e2e_tray_menu KEY...: opens the pop-up menu of the tray icon (TALMO_ICON)
# with a right click and presses the keys in it (Up Return: the last item).
e2e_tray_menu() {
  local before
  before=$(e2e_visible_windows)
  e2e_click_centre "$TALMO_ICON" 3
  e2e_wait_until 10 e2e__windows_changed "$before" || e2e_fail "a right click on the tray icon opened no menu"
  sleep 0.3  # the menu takes the keyboard once it is mapped
  timeout 10 xdotool key "$@" || e2e_fail "xdotool could not press $* in the tray menu"
}

e2e__windows_changed() { [ "$(e2e_visible_windows)" != "$1" ]; }

# e2e__keyed_now: the modem-line log's newest line has DTR raised.
e2e__keyed_now() { tail -n 1 "${TALMO_MODEMLINES_LOG:?}" | grep -q 'DTR=1'; }

# e2e__box_shown: true while the program shows a second window (a message box)
# beside its main window; sets E2E_BOX to it.
e2e__box_shown() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$TALMO_PID" 2>/dev/null); do
    [ "$w" != "$TALMO_WIN" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = TALMO ] || continue
    E2E_BOX=$w
    return 0
  done
  return 1
}

# e2e_write_audio_device VALUE: adds section AUDIO with DEVICE=VALUE to TALMO.INI
# (after e2e_write_ini).
e2e_write_audio_device() {
  printf '[AUDIO]\r\nDEVICE=%s\r\n' "$1" >>"$E2E_WORKDIR/TALMO.INI"
}

# e2e_raises: how often the modem-line log (e2e_start_pty_port) shows DTR raised.
e2e_raises() { grep -c 'DTR=1' "$TALMO_MODEMLINES_LOG" || true; }

# e2e_keyed_after N: true once DTR has been raised more than N times.
e2e_keyed_after() { [ "$(e2e_raises)" -gt "$1" ]; }

# e2e_released: true when the last line request dropped both lines.
e2e_released() { tail -n 1 "$TALMO_MODEMLINES_LOG" | grep -q 'DTR=0 RTS=0'; }

# ---------------------------------------------------------------- ways out

# e2e_monotonic: the system's monotonic clock in seconds with milliseconds, the
# clock of the modem-line log's stamps.
e2e_monotonic() {
  perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e 'printf "%.3f\n", clock_gettime(CLOCK_MONOTONIC)' ||
    e2e_fail "perl cannot read the monotonic clock"
}

# e2e_write_rough_ini [LINE...]: a settings file as a user may leave it, which
# the program writes back in its own form (e2e_expect_saved_ini): a number
# with a leading zero, a rate it does not know, a word for off, no DELAY and
# no [PTT] or [AUDIO] section; LINEs are added (COMPORT=... for a port).
e2e_write_rough_ini() {
  e2e_write_ini GAIN=012 BAUDRATE=1234 TRACE=no "$@"
}

# e2e_expect_saved_ini [FILE]: FILE (default TALMO.INI) holds what
# e2e_write_rough_ini wrote in the program's own form, with every section: the
# program saved its settings.
e2e_expect_saved_ini() {
  local file=${1:-$E2E_WORKDIR/TALMO.INI} line
  for line in GAIN=12 BAUDRATE=4800 TRACE=NOT DELAY=50 '\[PTT\]' METHOD=SERIAL '\[AUDIO\]' 'DEVICE=.*'; do
    grep -Eq "^$line"$'\r'"\$" "$file" ||
      e2e_fail "the settings were not saved (no line $line): $(tr '\r\n' ' |' <"$file")"
  done
  e2e_note "settings saved in $file"
}

# e2e_key_with_tone SECONDS: plays a loud tone for SECONDS in the background
# (E2E_PLAY_PID) and waits until it keys the port (e2e_start_pty_port).
e2e_key_with_tone() {
  e2e_tone_bg 1000 "$1" -1
  e2e_wait_until 5 e2e__keyed_now || e2e_fail "the tone did not key the transmitter"
  e2e_note "keyed by the tone"
}

# e2e_expect_dropped_for_good SINCE: the modem-line log shows, from the
# monotonic time SINCE (taken when a way out was asked for) on, both lines
# dropped, never raised again after that and dropped at the end. Raises
# between SINCE and the drop are counted, not failed: ticks the program ran
# before the request reached it through the display and the window manager.
e2e_expect_dropped_for_good() {
  local verdict
  verdict=$(awk -v since="$1" '
    $1 + 0 < since + 0 { next }
    !dropped && $2 == "DTR=0" && $3 == "RTS=0" { dropped = $1 }
    !dropped && $2 == "DTR=1" { before++ }
    dropped && ($2 == "DTR=1" || $3 == "RTS=1") && !again { again = $1 }
    { last = $2 " " $3 }
    END {
      if (!dropped) { print "the lines were not dropped"; exit 1 }
      if (again) { printf "raised again at %s after the drop at %s\n", again, dropped; exit 1 }
      if (last != "DTR=0 RTS=0") { print "the last change was " last; exit 1 }
      printf "dropped at %s (%d line changes with DTR raised before)\n", dropped, before
    }' "$TALMO_MODEMLINES_LOG") ||
    e2e_fail "from $1 on: $verdict; last changes: $(tail -n 4 "$TALMO_MODEMLINES_LOG" | tr '\n' ' ')"
  e2e_note "lines from $1 on: $verdict"
}

# e2e_wait_box [SECONDS]: waits for a message box of the program beside its
# main window (TALMO_WIN); sets E2E_BOX.
e2e_wait_box() {
  e2e_wait_until "${1:-10}" e2e__box_shown || e2e_fail "no message box within ${1:-10} s"
  e2e_note "message box $E2E_BOX"
}

# e2e_answer_box [WINDOW]: presses Return on the box (E2E_BOX) and waits until it is gone.
e2e_answer_box() {
  local box=${1:-$E2E_BOX}
  e2e_key "$box" Return
  e2e_wait_until 10 e2e__window_gone "$box" || e2e_fail "message box $box did not close on Return"
}

# e2e_wait_headless_port [SECONDS]: waits for "talmo --headless" to say that
# its capture started, and fails unless it opened its port before.
e2e_wait_headless_port() {
  local log="$E2E_TMP/logs/talmo.log"
  e2e_wait_grep "${1:-15}" "$log" 'capture started' || e2e_fail "capture did not start: $(cat "$log")"
  grep -q 'keying output open' "$log" || e2e_fail "the keying output did not open: $(cat "$log")"
}

# ---------------------------------------------------------------- replaying a recording

# e2e_replay ARG...: runs "talmo --replay ARG..." in the working directory
# with no display, as from a terminal, bounded to a minute. Its output goes to
# $E2E_TMP/logs/replay.out and replay.err; sets E2E_REPLAY_STATUS.
e2e_replay() {
  [ -x "$TALMO_BIN" ] || e2e_fail "program not found: $TALMO_BIN (build it first: make build)"
  E2E_REPLAY_STATUS=0
  ( cd "$E2E_WORKDIR" && exec timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
      "$TALMO_BIN" --replay "$@" ) >"$E2E_TMP/logs/replay.out" 2>"$E2E_TMP/logs/replay.err" ||
    E2E_REPLAY_STATUS=$?
  [ "$E2E_REPLAY_STATUS" -ne 124 ] || e2e_fail "talmo --replay $* did not end within a minute"
}

# e2e_replay_spans: the keyed spans of the last replay's report, one line
# "START END" each, in seconds from the recording's start.
e2e_replay_spans() {
  sed -n 's/^keyed \([0-9.]*\) s to \([0-9.]*\) s (.*$/\1 \2/p' "$E2E_TMP/logs/replay.out"
}

# e2e_line_spans LINESLOG [T0]: the spans in which the modem-line log had DTR
# raised, one line "START END" each, in seconds after the CLOCK_MONOTONIC time
# T0 (default 0); a span still keyed at the log's end ends in "open".
e2e_line_spans() {
  awk -v t0="${2:-0}" '
    { split($2, dtr, "="); up = (dtr[2] == 1) }
    up && !keyed { start = $1; keyed = 1 }
    !up && keyed { printf "%.3f %.3f\n", start - t0, $1 - t0; keyed = 0 }
    END { if (keyed) printf "%.3f open\n", start - t0 }' "$1"
}

# ---------------------------------------------------------------- keying outputs

# e2e_write_ptt KEY=VALUE...: adds section PTT to TALMO.INI (after e2e_write_ini).
e2e_write_ptt() {
  { printf '[PTT]\r\n'; printf '%s\r\n' "$@"; } >>"$E2E_WORKDIR/TALMO.INI"
}

# e2e_start_window_keying LINESLOG PTTKEY=VALUE...: the window program with its
# serial port on a pseudo-terminal (e2e_start_pty_port LINESLOG), section PTT
# as given, threshold 10 and hang time 500 ms; waits for its window and its
# capture, and fails if a message box came up at start-up.
e2e_start_window_keying() {
  local lines=$1
  shift
  e2e_start_pty_port "$lines"
  e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
  e2e_write_ptt "$@"
  e2e_start_talmo
  e2e_wait_window TALMO 20
  e2e_wait_capture 15
  sleep 1  # a box would be up by now
  ! e2e__box_shown || e2e_fail "a message box came up at start-up"
}

# Where the main window draws its lamp (client coordinates, WxH+X+Y).
E2E_LED_AREA=30x29+132+152

# e2e_led_look [WINDOW]: the colour the main window's lamp shows now, read from
# a screenshot: green, yellow, orange, red or blue when lit, off when dark. The lit looks
# run from a darker rim to a bright middle (green to lime, olive to yellow,
# maroon to red) and the dark ones never get bright, so only bright pixels
# count, and the colour most of them have wins.
e2e_led_look() {
  local shot="$E2E_TMP/led-$$.png"
  timeout 20 import -window "${1:-$TALMO_WIN}" "$shot" 2>/dev/null || e2e_fail "screenshot of the lamp failed"
  /usr/bin/convert "$shot" -crop "$E2E_LED_AREA" +repage -depth 8 txt:- | awk '
    match($0, /: \([0-9]+,[0-9]+,[0-9]+/) {
      split(substr($0, RSTART + 3, RLENGTH - 3), c, ",")
      r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
      if (r < 160 && g < 160 && b < 160) next
      if (g >= 160 && r < 80 && b < 80) n["green"]++
      else if (r >= 160 && g >= 160 && b < 80) n["yellow"]++
      else if (r >= 160 && g < 80) n["red"]++
      else if (r >= 160 && g >= 80 && b < 80) n["orange"]++
      else if (b >= 160 && r < 80 && g < 80) n["blue"]++
    }
    END {
      best = "off"; most = 0
      for (look in n) if (n[look] > most) { best = look; most = n[look] }
      print best
    }'
}

# e2e_led_looks SECONDS [COMMAND...]: the looks of the main window's lamp seen
# in SECONDS, or until COMMAND succeeds, one screenshot after another, each
# look once, sorted (e.g. "green off").
e2e_led_looks() {
  local end looks=()
  end=$(( $(date +%s%3N) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }') ))
  shift
  while [ "$(date +%s%3N)" -lt "$end" ]; do
    [ $# -gt 0 ] && "$@" >/dev/null 2>&1 && break
    looks+=("$(e2e_led_look)")
  done
  printf '%s\n' "${looks[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

# e2e_led_shows LOOK [WINDOW]: true when the lamp shows LOOK now (for e2e_wait_until).
e2e_led_shows() { [ "$(e2e_led_look "${2:-}")" = "$1" ]; }

# e2e_run_talmo SECONDS ARG...: runs "talmo ARG..." to its end in the working
# directory, without a display (and with LD_PRELOAD=$E2E_PRELOAD and E2E_WRAP
# as for e2e_start_talmo), for
# at most SECONDS; sets TALMO_STATUS (124 when it had to be stopped) and
# E2E_RUN_OUTPUT, its standard output and error.
e2e_run_talmo() {
  [ -x "$TALMO_BIN" ] || e2e_fail "program not found: $TALMO_BIN (build it first: make build)"
  local limit=$1 preload=() out="$E2E_TMP/logs/run.log" wrap=("${E2E_WRAP[@]+"${E2E_WRAP[@]}"}")
  shift
  [ -n "${E2E_PRELOAD:-}" ] && preload=("LD_PRELOAD=$E2E_PRELOAD")
  TALMO_STATUS=0
  ( cd "$E2E_WORKDIR" && exec env -u DISPLAY -u WAYLAND_DISPLAY "${preload[@]}" \
      timeout -k 2 "$limit" "${wrap[@]}" "$TALMO_BIN" "$@" ) >"$out" 2>&1 || TALMO_STATUS=$?
  E2E_RUN_OUTPUT=$(cat "$out")
  e2e_note "talmo $* ended with status $TALMO_STATUS"
}

# ---------------------------------------------------------------- made-up devices (umockdev)

# umockdev 0.17 keeps a record, in a table of 50, of every open() under /dev
# that its default ioctl handler could serve, failed ones included, and aborts
# the program when the table is full. ALSA looks for 32 sound cards by opening
# /dev/snd/controlC<n> and /dev/aloadC<n>, all missing here, so the program
# would die as soon as PortAudio starts. So the handler's socket is given the
# names of the made-up nodes (which must reach it) and loses its default name
# (a missing default is no error for a node that is not made up).
# shellcheck disable=SC2016
E2E_MOCK_UNTRACKED='( cd "$UMOCKDEV_DIR" && for n in $(cd dev && find . ! -type d); do
    mkdir -p "ioctl/dev/${n%/*}" && ln ioctl/_default "ioctl/dev/$n" || exit 1
  done && rm ioctl/_default ) || exit 125'

# e2e_start_headless_mocked DEVICEFILE [ARG...]: "talmo --headless ARG..." as
# e2e_start_headless does, run by umockdev-run in a made-up /sys and /dev built
# from the device description DEVICEFILE (umockdev-record's format; a node
# given as "N: name=<hex>" is a plain file that keeps what the program writes).
# TALMO_PID is umockdev-run's own: it passes signals on to the program and ends
# with its status. Sets E2E_MOCKED_PID (the program) and E2E_MOCK_DIR (the
# made-up root; the nodes are in its dev/).
e2e_start_headless_mocked() {
  local file=$1
  shift
  e2e_start_nodisplay_mocked "$file" --headless "$@"
}

# e2e_start_nodisplay_mocked DEVICEFILE ARG...: "talmo ARG..." (say
# --test-ptt 5) as e2e_start_headless_mocked starts the VOX, with the same
# variables set.
e2e_start_nodisplay_mocked() {
  e2e_require umockdev-run
  local file=$1
  shift
  # shellcheck disable=SC2016
  E2E_WRAP=(umockdev-run -d "$file" -- sh -c "$E2E_MOCK_UNTRACKED"'; exec "$@"' sh)
  e2e_start_nodisplay "$@"
  E2E_WRAP=()
  e2e_wait_until 10 e2e__mocked_program || e2e_fail "umockdev-run did not start the program"
  E2E_MOCK_DIR=$(tr '\0' '\n' <"/proc/$E2E_MOCKED_PID/environ" | sed -n 's/^UMOCKDEV_DIR=//p')
  [ -d "$E2E_MOCK_DIR" ] || e2e_fail "the program runs without a made-up device tree"
  e2e_note "the program is pid $E2E_MOCKED_PID in the made-up device tree $E2E_MOCK_DIR"
}

e2e__mocked_program() {
  e2e_running "$TALMO_PID" || return 1
  local name
  name=$(basename "$TALMO_BIN")
  # The kernel keeps the first 15 characters of a program's name.
  E2E_MOCKED_PID=$(pgrep -P "$TALMO_PID" -x "${name:0:15}" | head -n 1)
  [ -n "$E2E_MOCKED_PID" ]
}

# e2e_run_talmo_mocked DEVICEFILE NODE COPY SECONDS ARG...: e2e_run_talmo in a
# made-up device tree (see e2e_start_headless_mocked), which goes when the
# program ends; what the program wrote to the node /dev/NODE is kept in COPY.
e2e_run_talmo_mocked() {
  e2e_require umockdev-run
  local file=$1 node=$2 copy=$3
  shift 3
  # The node is copied before the tree goes, and the program's status is kept.
  # shellcheck disable=SC2016
  E2E_WRAP=(umockdev-run -d "$file" -- sh -c \
    "$E2E_MOCK_UNTRACKED"'; rc=0; "$@" || rc=$?; cp "$UMOCKDEV_DIR/dev/$0" "$COPY"; exit $rc' "$node")
  COPY=$copy e2e_run_talmo "$@"
  E2E_WRAP=()
}

# e2e_hid_reports FILE: the 5-byte reports written to a made-up hidraw node,
# one a line in hexadecimal ("00 00 04 04 00").
e2e_hid_reports() { od -An -v -tx1 -w5 "$1" | sed 's/^ *//'; }
