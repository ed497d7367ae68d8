# shellcheck shell=bash
# Helpers for the web tests, sourced after tests/e2e/lib.sh: the headless
# program with its web server on a free loopback port, and the API client
# (webclient.py) pointed at it.
WEB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WEB_TOKEN=0123456789abcdef0123
# Debian's own Python, which has the packages install-deps installed.
WEB_PYTHON=${WEB_PYTHON:-/usr/bin/python3}

# web_write_token [TOKEN]: adds section WEB with TOKEN (default WEB_TOKEN) to TALMO.INI.
web_write_token() {
  printf '[WEB]\r\nTOKEN=%s\r\n' "${1:-$WEB_TOKEN}" >>"$E2E_WORKDIR/TALMO.INI"
}

# web_start [ARG...]: "talmo --headless --web 127.0.0.1:PORT ARG..." on a free
# port; waits until it says where its page is. Sets WEB_PORT and exports
# WEB_URL and WEB_TOKEN for webclient.py.
web_start() {
  local log="$E2E_TMP/logs/${E2E_PROGRAM_LOG:-talmo}.log"
  WEB_PORT=$(e2e_free_port)
  e2e_start_headless --web "127.0.0.1:$WEB_PORT" "$@"
  e2e_wait_grep 20 "$log" "web page at http://127.0.0.1:$WEB_PORT/" ||
    e2e_fail "the web server did not start: $(cat "$log")"
  export WEB_URL="http://127.0.0.1:$WEB_PORT" WEB_TOKEN
}

# web_client COMMAND ARG...: webclient.py against the running program; fails the test when it fails.
web_client() {
  "$WEB_PYTHON" "$WEB_DIR/webclient.py" "$@" || e2e_fail "webclient.py $* failed"
}

# web_stop: SIGTERM, and the program ends with 0.
web_stop() {
  kill -TERM "$TALMO_PID"
  e2e_expect_exit 0 15
}

# web_listening PID: true while the process has a listening TCP socket.
web_listening() { ss -Hltnp 2>/dev/null | grep -q "pid=$1,"; }
