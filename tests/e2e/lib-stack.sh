# shellcheck shell=bash
# The whole-program tests' stack: a private sound server, a virtual display with
# a window manager and a tray, and test audio played into the sound server.
# Sourced by lib.sh; needs its reporting, waiting and clean-up functions.

# ---------------------------------------------------------------- sound server

# Two sound servers speak the PulseAudio protocol to the program: PulseAudio
# itself, and PipeWire with its pulse service (pipewire-pulse) as on most of
# today's desktops. E2E_SOUND_SERVER chooses one for the run: pulseaudio or
# pipewire; unset, PulseAudio where it is installed, else PipeWire (a desktop
# whose sound server is PipeWire has no PulseAudio daemon). A test asks for
# "the sound server" and runs on either.

# e2e_sound_server: prints the server of this run (pulseaudio or pipewire).
e2e_sound_server() {
  case "${E2E_SOUND_SERVER:-}" in
    pulseaudio | pipewire) echo "$E2E_SOUND_SERVER" ;;
    "") if command -v pulseaudio >/dev/null 2>&1; then echo pulseaudio; else echo pipewire; fi ;;
    *) e2e_fail "E2E_SOUND_SERVER=$E2E_SOUND_SERVER: expected pulseaudio or pipewire" ;;
  esac
}

# e2e_start_sound_server: the private sound server of this run with the null
# sink talmo_sink, whose monitor is the default source. Exports PULSE_SERVER
# for the clients; Debian's ALSA configuration then routes ALSA's default
# device, and so PortAudio's default input, to this server. Sets
# E2E_PULSE_PID, the process that serves the clients.
e2e_start_sound_server() {
  mkdir -p "$PULSE_RUNTIME_PATH"
  chmod 700 "$PULSE_RUNTIME_PATH"
  # Clients never start a daemon of their own if ours is gone.
  printf 'autospawn = no\n' >"$E2E_TMP/pulse-client.conf"
  export PULSE_CLIENTCONFIG="$E2E_TMP/pulse-client.conf"
  case "$(e2e_sound_server)" in
    pulseaudio) e2e__start_pulseaudio ;;
    pipewire) e2e__start_pipewire ;;
  esac
}

# e2e_start_pulse: the same, by the name the tests have long used.
e2e_start_pulse() { e2e_start_sound_server; }

# e2e_stop_sound_server: stops every daemon of the sound server, as when it
# crashes or the user restarts it; e2e_start_sound_server brings it back
# with a fresh talmo_sink and no other sink.
e2e_stop_sound_server() {
  local pid
  for pid in ${E2E_SOUND_PIDS:-}; do e2e_stop "$pid" 5; done
  E2E_SOUND_PIDS=""
  e2e_note "$(e2e_sound_server) stopped"
}

# PulseAudio: one daemon, with its sink and a silent source looped into the
# sink so that a new capture stream gets data at once (an idle null sink
# delivers its first data only after about 2 s).
e2e__start_pulseaudio() {
  e2e_require pulseaudio pactl
  local socket="$E2E_TMP/runtime/pulse.sock" conf="$E2E_TMP/pulse.pa"
  cat >"$conf" <<EOF
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
load-module module-null-sink sink_name=$E2E_SINK rate=44100 channels=1
load-module module-null-source source_name=talmo_silence rate=44100 channels=1
load-module module-loopback source=talmo_silence sink=$E2E_SINK latency_msec=20
set-default-sink $E2E_SINK
set-default-source $E2E_SINK.monitor
EOF
  pulseaudio --system=false --exit-idle-time=-1 --disallow-exit -n -F "$conf" \
    --daemonize=no --log-target=stderr >>"$E2E_TMP/logs/pulseaudio.log" 2>&1 &
  E2E_PULSE_PID=$!
  E2E_SOUND_PIDS=$E2E_PULSE_PID
  e2e_track "$E2E_PULSE_PID"
  export PULSE_SERVER="unix:$socket"
  e2e_wait_until 15 e2e__pulse_ready ||
    e2e_fail "PulseAudio did not come up (socket $socket)"
  e2e_note "PulseAudio pid $E2E_PULSE_PID at $PULSE_SERVER"
}

