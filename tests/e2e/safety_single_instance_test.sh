#!/usr/bin/env bash
# One window program per settings file. A second start with the same file
# (here under another spelling of its name) says "TALMO is already running
# with <file>" in a box and, answered, ends with status 3; it touches neither
# the file nor the port, and the first program keys on. A start with another
# settings file runs side by side and ends normally.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat perl
e2e_start_stack
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=50 TRACE=NOT
ini="$E2E_WORKDIR/TALMO.INI"
e2e_start_talmo
e2e_wait_window TALMO 20  # no message box: the port opened
e2e_wait_capture 15
first_pid=$TALMO_PID
first_win=$TALMO_WIN
fingerprint() { printf '%s %s\n' "$(md5sum <"$ini")" "$(stat -c '%i %Y %s' "$ini")"; }
before=$(fingerprint)
e2e_key_with_tone 30

# The second start, while the first one keys: the same file named in lower case.
second_from=$(e2e_monotonic)
E2E_PROGRAM_LOG=second e2e_start_talmo -F talmo.ini
e2e_wait_window TALMO 20
box=$TALMO_WIN
e2e_wait_grep 5 "$E2E_TMP/logs/second.log" "^TALMO: TALMO is already running with $ini\$" ||
  e2e_fail "the second start did not say why: $(cat "$E2E_TMP/logs/second.log")"
e2e_answer_box "$box"
e2e_expect_exit 3 15
second_to=$(e2e_monotonic)
[ "$(fingerprint)" = "$before" ] || e2e_fail "the second start touched the settings file"
# The tone keeps the first one keyed: a drop in that time would be the second one's.
awk -v from="$second_from" -v to="$second_to" '$1 >= from && $1 <= to && $2 == "DTR=0" { bad = 1 } END { exit bad }' \
  "$lines" || e2e_fail "the lines dropped while the second start ran: it touched the port"
TALMO_PID=$first_pid
TALMO_WIN=$first_win
e2e_assert_running "when the second one was refused"
raises=$(e2e_raises)
e2e_wait_until 5 e2e_keyed_after "$raises" || e2e_fail "the first program stopped keying"
e2e_stop "$E2E_PLAY_PID"
e2e_wait_until 5 e2e_released || e2e_fail "the first program did not release after the tone"

# Another settings file, watch only: runs beside the first one.
printf '[SETTINGS]\r\nTRACE=NOT\r\n[PTT]\r\nMETHOD=NONE\r\n' >"$E2E_WORKDIR/OTHER.INI"
E2E_PROGRAM_LOG=other e2e_start_talmo -F other.ini
e2e_wait_window TALMO 20
e2e_wait_capture 15
[ "$(e2e_window_of "$TALMO_PID" TALMO | wc -l)" -eq 1 ] || e2e_fail "the second settings file brought a box"
e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
grep -q $'^DELAY=50\r$' "$E2E_WORKDIR/OTHER.INI" || e2e_fail "the other program did not save its own file"
[ "$(fingerprint)" = "$before" ] || e2e_fail "the other program touched the first one's settings file"

TALMO_PID=$first_pid
TALMO_WIN=$first_win
e2e_assert_running "beside the other one"
e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
e2e_note "PASS"
