#!/usr/bin/env python3
"""A small client of TALMO's web API for the whole-program web tests.

Run as `webclient.py COMMAND ...` with WEB_URL (http://127.0.0.1:PORT) and
WEB_TOKEN in the environment. Each command checks what it is named for and
exits 1 with the reasons when something is not as it should be:

  table          the API table: reads, writes with good, bad and missing
                 tokens, foreign origins, text/plain, 400/404/405/409/413,
                 the inhibit leases; against a station at rest
  readonly       with no TOKEN set: reads answer, every write is 403
  metrics        /metrics parsed by Prometheus' own parser, against /api/status
  wait FIELD=VALUE...  polls /api/status until every field (dotted path, JSON
                 value) holds, for at most WAIT_SECONDS (default 15)
  field PATH     prints one field of /api/status as JSON
  post PATH JSON a write with the token; fails unless it answers 200
  socket         the WebSocket: refusals, the status on connect, the level
                 every 100 ms, a tone that keys (played by the caller once
                 this prints "ready"), an inhibit lease taken while keyed and
                 its end by itself; prints the monotonic times of the lease's
                 taking and end as "lease TAKEN ENDED"
"""
import http.client
import json
import os
import socket
import sys
import time
import urllib.parse

URL = urllib.parse.urlsplit(os.environ.get("WEB_URL", "http://127.0.0.1:8073"))
TOKEN = os.environ.get("WEB_TOKEN", "")
HOST = URL.netloc
FAILURES = []


def call(method, path, body=None, token=None, headers=None, raw=None):
    """One request on a fresh connection: (status, headers, body as text)."""
    connection = http.client.HTTPConnection(URL.hostname, URL.port, timeout=10)
    sent = {}
    if token is not None:
        sent["Authorization"] = "Bearer " + token
    if body is not None:
        raw = json.dumps(body).encode()
        sent["Content-Type"] = "application/json"
    sent.update(headers or {})
    connection.request(method, path, body=raw, headers=sent)
    response = connection.getresponse()
    text = response.read().decode("utf-8")
    answer = (response.status, {k.lower(): v for k, v in response.getheaders()}, text)
    connection.close()
    return answer


def raw_exchange(data):
    """Sends bytes as they are and reads the answer until the server closes."""
    with socket.create_connection((URL.hostname, URL.port), timeout=10) as connection:
        connection.sendall(data)
        answer = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                return answer.decode("latin-1")
            answer += chunk


def status():
    code, _, text = call("GET", "/api/status", token=TOKEN or None)
    if code != 200:
        raise RuntimeError("GET /api/status answered %d: %s" % (code, text))
    return json.loads(text)


def field(document, path):
    for part in path.split("."):
        document = document[part]
    return document


def check(condition, what):
    if not condition:
        FAILURES.append(what)
    return condition


def finish():
    for failure in FAILURES:
        print("FAIL: " + failure, file=sys.stderr)
    sys.exit(1 if FAILURES else 0)


def check_status_shape(document):
    """Every field the API promises, with its type."""
    number = (int, float)
    shape = {
        "keyed": bool, "level": int, "threshold": int, "hang_ms": int, "muted": bool, "inhibited": bool,
        "uptime_s": int, "timeout.state": str, "output.method": str, "output.state": str, "output.text": str,
        "capture.device": str, "capture.state": str, "today.tx_seconds": number, "today.keyups": int,
        "today.kerchunks": int, "today.timeouts": int,
    }
    for path, kind in shape.items():
        try:
            value = field(document, path)
        except (KeyError, TypeError):
            check(False, "status lacks %s: %s" % (path, document))
            continue
        check(isinstance(value, kind) and not (kind is int and isinstance(value, bool)),
              "status %s is %r" % (path, value))
    seconds_left = document.get("timeout", {}).get("seconds_left", "missing")
    check(seconds_left is None or (isinstance(seconds_left, int) and not isinstance(seconds_left, bool)),
          "timeout.seconds_left is %r" % (seconds_left,))
    check(field(document, "timeout.state") in ("off", "ok", "warning", "lockout"), "timeout.state")
    check(field(document, "output.method") in ("SERIAL", "CM108", "CAT", "NONE"), "output.method")
    check(field(document, "output.state") in ("idle", "keyed", "unavailable"), "output.state")
    check(field(document, "capture.state") in ("running", "stopped", "missing"), "capture.state")


# ---------------------------------------------------------------- table