# PipeWire as a desktop runs it, with Debian's configuration: a D-Bus session
# bus of its own (kept when the sound server restarts), the pipewire daemon,
# the session manager wireplumber and pipewire-pulse, all in the private
# XDG_RUNTIME_DIR. The pulse service listens on $PULSE_RUNTIME_PATH/native;
# the sink is made with pactl, as a user would. PipeWire's null sink runs on
# the graph's clock as soon as a stream links to it: no silence is looped in.
e2e__start_pipewire() {
  e2e_require pipewire wireplumber pipewire-pulse dbus-daemon pactl
  # Nothing of the user's own session: its PipeWire, its settings, its state.
  unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CONFIG_DIR
  export XDG_STATE_HOME="$HOME/.local/state" XDG_DATA_HOME="$HOME/.local/share"
  # No real devices: the sound cards, cameras and Bluetooth belong to the
  # user's own sound server (the private PulseAudio loads none either).
  mkdir -p "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
  printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
    >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-talmo-no-devices.lua"
  printf 'bluez_monitor.enabled = false\n' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-talmo-no-devices.lua"
  if [ -z "${E2E_DBUS_PID:-}" ]; then
    : >"$E2E_TMP/dbus.address"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
      --print-address=3 3>"$E2E_TMP/dbus.address" >>"$E2E_TMP/logs/dbus.log" 2>&1 &
    E2E_DBUS_PID=$!
    e2e_track "$E2E_DBUS_PID"
    e2e_wait_until 10 test -s "$E2E_TMP/dbus.address" || e2e_fail "dbus-daemon did not start a session bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_TMP/dbus.address")
    export DBUS_SESSION_BUS_ADDRESS
  fi
  local pid
  pipewire >>"$E2E_TMP/logs/pipewire.log" 2>&1 &
  pid=$!
  e2e_track "$pid"
  E2E_SOUND_PIDS=$pid
  e2e_wait_until 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || e2e_fail "pipewire did not open its socket"
  wireplumber >>"$E2E_TMP/logs/wireplumber.log" 2>&1 &
  pid=$!
  e2e_track "$pid"
  E2E_SOUND_PIDS="$pid $E2E_SOUND_PIDS"
  pipewire-pulse >>"$E2E_TMP/logs/pipewire-pulse.log" 2>&1 &
  E2E_PULSE_PID=$!
  e2e_track "$E2E_PULSE_PID"
  E2E_SOUND_PIDS="$E2E_PULSE_PID $E2E_SOUND_PIDS"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  e2e_wait_until 15 e2e__pulse_answers || e2e_fail "pipewire-pulse did not answer at $PULSE_SERVER"
  pactl load-module module-null-sink sink_name="$E2E_SINK" rate=44100 channels=1 >/dev/null ||
    e2e_fail "could not add the sink $E2E_SINK"
  e2e_wait_until 15 e2e__pipewire_defaults_set ||
    e2e_fail "PipeWire did not take $E2E_SINK as its default: $(pactl info 2>&1 | grep Default)"
  e2e_note "PipeWire (daemons $E2E_SOUND_PIDS) at $PULSE_SERVER"
}

e2e__pulse_answers() { pactl info >/dev/null 2>&1; }

# The session manager may settle on its own defaults after the sink appears:
# ours are set until they hold.
e2e__pipewire_defaults_set() {
  pactl set-default-sink "$E2E_SINK" && pactl set-default-source "$E2E_SINK.monitor" && e2e__pulse_ready
}

# e2e_add_sink NAME [DESCRIPTION]: a further null sink (the sound server must
# run); on PulseAudio with silence looped into it, so that a capture from its
# monitor gets data at once. Its modules are remembered for e2e_remove_sink.
e2e_add_sink() {
  local name=$1 desc=${2:-$1} modules loop
  modules=$(pactl load-module module-null-sink sink_name="$name" rate=44100 channels=1 \
    sink_properties=device.description="$desc") || e2e_fail "could not add the sink $name"
  if [ "$(e2e_sound_server)" = pulseaudio ]; then
    loop=$(pactl load-module module-loopback source=talmo_silence sink="$name" latency_msec=20) ||
      e2e_fail "could not loop silence into the sink $name"
    modules="$loop $modules"
  fi
  printf -v "E2E_SINK_MODULES_$name" '%s' "$modules"
  e2e_note "sink $name added (modules $modules)"
}

