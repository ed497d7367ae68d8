#!/usr/bin/env bash
# The web API against the headless program, through a real HTTP client: with
# LISTEN empty nothing listens and nothing of the server is loaded; a
# non-loopback address without a TOKEN is refused (status 2); with no TOKEN
# the API only reads; with one, the API table (good, bad and missing tokens,
# foreign origins, text/plain, 400/404/405/409/413, leases), the status while
# idle, keyed and locked out, /metrics through Prometheus' own parser, the
# day's totals, and the settings file saved with mode 0600.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib-web.sh"

e2e_init
e2e_require "$WEB_PYTHON" ss
e2e_start_pulse
e2e_start_pty_port "$E2E_TMP/modemlines.log"
log="$E2E_TMP/logs/talmo.log"

# ---- off: nothing listens, nothing of the server is loaded
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
e2e_start_headless
e2e_wait_headless_port
! web_listening "$TALMO_PID" || e2e_fail "the program listens with LISTEN empty: $(ss -Hltnp | grep "pid=$TALMO_PID,")"
! grep -E 'talmo-web\.so|libQt6HttpServer|libQt6WebSockets' "/proc/$TALMO_PID/maps" >/dev/null ||
  e2e_fail "the web server was loaded with LISTEN empty"
web_stop

# ---- refused: reachable from other computers without a token
port=$(e2e_free_port)
E2E_PROGRAM_LOG=refused e2e_start_headless --web "0.0.0.0:$port"
e2e_expect_exit 2 15
grep -q "Web server not started: 0.0.0.0:$port can be reached from other computers, which needs a TOKEN" \
  "$E2E_TMP/logs/refused.log" || e2e_fail "no reason given: $(cat "$E2E_TMP/logs/refused.log")"
[ -z "$(ss -Hltn "sport = :$port")" ] || e2e_fail "something listens on $port"

# ---- no TOKEN: read-only
web_start
web_client readonly
web_stop

# ---- with a TOKEN and a 10 s time-out
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
web_write_token
e2e_write_ptt TIMEOUT=10
chmod 644 "$E2E_WORKDIR/TALMO.INI"
: >"$log"
web_start
web_client table
METRICS_EXPECT="talmo_keyed=0 talmo_keyups=0 talmo_timeouts=0 talmo_output_failures=0" web_client metrics

# Keyed by a tone: the time-out runs; released one hang time after it.
e2e_tone_bg 1000 2 -1
web_client wait keyed=true output.state='"keyed"' timeout.state='"ok"'
left=$(web_client field timeout.seconds_left)
[ "$left" -ge 1 ] && [ "$left" -le 10 ] || e2e_fail "seconds_left while keyed: $left"
METRICS_EXPECT="talmo_keyed=1" web_client metrics
e2e_wait_play 10
web_client wait keyed=false output.state='"idle"' timeout.seconds_left=null today.keyups=1 today.timeouts=0

# Keyed for longer than the time-out: dropped and locked out until quiet.
e2e_tone_bg 1000 13 -1
web_client wait keyed=true
WAIT_SECONDS=20 web_client wait timeout.state='"lockout"' keyed=false output.state='"idle"' \
  timeout.seconds_left=null today.timeouts=1
e2e_released || e2e_fail "locked out, but the lines are not dropped"
e2e_wait_play 20
web_client wait timeout.state='"ok"' today.keyups=2
METRICS_EXPECT="talmo_keyups=2 talmo_timeouts=1 talmo_kerchunks=0 talmo_capture_restarts=0" web_client metrics
tx=$(web_client field today.tx_seconds)
awk -v t="$tx" 'BEGIN { exit !(t > 11 && t < 14) }' || e2e_fail "today's TX time is $tx s"

# ---- the end: the settings file holds the token, so only its owner reads it
web_stop
[ "$(stat -c %a "$E2E_WORKDIR/TALMO.INI")" = 600 ] ||
  e2e_fail "TALMO.INI with a TOKEN was saved with mode $(stat -c %a "$E2E_WORKDIR/TALMO.INI")"
grep -q $'^TOKEN=0123456789abcdef0123\r$' "$E2E_WORKDIR/TALMO.INI" || e2e_fail "the token was not kept"
! grep -q LISTEN "$E2E_WORKDIR/TALMO.INI" || e2e_fail "--web was written back"
grep -q "^$(date +%F),1[1-3]\.[0-9][0-9],2,0,1\$" "$E2E_WORKDIR/TALMO.STATS" ||
  e2e_fail "TALMO.STATS: $(cat "$E2E_WORKDIR/TALMO.STATS")"
stats=$(cd "$E2E_WORKDIR" && "$TALMO_BIN" --stats)
grep -Eq "^$(date +%F) +0:00:1[1-4] +2 +0 +1\$" <<<"$stats" || e2e_fail "talmo --stats: $stats"
e2e_note PASS
