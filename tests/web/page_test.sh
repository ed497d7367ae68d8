#!/usr/bin/env bash
# The page in a real browser: Debian's chromium, driven by puppeteer-core
# (tests/web/page, installed by scripts/install-deps --test) against the
# headless program. The lamp turns keyed while a tone plays and back after the
# hang time; a drag of the threshold mark changes /api/status; the page comes
# back by itself when the service restarts. The picture it takes is left in
# the build folder as web-page.png.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib-web.sh"

e2e_init
e2e_require node chromium paplay ss
[ -d "$WEB_DIR/page/node_modules/puppeteer-core" ] ||
  e2e_fail "puppeteer-core is not installed in $WEB_DIR/page: run scripts/install-deps --test"
e2e_start_pulse
e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
web_write_token
web_start
e2e_wait_capture 15

tone="$E2E_TMP/audio/tone.wav"
e2e_make_tone "$tone" 1000 2 -1
shot="${TALMO_BUILD_DIR:-$E2E_TMP}/web-page.png"
restart="$E2E_TMP/restart"
TONE=$tone SHOT=$shot RESTART_FILE=$restart node "$WEB_DIR/page/page_test.mjs" >"$E2E_TMP/logs/page.log" 2>&1 &
page=$!
e2e_track "$page"
e2e_wait_until 60 test -e "$restart" || { e2e_stop "$page"; e2e_fail "the page test did not get to the restart: $(cat "$E2E_TMP/logs/page.log")"; }
web_stop
E2E_PROGRAM_LOG=again e2e_start_headless --web "127.0.0.1:$WEB_PORT"
e2e_wait_grep 20 "$E2E_TMP/logs/again.log" "web page at" || e2e_fail "the service did not start again"
e2e_wait_until 60 e2e_not_running "$page" || e2e_fail "the page test did not end"
wait "$page" || e2e_fail "the page test failed: $(cat "$E2E_TMP/logs/page.log")"
cat "$E2E_TMP/logs/page.log" >&2
[ -s "$shot" ] || e2e_fail "no picture of the page"
e2e_note "picture of the page: $shot"
web_stop
e2e_note PASS