# e2e_remove_sink NAME: unloads a sink added by e2e_add_sink; a capture stream
# from its monitor loses its source.
e2e_remove_sink() {
  local var="E2E_SINK_MODULES_$1" m
  [ -n "${!var:-}" ] || e2e_fail "no sink $1 was added"
  for m in ${!var}; do pactl unload-module "$m" || e2e_fail "could not unload module $m of sink $1"; done
  printf -v "$var" '%s' ""
  e2e_note "sink $1 removed"
}

# e2e_source_of_capture PID: prints the name of the source that the process's
# capture stream records from.
e2e_source_of_capture() {
  local index
  index=$(pactl list source-outputs 2>/dev/null | awk -v pid="\"$1\"" '
    /^Source Output #/ { source = "" }
    /^[[:space:]]*Source: / { source = $2 }
    $1 == "application.process.id" && $3 == pid { print source; exit }')
  [ -n "$index" ] || return 1
  pactl list short sources 2>/dev/null | awk -v i="$index" '$1 == i { print $2 }'
}

e2e__pulse_ready() {
  local info
  e2e_running "$E2E_PULSE_PID" || return 1
  info=$(pactl info 2>/dev/null) || return 1
  grep -q "^Default Source: $E2E_SINK.monitor\$" <<<"$info"
}

# ---------------------------------------------------------------- display

# e2e_start_x [WIDTHxHEIGHTxDEPTH]: Xvfb on a free display number (Xvfb picks
# it and reports it through -displayfd), no TCP. Exports DISPLAY.
e2e_start_x() {
  e2e_require Xvfb xdpyinfo
  local fdfile="$E2E_TMP/display" n
  : >"$fdfile"
  Xvfb -displayfd 7 -nolisten tcp -noreset -screen 0 "${1:-1024x768x24}" \
    7>"$fdfile" >"$E2E_TMP/logs/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  e2e_track "$E2E_XVFB_PID"
  e2e_wait_until 15 grep -q '^[0-9]' "$fdfile" ||
    e2e_fail "Xvfb did not report a display number"
  n=$(head -n 1 "$fdfile")
  export DISPLAY=":$n"
  e2e_wait_until 15 xdpyinfo || e2e_fail "Xvfb on $DISPLAY does not answer"
  e2e_note "Xvfb pid $E2E_XVFB_PID on $DISPLAY"
}

# e2e_start_wm: Openbox with Debian's default configuration, so that a window
# gets a frame, focus, and Alt+F4 or wmctrl -c closes it with the usual
# WM_DELETE_WINDOW request, as on a desktop. (Bare Xvfb has no window manager:
# nothing would turn Alt+F4 into a close request, and xdotool windowclose
# destroys the window instead of asking the program to close.)
e2e_start_wm() {
  e2e_require openbox wmctrl
  openbox --sm-disable >"$E2E_TMP/logs/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_track "$E2E_WM_PID"
  e2e_wait_until 15 e2e__wm_ready || e2e_fail "Openbox did not take over $DISPLAY"
  e2e_note "Openbox pid $E2E_WM_PID"
}

e2e__wm_ready() {
  local info
  e2e_running "$E2E_WM_PID" || return 1
  info=$(wmctrl -m 2>/dev/null) || return 1
  grep -q '^Name: Openbox' <<<"$info"
}

# e2e_start_tray: a notification-area host (trayer, docked at the top right),
# so that the program's tray icon has a place. Sets E2E_TRAY_PID.
e2e_start_tray() {
  e2e_require trayer
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 \
    --SetDockType true --transparent false >"$E2E_TMP/logs/trayer.log" 2>&1 &
  E2E_TRAY_PID=$!
  e2e_track "$E2E_TRAY_PID"
  e2e_wait_until 15 e2e__tray_ready || e2e_fail "trayer did not show its panel"
  e2e_note "trayer pid $E2E_TRAY_PID"
}

e2e__tray_ready() {
  e2e_running "$E2E_TRAY_PID" &&
    xdotool search --all --onlyvisible --pid "$E2E_TRAY_PID" --classname '^panel$'
}

# e2e_start_stack: sound server, display and window manager, in that order.
e2e_start_stack() {
  e2e_start_sound_server
  e2e_start_x "$@"
  e2e_start_wm
}

# ---------------------------------------------------------------- test audio

# e2e_make_tone FILE FREQ SECONDS DBFS: a mono 44.1 kHz sine with its peak at DBFS.
e2e_make_tone() {
  e2e_require sox
  sox -q -n -r 44100 -c 1 -b 16 "$1" synth "$3" sine "$2" gain -n "$4" ||
    e2e_fail "sox could not make a tone ($2 Hz, $3 s, $4 dBFS)"
}

# e2e_play FILE [SINK]: plays a sound file into the null sink (or SINK);
# returns when it has played.
e2e_play() {
  e2e_require paplay
  paplay --device="${2:-$E2E_SINK}" "$1" 2>>"$E2E_TMP/logs/paplay.log" ||
    e2e_fail "paplay could not play $1 into ${2:-$E2E_SINK}"
}

# e2e_play_bg FILE [SINK]: as e2e_play, in the background; sets E2E_PLAY_PID.
e2e_play_bg() {
  e2e_require paplay
  paplay --device="${2:-$E2E_SINK}" "$1" 2>>"$E2E_TMP/logs/paplay.log" &
  E2E_PLAY_PID=$!
  e2e_track "$E2E_PLAY_PID"
}

# e2e_tone FREQ SECONDS DBFS [SINK]: plays a sine tone into the sink (blocking).
e2e_tone() {
  local f="$E2E_TMP/audio/tone-$1-$2-$3.wav"
  [ -f "$f" ] || e2e_make_tone "$f" "$1" "$2" "$3"
  e2e_play "$f" "${4:-}"
}

# e2e_tone_bg FREQ SECONDS DBFS [SINK]: as e2e_tone, in the background (E2E_PLAY_PID).
e2e_tone_bg() {
  local f="$E2E_TMP/audio/tone-$1-$2-$3.wav"
  [ -f "$f" ] || e2e_make_tone "$f" "$1" "$2" "$3"
  e2e_play_bg "$f" "${4:-}"
}

# e2e_make_speech FILE DBFS TEXT...: spoken English (espeak-ng), mono 44.1 kHz,
# peak at DBFS.
e2e_make_speech() {
  e2e_require espeak-ng sox
  local out=$1 db=$2 raw="$E2E_TMP/audio/speech-raw.wav"
  shift 2
  espeak-ng -w "$raw" "$*" || e2e_fail "espeak-ng could not speak"
  sox -q "$raw" -r 44100 -c 1 -b 16 "$out" gain -n "$db" || e2e_fail "sox could not convert speech"
}

# e2e_speech DBFS TEXT...: speaks TEXT into the sink (blocking).
e2e_speech() {
  local f="$E2E_TMP/audio/speech.wav"
  e2e_make_speech "$f" "$@"
  e2e_play "$f"
}

# e2e_wait_play [SECONDS]: waits for the background playback to end; fails
# if paplay failed or did not end in time.
e2e_wait_play() {
  e2e_wait_until "${1:-30}" e2e_not_running "$E2E_PLAY_PID" || e2e_fail "playback did not end"
  wait "$E2E_PLAY_PID" || e2e_fail "paplay failed"
}

# e2e_peak FILE: prints the peak amplitude of a sound file (0 to 1).
e2e_peak() {
  sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}

# e2e_capture_streams: prints how many capture streams the sound server has
# (the silent loopback holds one of them).
e2e_capture_streams() {
  local outs
  outs=$(pactl list short source-outputs 2>/dev/null) || return 1
  grep -c . <<<"$outs" || true
}

e2e__more_capture_streams() {
  local n
  n=$(e2e_capture_streams) || return 1
  [ "$n" -gt "$1" ]
}

# e2e_has_capture_stream PID: true while process PID records from the sound
# server (through ALSA's pulse plugin or directly).
e2e_has_capture_stream() {
  local outs
  outs=$(pactl list source-outputs 2>/dev/null) || return 1
  grep -q "application.process.id = \"$1\"" <<<"$outs"
}

# e2e_wait_capture [SECONDS] [PID]: waits until the program (or PID) has
# opened its capture stream, so that a tone played afterwards reaches it.
e2e_wait_capture() {
  local limit=${1:-15} pid=${2:-$TALMO_PID}
  e2e_wait_until "$limit" e2e_has_capture_stream "$pid" ||
    e2e_fail "process $pid opened no capture stream within ${limit} s"
  e2e_note "process $pid records from the sound server"
}

# e2e_check_capture: proves that the stack delivers sound to ALSA's default
# capture device, which is what PortAudio's default input opens: records 2 s
# with arecord while a 1 s tone plays into the sink, and fails unless the
# recording holds the tone.
e2e_check_capture() {
  e2e_require arecord sox
  local rec="$E2E_TMP/audio/capture-check.wav" arec peak before
  before=$(e2e_capture_streams) || e2e_fail "pactl cannot list the capture streams"
  arecord -q -D default -f S16_LE -r 44100 -c 1 -d 2 "$rec" 2>>"$E2E_TMP/logs/arecord.log" &
  arec=$!
  e2e_track "$arec"
  e2e_wait_until 10 e2e__more_capture_streams "$before" || e2e_fail "arecord did not open a capture stream on the sound server"
  e2e_tone 1000 1 -6
  e2e_wait_until 15 e2e_not_running "$arec" || e2e_fail "arecord did not end"
  wait "$arec" || e2e_fail "arecord failed"
  peak=$(e2e_peak "$rec")
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.25) }' ||
    e2e_fail "ALSA's default capture device did not hear the tone (peak ${peak:-none}, expected about 0.5)"
  e2e_note "ALSA default capture hears the sink (peak $peak)"
}