def table():
    good = TOKEN
    json_type = {"Content-Type": "application/json"}
    before = status()
    check_status_shape(before)
    check(before["keyed"] is False and before["timeout"]["seconds_left"] is None,
          "a station at rest is not keyed and has no time-out running: %s" % before)
    check(before["output"]["method"] == "SERIAL" and before["output"]["state"] == "idle", "output %s" % before)
    check(before["capture"]["state"] == "running", "capture %s" % before)

    # Reads.
    for path, kind in (("/api/status", "application/json"), ("/api/history", "application/json"),
                       ("/metrics", "text/plain; version=0.0.4"), ("/", "text/html")):
        code, headers, text = call("GET", path)
        check(code == 200 and headers.get("content-type", "").startswith(kind),
              "GET %s: %d %s" % (path, code, headers.get("content-type")))
    code, _, text = call("GET", "/api/history")
    check(isinstance(json.loads(text), list), "history is a list: " + text)
    code, headers, text = call("GET", "/")
    check("<title>TALMO</title>" in text and "<script src" not in text and "@import" not in text,
          "the page is self-contained")
    check("frame-ancestors 'none'" in headers.get("content-security-policy", ""), "the page sets its policy")
    check(call("GET", "/api/status", token="wrong-token-wrong-token")[0] == 401, "a wrong token on a read is 401")

    # Writes: (method, path, body or raw text, token, extra headers) -> status.
    cases = [
        ("POST", "/api/threshold", {"threshold": 37}, good, {}, 200),
        ("POST", "/api/threshold", {"threshold": 0}, None, {}, 401),
        ("POST", "/api/threshold", {"threshold": 0}, "0123456789abcdefXXXX", {}, 401),
        ("POST", "/api/threshold", {"threshold": 0}, good, {"Origin": "http://evil.example"}, 403),
        ("POST", "/api/threshold", {"threshold": 0}, good, {"Origin": "null"}, 403),
        ("POST", "/api/threshold", '{"threshold": 0}', good, {"Content-Type": "text/plain"}, 403),
        ("POST", "/api/threshold", {"threshold": 101}, good, {}, 400),
        ("POST", "/api/threshold", {"threshold": 12.5}, good, {}, 400),
        ("POST", "/api/threshold", {"threshold": "12"}, good, {}, 400),
        ("POST", "/api/threshold", '{"threshold": ', good, json_type, 400),
        ("POST", "/api/threshold", '[1, 2]', good, json_type, 400),
        ("POST", "/api/hang", {"hang_ms": 740}, good, {"Origin": "http://" + HOST}, 200),
        ("POST", "/api/hang", {"hang_ms": 750}, good, {}, 400),
        ("POST", "/api/hang", {"hang_ms": 2020}, good, {}, 400),
        ("POST", "/api/hang", {"hang_ms": 0}, None, {}, 401),
        ("POST", "/api/mute", {"muted": True}, good, {}, 200),
        ("POST", "/api/mute", {"muted": False}, "nope", {}, 401),
        ("POST", "/api/mute", {"muted": "no"}, good, {}, 400),
        ("POST", "/api/mute", {"muted": False}, good, {}, 200),
        ("POST", "/api/inhibit", {"id": "x" * 65, "ttl_s": 5}, good, {}, 400),
        ("POST", "/api/inhibit", {"id": "", "ttl_s": 5}, good, {}, 400),
        ("POST", "/api/inhibit", {"id": "ctl", "ttl_s": 0}, good, {}, 400),
        ("POST", "/api/inhibit", {"id": "ctl", "ttl_s": 601}, good, {}, 400),
        ("POST", "/api/inhibit", {"id": "ctl", "ttl_s": 30}, None, {}, 401),
        ("DELETE", "/api/inhibit/nobody", None, good, json_type, 404),
        ("DELETE", "/api/inhibit/nobody", None, None, json_type, 401),
        ("POST", "/api/status", {}, good, {}, 405),
        ("GET", "/api/mute", None, good, {}, 405),
        ("POST", "/api/nothing", {}, good, {}, 404),
        ("GET", "/api/nothing", None, None, {}, 404),
        ("GET", "/ws", None, None, {}, 400),
        ("POST", "/api/threshold", '{"threshold": 5, "pad": "%s"}' % ("x" * 5000), good, json_type, 413),
    ]
    for method, path, body, token, headers, expected in cases:
        raw = body if isinstance(body, str) else None
        code, answer_headers, text = call(method, path, body=None if raw is not None else body, token=token,
                                          headers=headers, raw=raw.encode() if raw is not None else None)
        described = "%s %s %s token=%s %s" % (method, path, (raw or json.dumps(body))[:40], token and token[:4],
                                             headers)
        if not check(code == expected, "%s: %d, expected %d: %s" % (described, code, expected, text)):
            continue
        document = json.loads(text)
        if expected == 200:
            check_status_shape(document)
        else:
            check(isinstance(document.get("error"), str) and document["error"], described + ": no error message")
        if expected == 401:
            check(answer_headers.get("www-authenticate") == "Bearer", described + ": no WWW-Authenticate")

    # More than a request of ours can hold is cut off before it is all read:
    # a body far over 4 KiB, and a head that never ends.
    for what, data in (("a 70 kB body", b"POST /api/mute HTTP/1.1\r\nHost: %s\r\nContent-Type: application/json\r\n"
                                        b"Content-Length: 1000000\r\n\r\n" % HOST.encode() + b"x" * 70000),
                       ("a head that never ends", b"GET /api/status HTTP/1.1\r\nX-Pad: " + b"y" * 70000)):
        answer = raw_exchange(data)
        check(answer.startswith("HTTP/1.1 413 "), "%s: %s" % (what, answer[:80]))
    check(call("GET", "/api/status")[0] == 200, "the server answers after cutting clients off")

    after = status()
    check(after["threshold"] == 37, "the threshold is what the good request set: %s" % after["threshold"])
    check(after["hang_ms"] == 740, "the hang time is what the good request set: %s" % after["hang_ms"])
    check(after["muted"] is False and after["inhibited"] is False, "refused writes changed nothing: %s" % after)

    # Leases: taken, refreshed, 32 at most, given up; the inhibit follows them.
    lease = lambda i, ttl=30: call("POST", "/api/inhibit", {"id": "holder%d" % i, "ttl_s": ttl}, token=good)
    code, _, text = lease(0)
    check(code == 200 and json.loads(text)["inhibited"] is True, "a lease inhibits: %d %s" % (code, text))
    check(lease(0, 60)[0] == 200, "a lease is refreshed")
    for i in range(1, 32):
        check(lease(i)[0] == 200, "lease %d of 32" % (i + 1))
    code, _, text = lease(32)
    check(code == 409 and "error" in json.loads(text), "a 33rd lease is refused: %d %s" % (code, text))
    for i in range(32):
        code, _, text = call("DELETE", "/api/inhibit/holder%d" % i, token=good, headers=json_type)
        check(code == 200 and json.loads(text)["inhibited"] == (i < 31), "lease %d given up: %d %s" % (i, code, text))
    quoted = urllib.parse.quote("a/b ü", safe="")
    check(call("POST", "/api/inhibit", {"id": "a/b ü", "ttl_s": 5}, token=good)[0] == 200, "an id with / and ü")
    check(call("DELETE", "/api/inhibit/" + quoted, token=good, headers=json_type)[0] == 200, "given up by its path")
    check(status()["inhibited"] is False, "no lease, no inhibit")
    # Back as the test found it.
    call("POST", "/api/threshold", {"threshold": before["threshold"]}, token=good)
    call("POST", "/api/hang", {"hang_ms": before["hang_ms"]}, token=good)
    finish()


