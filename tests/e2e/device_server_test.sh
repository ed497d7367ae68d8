#!/usr/bin/env bash
# The default sound input through a sound server that goes away and comes
# back: the program runs on, says "Capture stopped: ..." once, tries every
# second, says "Capture is back" when the new server is up, and keys again on
# a tone.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat
e2e_start_stack

e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
e2e_start_talmo
e2e_wait_window TALMO 20
e2e_wait_capture 15
output="$E2E_TMP/logs/talmo.log"

e2e_stop_sound_server
e2e_wait_grep 5 "$output" '^TALMO: Capture stopped: ' || e2e_fail "the lost capture was not told"
sleep 3  # several tries without a server
[ "$(grep -c 'Capture stopped' "$output")" -eq 1 ] || e2e_fail "the lost capture was told more than once"
e2e_assert_running "without a sound server"

e2e_start_sound_server
e2e_wait_grep 5 "$output" '^TALMO: Capture is back$' || e2e_fail "the capture was not told back"
e2e_wait_capture 5
e2e_tone_bg 1000 1.5 -1
e2e_wait_until 5 e2e_keyed_after 0 || e2e_fail "after the server's return a tone did not key the transmitter"
e2e_wait_play 10

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
e2e_note "PASS"
