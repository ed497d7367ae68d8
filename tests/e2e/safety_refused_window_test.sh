#!/usr/bin/env bash
# A port that opens but refuses every line change, in the window program: a
# tone makes the first change fail, and one box says so. Once that box is
# answered, closing the window ends the program at once: no second box opens
# after the quit request, and nothing waits for one.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat
e2e_start_stack
mkdir -p "$E2E_TMP/dev"
e2e_plug_pty_port
e2e_write_ini "COMPORT=$E2E_TMP/dev/ttytalmo0" GAIN=10 DELAY=25 TRACE=NOT
output="$E2E_TMP/logs/talmo.log"
e2e_start_talmo
e2e_wait_window TALMO 20
e2e_wait_capture 15

e2e_tone_bg 1000 2 -1
e2e_wait_box 10
e2e_wait_grep 5 "$output" '^TALMO: Cannot set DTR on .*ttytalmo0: Inappropriate ioctl for device .error 25.$' ||
  e2e_fail "the box did not say which line, where and why: $(cat "$output")"
e2e_wait_play 10
sleep 3  # retries every second
e2e_answer_box
sleep 1
e2e__box_shown && e2e_fail "a second box while the port still refused its lines"
e2e_close_alt_f4
e2e_expect_exit 0 10
[ "$(grep -c '^TALMO: Cannot set' "$output")" -eq 1 ] || e2e_fail "the failure was told more than once: $(cat "$output")"
e2e_note "PASS"
