#!/usr/bin/env bash
# "talmo --test-ptt 1" and "talmo --release-ptt" on a pseudo-terminal watched
# by the modem-line interposer, with no display and no sound server: the test
# opens the port idle, keys it in the pattern its wiring gives, holds it about
# a second and releases it; the release only ever sets both lines low; both end
# with status 0. A port that does not exist makes both end with status 1 and
# a line that says why.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat

# A fresh port for each run: the program makes its port exclusive, and a
# pseudo-terminal stays so while socat holds its other side; only root could
# open it again.
lines="$E2E_TMP/modemlines.log"
new_port() {
  if [ -n "${E2E_SOCAT_PID:-}" ]; then
    e2e_unplug_pty_port
    e2e_plug_pty_port
    : >"$lines"
  else
    e2e_start_pty_port "$lines"
  fi
}

# The requests in the port's log, without their times, a request repeated at
# once counted once (the port and the output both set idle when opening and
# closing).
requests() { cut -d' ' -f2- "$lines" | uniq | tr '\n' ';'; }

# --test-ptt: idle on opening, then DTR first and RTS second, each line as its
# role says, held, then released in the same order.
while IFS='|' read -r dtr rts expected; do
  new_port
  e2e_write_ini "COMPORT=$E2E_PORT" TRACE=NOT
  e2e_write_ptt METHOD=SERIAL "DTR=$dtr" "RTS=$rts"
  e2e_run_talmo 20 --test-ptt 1
  [ "$TALMO_STATUS" -eq 0 ] || e2e_fail "--test-ptt with DTR=$dtr RTS=$rts ended with $TALMO_STATUS: $E2E_RUN_OUTPUT"
  got=$(requests)
  [ "$got" = "$expected" ] ||
    e2e_fail "--test-ptt with DTR=$dtr RTS=$rts made the requests $got, expected $expected"
  grep -q 'keyed for 1 s' <<<"$E2E_RUN_OUTPUT" || e2e_fail "--test-ptt did not say it keyed: $E2E_RUN_OUTPUT"
  grep -q 'released' <<<"$E2E_RUN_OUTPUT" || e2e_fail "--test-ptt did not say it released: $E2E_RUN_OUTPUT"
  # Held for the second it was asked for (a lower bound only: the machine may be slow).
  held=$(awk '
    $2 == "DTR=0" && $3 == "RTS=0" && keyed { print int(($1 - keyed) * 1000); exit }
    ($2 == "DTR=1" || $3 == "RTS=1") && !keyed { keyed = $1 }' "$lines")
  e2e_note "DTR=$dtr RTS=$rts: $got held ${held:-?} ms"
  [ "${held:-0}" -ge 900 ] || e2e_fail "--test-ptt 1 held the key ${held:-no} ms"
done <<'EOF'
PTT|PTT|DTR=0 RTS=0;DTR=1 RTS=0;DTR=1 RTS=1;DTR=0 RTS=1;DTR=0 RTS=0;
PTT|LOW|DTR=0 RTS=0;DTR=1 RTS=0;DTR=0 RTS=0;
LOW|PTT|DTR=0 RTS=0;DTR=0 RTS=1;DTR=0 RTS=0;
EOF

# --release-ptt: idle requests only, and the port is left with both lines low.
new_port
e2e_write_ini "COMPORT=$E2E_PORT" TRACE=NOT
e2e_write_ptt METHOD=SERIAL DTR=PTT RTS=PTT
e2e_run_talmo 20 --release-ptt
[ "$TALMO_STATUS" -eq 0 ] || e2e_fail "--release-ptt ended with $TALMO_STATUS: $E2E_RUN_OUTPUT"
got=$(requests)
[ "$got" = "DTR=0 RTS=0;" ] || e2e_fail "--release-ptt made the requests \"$got\", expected only DTR=0 RTS=0"
grep -q 'released' <<<"$E2E_RUN_OUTPUT" || e2e_fail "--release-ptt did not say it released: $E2E_RUN_OUTPUT"

# A port that is not there: status 1 and the reason, for either command; no
# port is touched.
e2e_write_ini "COMPORT=$(printf '%s' "$E2E_TMP/dev/ttygone0" | tr '[:lower:]' '[:upper:]')" TRACE=NOT
e2e_write_ptt METHOD=SERIAL
before=$(wc -l <"$lines")
for command in --release-ptt "--test-ptt 1"; do
  # shellcheck disable=SC2086
  e2e_run_talmo 20 $command
  [ "$TALMO_STATUS" -eq 1 ] || e2e_fail "$command on a missing port ended with $TALMO_STATUS: $E2E_RUN_OUTPUT"
  grep -qi 'keying output not available: .*ttygone0' <<<"$E2E_RUN_OUTPUT" ||
    e2e_fail "$command on a missing port did not say why: $E2E_RUN_OUTPUT"
  e2e_note "$command: $E2E_RUN_OUTPUT"
done
[ "$(wc -l <"$lines")" -eq "$before" ] || e2e_fail "a command on a missing port made line requests"
e2e_note "PASS"
