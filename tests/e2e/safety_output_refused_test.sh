#!/usr/bin/env bash
# A port that opens but refuses every line change (a pseudo-terminal without
# the modem-line interposer), in the service with no display: a tone makes
# the first line change fail, which is said once ("Keying output failed"). The
# retries every second open the port again, before and after the tone ends,
# but its lines still cannot be set, so nothing says "Keying output back";
# SIGTERM ends the service with status 0 and no second "failed".
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat
e2e_start_pulse
mkdir -p "$E2E_TMP/dev"
e2e_plug_pty_port
port=$(printf '%s' "$E2E_TMP/dev/ttytalmo0" | tr '[:lower:]' '[:upper:]')
e2e_write_ini "COMPORT=$port" GAIN=10 DELAY=25 TRACE=NOT
log="$E2E_TMP/logs/talmo.log"
e2e_start_headless
e2e_wait_headless_port 15
e2e_wait_capture 15

said() { grep -c "$1" "$log" || true; }

e2e_tone_bg 1000 3 -1
e2e_wait_grep 10 "$log" 'Keying output failed' || e2e_fail "the refused line change was not told: $(cat "$log")"
e2e_wait_play 10
e2e_wait_grep 5 "$log" ' released$' || e2e_fail "the VOX did not release after the tone: $(cat "$log")"
sleep 4  # retries every second, idle asked for
e2e_assert_running "while the port refused its lines"
[ "$(said 'Keying output back')" -eq 0 ] || e2e_fail "said to be back while the lines still cannot be set: $(cat "$log")"

kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
[ "$(said 'Keying output failed')" -eq 1 ] || e2e_fail "the failure was not said once: $(grep 'Keying output' "$log")"
[ "$(said 'Keying output back')" -eq 0 ] || e2e_fail "said to be back: $(grep 'Keying output' "$log")"
e2e_note "PASS"
