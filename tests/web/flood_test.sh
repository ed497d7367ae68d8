#!/usr/bin/env bash
# A bounded flood of requests from this machine (8 clients for 8 s, at most
# 100000 requests: the API, the page, writes with good and bad tokens,
# WebSockets opened and closed) does not slow the audio: the trace log shows
# 100 steps in every second of it, while a tone keys the transmitter, and
# every request was answered as it should be.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib-web.sh"

e2e_init
e2e_require "$WEB_PYTHON" ss
e2e_start_pulse
e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=YES
web_write_token
web_start
e2e_wait_capture 15
# Steps flowing for a while before the flood: the capture's first second is its own.
step_lines() { [ "$(grep -ac -- '-------'$'\r''$' "$E2E_WORKDIR/TALMO.Log")" -ge "$1" ]; }
e2e_wait_until 15 step_lines 200 || e2e_fail "the trace log shows no steps"
e2e_tone_bg 1000 10 -1

flood=$("$WEB_PYTHON" "$WEB_DIR/flood.py" 8 8 100000 2>"$E2E_TMP/logs/flood.log") ||
  e2e_fail "requests were not answered as they should be: $(head -n 20 "$E2E_TMP/logs/flood.log")"
read -r _ start end requests <<<"$flood"
e2e_note "$requests requests from $start to $end"
e2e_assert_running "after the flood"
e2e_wait_play 15
sleep 1  # the trace writer writes a few times a second

"$WEB_PYTHON" "$WEB_DIR/flood.py" steps "$E2E_WORKDIR/TALMO.Log" "$start" "$end" >"$E2E_TMP/steps.txt"
e2e_note "steps per second during the flood: $(awk '{ print $2 }' "$E2E_TMP/steps.txt" | tr '\n' ' ')"
# Steps are counted in samples, so a late audio thread shows as seconds with
# too few steps and then too many; a wide band per second for a loaded
# machine, and the sum within a few steps of 100 a second.
awk '
  { n++; sum += $2; if ($2 < 85 || $2 > 115) { printf "%d steps in second %s\n", $2, $1; bad = 1 } }
  END {
    if (n < 5) { printf "only %d whole seconds of flood\n", n; exit 1 }
    if (sum < n * 100 - 15 || sum > n * 100 + 15) { printf "%d steps in %d seconds\n", sum, n; exit 1 }
    exit bad
  }' "$E2E_TMP/steps.txt" || e2e_fail "the audio steps were not 100 a second during the flood"
web_stop
e2e_note PASS
