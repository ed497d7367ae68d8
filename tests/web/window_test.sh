#!/usr/bin/env bash
# The web page with the window: an address others can reach without a token
# is told in one box, and the window runs on without the server (nothing
# listens, nothing of it is loaded). With a token the API moves the window's
# own controls: the threshold and hang time are saved at exit as the window
# saves them, mute blinks the lamp as the mute button does, and the settings
# file is saved for its owner only.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib-web.sh"

e2e_init
e2e_require "$WEB_PYTHON" ss import convert
e2e_start_stack
e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
log="$E2E_TMP/logs/talmo.log"

main_window() { TALMO_WIN=$(e2e_window_sized "$TALMO_PID" TALMO -100) && [ -n "$TALMO_WIN" ]; }

# ---- refused: one box, then the window without the server
port=$(e2e_free_port)
e2e_start_talmo --web "0.0.0.0:$port"
e2e_wait_grep 20 "$log" "TALMO: Web server not started: 0.0.0.0:$port can be reached from other computers" ||
  e2e_fail "no box about the refused address: $(cat "$log")"
e2e_wait_until 10 main_window || e2e_fail "no main window"
e2e_wait_box 10
e2e_answer_box
sleep 1
! e2e__box_shown || e2e_fail "a second box came up"
e2e_assert_running "after the box"
! web_listening "$TALMO_PID" || e2e_fail "the window listens though the server was refused"
! grep -q 'talmo-web\.so' "/proc/$TALMO_PID/maps" || e2e_fail "the refused server's module was loaded"
[ "$(grep -c 'Web server not started' "$log")" -eq 1 ] || e2e_fail "the refusal was told more than once"
e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15

# ---- with a token: the API moves the window's controls
web_write_token
chmod 644 "$E2E_WORKDIR/TALMO.INI"
WEB_PORT=$(e2e_free_port)
export WEB_URL="http://127.0.0.1:$WEB_PORT" WEB_TOKEN
e2e_start_talmo --web "127.0.0.1:$WEB_PORT"
e2e_wait_until 20 main_window || e2e_fail "no main window"
e2e_wait_capture 15
WAIT_SECONDS=20 web_client wait capture.state='"running"'
web_client post /api/threshold '{"threshold": 42}'
web_client post /api/hang '{"hang_ms": 740}'
web_client post /api/mute '{"muted": true}'
web_client wait threshold=42 hang_ms=740 muted=true
looks=$(e2e_led_looks 2)
[[ " $looks " == *" red "* ]] || e2e_fail "muted through the API, the lamp does not blink red: $looks"
web_client post /api/mute '{"muted": false}'
web_client wait muted=false
e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
grep -q $'^GAIN=42\r$' "$E2E_WORKDIR/TALMO.INI" && grep -q $'^DELAY=37\r$' "$E2E_WORKDIR/TALMO.INI" ||
  e2e_fail "the window did not save what the API set: $(tr '\r\n' ' |' <"$E2E_WORKDIR/TALMO.INI")"
[ "$(stat -c %a "$E2E_WORKDIR/TALMO.INI")" = 600 ] || e2e_fail "saved with mode $(stat -c %a "$E2E_WORKDIR/TALMO.INI")"
e2e_note PASS