def readonly():
    check(call("GET", "/api/status")[0] == 200, "reads answer without a token")
    for path, body in (("/api/threshold", {"threshold": 0}), ("/api/mute", {"muted": True}),
                       ("/api/hang", {"hang_ms": 0}), ("/api/inhibit", {"id": "x", "ttl_s": 5})):
        for token in (None, "0123456789abcdef0123"):
            code, _, text = call("POST", path, body, token=token)
            check(code == 403, "POST %s with token %s: %d, expected 403: %s" % (path, token, code, text))
    check(call("DELETE", "/api/inhibit/x", token="0123456789abcdef0123",
               headers={"Content-Type": "application/json"})[0] == 403, "DELETE is a write")
    check(status()["threshold"] != 0, "nothing changed")
    finish()


def metrics():
    from prometheus_client.parser import text_string_to_metric_families
    code, headers, text = call("GET", "/metrics", token=TOKEN or None)
    check(code == 200 and headers.get("content-type", "").startswith("text/plain; version=0.0.4"), "content type")
    families = {family.name: family for family in text_string_to_metric_families(text)}
    expected = {"talmo_keyed": "gauge", "talmo_level": "gauge", "talmo_tx_seconds": "counter",
                "talmo_keyups": "counter", "talmo_kerchunks": "counter", "talmo_timeouts": "counter",
                "talmo_output_failures": "counter", "talmo_capture_restarts": "counter"}
    values = {}
    for name, kind in expected.items():
        family = families.get(name)
        if not check(family is not None, "no metric " + name + " in:\n" + text):
            continue
        check(family.type == kind, "%s is a %s, expected %s" % (name, family.type, kind))
        check(len(family.samples) == 1, name + " has one sample")
        sample = family.samples[0]
        check(sample.name == name + ("_total" if kind == "counter" else ""), "sample name " + sample.name)
        values[name] = sample.value
    now = status()
    if "talmo_keyed" in values:
        check(values["talmo_keyed"] == (1 if now["keyed"] else 0), "talmo_keyed matches the status")
    # METRICS_EXPECT="name=value ...": values the caller knows.
    expect = os.environ.get("METRICS_EXPECT", "")
    for pair in filter(None, expect.split()):
        name, value = pair.split("=")
        check(values.get(name) == float(value), "%s is %s, expected %s" % (name, values.get(name), value))
    finish()


