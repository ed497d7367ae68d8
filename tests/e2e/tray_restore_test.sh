#!/usr/bin/env bash
# Back from the tray: a right click on the tray icon brings back a window that is
# off the screen and opens the pop-up menu; a left click leaves it where it is.
# Two ways off the screen: minimised through the window manager (what the title
# bar's button and a taskbar's entry do), and a taskbar's "show desktop", which
# hides every window without minimising it. Openbox with trayer as the tray.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool xprop xwininfo wmctrl trayer
e2e_start_stack
e2e_start_tray
e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" TRACE=NOT
e2e_start_talmo
e2e_wait_main_and_icon
e2e_wait_until 10 e2e_shown "$TALMO_WIN" || e2e_fail "the main window is not shown after start-up"
e2e_wait_capture 15

settled=$(e2e_visible_windows)  # main window and tray icon, no menu
popup_open() { [ "$(e2e_visible_windows)" != "$settled" ]; }
popup_closed() { [ "$(e2e_visible_windows)" = "$settled" ]; }

minimise() { timeout 10 xdotool windowminimize --sync "$TALMO_WIN"; }
show_desktop() { wmctrl -k on; }

# bring_back HOW: takes the window off the screen in that way, checks that a left
# click on the icon leaves it off, then that a right click brings it back with
# the pop-up menu open.
bring_back() {
  local how=$1
  "$how" || e2e_fail "$how failed"
  e2e_wait_until 10 e2e_hidden "$TALMO_WIN" || e2e_fail "$how: the window stayed on the screen"
  e2e_note "$how: the window is off the screen (state $(e2e_wm_state "$TALMO_WIN"))"

  e2e_click_centre "$TALMO_ICON" 1
  sleep 0.5
  e2e_hidden "$TALMO_WIN" || e2e_fail "$how: a left click on the tray icon brought the window back"

  e2e_click_centre "$TALMO_ICON" 3
  e2e_wait_until 10 e2e_shown "$TALMO_WIN" ||
    e2e_fail "$how: a right click on the tray icon did not bring the window back (state $(e2e_wm_state "$TALMO_WIN"))"
  e2e_wait_until 10 popup_open || e2e_fail "$how: a right click on the tray icon opened no pop-up menu"
  e2e_note "$how: a right click brought the window back and opened the menu"

  sleep 0.3  # the menu takes the keyboard once it is mapped
  timeout 10 xdotool key Escape
  e2e_wait_until 10 popup_closed || e2e_fail "$how: the pop-up menu did not close on Escape"
  e2e_shown "$TALMO_WIN" || e2e_fail "$how: the window went away again with the menu"
}

bring_back minimise
bring_back show_desktop
bring_back minimise  # the same again after the first round trips

e2e_assert_running
e2e_close_alt_f4
e2e_expect_exit 0 15
e2e_note "PASS"
