#!/usr/bin/env bash
# The WebSocket against the headless program: refused with a wrong token, a
# foreign origin or another path; the status when it opens and the level
# every 100 ms; a tone keys and a status with "keyed":true arrives; an inhibit
# lease taken while keyed drops the output at once, as the port's lines show,
# though the tone goes on; the lease ends by itself after its two seconds and
# the tone keys again.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib-web.sh"

e2e_init
e2e_require "$WEB_PYTHON" ss
e2e_start_pulse
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
web_write_token
web_start

out="$E2E_TMP/logs/socket.out"
"$WEB_PYTHON" "$WEB_DIR/webclient.py" socket >"$out" 2>"$E2E_TMP/logs/socket.log" &
client=$!
e2e_track "$client"
e2e_wait_until 15 grep -q '^ready$' "$out" || e2e_fail "the socket client did not get ready: $(cat "$E2E_TMP/logs/socket.log")"
e2e_tone_bg 1000 6 -1
e2e_wait_until 30 e2e_not_running "$client" || e2e_fail "the socket client did not finish"
wait "$client" || e2e_fail "the socket client failed: $(cat "$E2E_TMP/logs/socket.log")"
read -r _ taken ended < <(grep '^lease ' "$out")

# The lines: keyed before the lease, dropped after it was taken and before it
# ended, raised again after its end, all while the tone played.
verdict=$(awk -v taken="$taken" -v ended="$ended" '
  $1 < taken && $2 == "DTR=1" { before = 1 }
  $1 >= taken && $1 < ended && $2 == "DTR=0" && !dropped { dropped = $1 }
  $1 >= taken && $1 < ended && $2 == "DTR=1" && dropped { raised = $1 }
  $1 >= ended - 0.5 && $2 == "DTR=1" { again = 1 }
  END {
    if (!before) { print "not keyed before the lease"; exit 1 }
    if (!dropped) { print "not dropped while the lease was held"; exit 1 }
    if (raised) { printf "raised at %s while the lease was held\n", raised; exit 1 }
    if (!again) { print "not keyed again after the lease"; exit 1 }
    printf "dropped %.3f s after the lease was taken\n", dropped - taken
  }' "$lines") || e2e_fail "lease from $taken to $ended: $verdict; lines: $(tr '\n' ' ' <"$lines")"
e2e_note "$verdict"
e2e_wait_play 15
web_stop
e2e_note PASS