# ---------------------------------------------------------------- recording what the sink plays

# e2e_start_sink_recording FILE [SINK]: records what the sink (default: the
# null sink the program captures from) plays from its monitor into FILE (WAV,
# 44.1 kHz, mono, 16 bit), and returns once the stream runs. Sets E2E_REC_PID
# and E2E_REC_START, the CLOCK_MONOTONIC time of the moment the stream was
# made; e2e_stop_sink_recording refines it to the time of the recording's
# first sample. Several sinks may be recorded at once: each recording's
# status lines go to logs/parecord-SINK.log, and E2E_REC_PID and
# E2E_REC_START belong to the last one started or stopped.
e2e_start_sink_recording() {
  e2e_require parecord perl
  local sink=${2:-$E2E_SINK}
  e2e_wait_until 10 e2e__sink_settled "$sink" ||
    e2e_fail "the sink's latency did not settle: $(e2e__sink_latency_us "$sink") us"
  local fifo="$E2E_TMP/parecord-$sink.fifo" stamped
  stamped=$(e2e__recording_log "$sink")
  rm -f "$fifo"
  mkfifo "$fifo"
  : >"$stamped"
  # Every line parecord prints, stamped on the monotonic clock as it arrives
  # (its status lines end in a carriage return, not a new line).
  perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e '
    $| = 1;
    while (sysread(STDIN, my $chunk, 65536)) {
      my $now = clock_gettime(CLOCK_MONOTONIC);
      for my $line (split /[\r\n]+/, $chunk) {
        $line =~ s/\e\[K//g;
        printf "%.4f %s\n", $now, $line if $line =~ /\S/;
      }
    }' <"$fifo" >"$stamped" &
  e2e_track $!
  parecord -v --device="$sink.monitor" --rate=44100 --channels=1 --format=s16le \
    --file-format=wav --latency-msec=20 "$1" 2>"$fifo" &
  E2E_REC_PID=$!
  e2e_track "$E2E_REC_PID"
  printf -v "E2E_REC_PID_${sink//[^a-zA-Z0-9_]/_}" '%s' "$E2E_REC_PID"
  e2e_wait_grep 10 "$stamped" 'Stream successfully created' ||
    e2e_fail "parecord did not start recording: $(cat "$stamped")"
  E2E_REC_START=$(awk '/Stream successfully created/ { print $1; exit }' "$stamped")
  e2e_note "recording $1 from $sink.monitor, stream made at monotonic $E2E_REC_START s"
}

e2e__recording_log() {
  if [ "$1" = "$E2E_SINK" ]; then
    printf '%s' "$E2E_TMP/logs/parecord.log"
  else
    printf '%s' "$E2E_TMP/logs/parecord-$1.log"
  fi
}

# A fresh null sink renders its first two seconds ahead before the silent
# loopback asks it for a short latency, and a record stream made meanwhile
# gets its first audio only when that block has played: its first sample
# would lie up to two seconds after the moment its start was stamped.
e2e__sink_latency_us() {
  pactl list sinks 2>/dev/null | awk -v sink="${1:-$E2E_SINK}" '
    $1 == "Name:" { ours = ($2 == sink) }
    ours && $1 == "Latency:" { print $2; exit }'
}

e2e__sink_settled() {
  local us
  us=$(e2e__sink_latency_us "${1:-}")
  [ -n "$us" ] && [ "$us" -lt 50000 ]
}

# e2e_stop_sink_recording FILE [SINK]: ends the recording (parecord writes the
# WAV header's final sizes on SIGTERM) and fails unless FILE then holds audio.
# Sets E2E_REC_START to the CLOCK_MONOTONIC time of the first sample: each of
# parecord's status lines gives the stream's position ("Time: 1.234 sec") at
# the moment it was stamped, and a stamp can only come late (the line waits
# for the processor), never early, so the smallest stamp minus position is
# the closest bound.
e2e_stop_sink_recording() {
  local seconds first sink=${2:-$E2E_SINK} pid log
  pid="E2E_REC_PID_${sink//[^a-zA-Z0-9_]/_}"
  log=$(e2e__recording_log "$sink")
  e2e_stop "${!pid}" 5
  grep -q 'Got signal, exiting' "$log" ||
    e2e_fail "parecord did not end cleanly: $(cat "$log")"
  seconds=$(soxi -D "$1" 2>/dev/null) || e2e_fail "the recording $1 is no sound file"
  awk -v s="$seconds" 'BEGIN { exit !(s > 0) }' || e2e_fail "the recording $1 is empty"
  first=$(awk 'match($0, /Time: [0-9.]+ sec;/) {
      position = substr($0, RSTART + 6, RLENGTH - 11) + 0
      if (position > 0 && (best == "" || $1 - position < best)) best = $1 - position
    }
    END { if (best != "") printf "%.4f\n", best }' "$log")
  [ -n "$first" ] || e2e_fail "parecord reported no stream position: $(tail -n 5 "$log")"
  E2E_REC_START=$(awk '/Stream successfully created/ { print $1; exit }' "$log")
  e2e_note "recorded $seconds s into $1, first sample at monotonic $first s" \
    "($(awk -v a="$first" -v b="$E2E_REC_START" 'BEGIN { printf "%+.0f", (a - b) * 1000 }') ms from the stream's making)"
  E2E_REC_START=$first
  E2E_REC_PID=${!pid}
}

# ---------------------------------------------------------------- free ports

# e2e_free_port: prints a loopback TCP port no socket uses now, below the
# kernel's range for outgoing connections (32768 up), where a client's port
# could take it between this look and the server's bind.
e2e_free_port() {
  local port
  for _ in $(seq 20); do
    port=$(( 20000 + RANDOM % 12000 ))
    [ -z "$(ss -Htan "sport = :$port" 2>/dev/null)" ] && { echo "$port"; return 0; }
  done
  e2e_fail "no free port"
}

# ---------------------------------------------------------------- a rig over CAT

# e2e_start_rigctld: Hamlib's rig server with its dummy rig (model 1, PTT by
# CAT command), listening on loopback at a free port it is started on (a port
# taken meanwhile by another program is given up for the next one). Sets
# E2E_RIG_PORT and E2E_RIGCTLD_PID.
e2e_start_rigctld() {
  e2e_require rigctld rigctl ss
  local try port
  for try in 1 2 3 4 5 6 7 8 9 10; do
    port=$(e2e_free_port)
    rigctld -m 1 -P RIG -T 127.0.0.1 -t "$port" >>"$E2E_TMP/logs/rigctld.log" 2>&1 &
    E2E_RIGCTLD_PID=$!
    e2e_track "$E2E_RIGCTLD_PID"
    E2E_RIG_PORT=$port
    if e2e_wait_until 10 e2e__rigctld_ready; then
      e2e_note "rigctld pid $E2E_RIGCTLD_PID on 127.0.0.1:$port"
      return 0
    fi
    e2e_stop "$E2E_RIGCTLD_PID"
  done
  e2e_fail "rigctld did not start on a free port"
}

e2e__rigctld_ready() {
  e2e_running "$E2E_RIGCTLD_PID" && [ -n "$(ss -Hltn "sport = :$E2E_RIG_PORT" 2>/dev/null)" ]
}

# e2e_rig_ptt: prints the rig's PTT as rigctl reads it from the server (0 or 1);
# fails when the server does not answer within 5 s.
e2e_rig_ptt() {
  timeout 5 rigctl -m 2 -r "127.0.0.1:$E2E_RIG_PORT" t 2>>"$E2E_TMP/logs/rigctl.log"
}

# e2e_rig_ptt_is 0|1: true when the rig's PTT reads so (for e2e_wait_until).
e2e_rig_ptt_is() { [ "$(e2e_rig_ptt)" = "$1" ]; }