def wait(pairs):
    wanted = {}
    for pair in pairs:
        path, value = pair.split("=", 1)
        wanted[path] = json.loads(value)
    deadline = time.monotonic() + float(os.environ.get("WAIT_SECONDS", "15"))
    last = None
    while time.monotonic() < deadline:
        try:
            last = status()
            if all(field(last, path) == value for path, value in wanted.items()):
                return 0
        except (OSError, RuntimeError):
            pass
        time.sleep(0.05)
    print("FAIL: the status did not come to %s: %s" % (wanted, last), file=sys.stderr)
    return 1


# ---------------------------------------------------------------- socket

def socket_test():
    import websocket

    base = "ws://%s/ws" % HOST

    def refused(url, expected, **options):
        try:
            websocket.create_connection(url, timeout=5, **options).close()
            check(False, "%s opened, expected %d" % (url, expected))
        except websocket.WebSocketBadStatusException as error:
            check(error.status_code == expected, "%s: %d, expected %d" % (url, error.status_code, expected))

    refused(base + "?token=wrong", 401)
    refused(base + "?token=" + TOKEN, 403, origin="http://evil.example")
    refused("ws://%s/elsewhere" % HOST, 404)

    ws = websocket.create_connection(base + "?token=" + urllib.parse.quote(TOKEN), timeout=10,
                                     origin="http://" + HOST)
    messages = []

    def receive(seconds, until):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ws.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                message = json.loads(ws.recv())
            except websocket.WebSocketTimeoutException:
                break
            messages.append((time.monotonic(), message))
            if until(message):
                return message
        return None

    first = receive(5, lambda m: True)
    if not check(first is not None and "keyed" in first, "the status first: %s" % (first,)):
        finish()
    check_status_shape(first)
    check(first["keyed"] is False, "at rest when it opens")
    start = time.monotonic()
    receive(1.0, lambda m: False)
    levels = [m for t, m in messages if t >= start and set(m) == {"level"}]
    check(len(levels) >= 5, "the level about every 100 ms: %d in a second" % len(levels))

    print("ready", flush=True)  # the caller plays the tone now
    keyed = receive(10, lambda m: m.get("keyed") is True)
    if not check(keyed is not None, "no status with \"keyed\":true while the tone played"):
        finish()
    receive(5, lambda m: m.get("output", {}).get("state") == "keyed")

    taken = time.monotonic()
    code, _, text = call("POST", "/api/inhibit", {"id": "socket-test", "ttl_s": 2}, token=TOKEN)
    check(code == 200 and json.loads(text)["inhibited"] is True, "lease taken: %d %s" % (code, text))
    dropped = receive(5, lambda m: m.get("inhibited") is True and m.get("keyed") is False
                      and m.get("output", {}).get("state") == "idle")
    check(dropped is not None, "the output was not dropped while the lease was held")
    ended = receive(6, lambda m: m.get("inhibited") is False)
    ended_at = time.monotonic()
    check(ended is not None, "the lease did not end by itself")
    again = receive(5, lambda m: m.get("keyed") is True and m.get("output", {}).get("state") == "keyed")
    check(again is not None, "no keying after the lease ended")
    ws.close()
    print("lease %.3f %.3f" % (taken, ended_at), flush=True)
    finish()


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "table":
        table()
    elif command == "readonly":
        readonly()
    elif command == "metrics":
        metrics()
    elif command == "wait":
        return wait(argv[2:])
    elif command == "field":
        print(json.dumps(field(status(), argv[2])))
        return 0
    elif command == "post":
        code, _, text = call("POST", argv[2], json.loads(argv[3]), token=TOKEN)
        if code != 200:
            print("FAIL: POST %s %s: %d %s" % (argv[2], argv[3], code, text), file=sys.stderr)
            return 1
    elif command == "socket":
        socket_test()
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
