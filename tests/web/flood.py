#!/usr/bin/env python3
"""A bounded flood of requests against TALMO's web API from this machine.

flood.py SECONDS THREADS MAX_REQUESTS: THREADS clients, each on keep-alive
connections, ask for the status, the metrics, the history and the page, send
writes with good and bad tokens, and open and close WebSockets, until SECONDS
have passed or MAX_REQUESTS were made. Prints "flood START END REQUESTS"
(wall-clock seconds) and fails when a request gets no answer or an answer it
should not.

flood.py steps LOG START END: the trace log's step lines in each whole second
from START to END (wall-clock seconds), one "SECOND COUNT" line each.
"""
import http.client
import json
import os
import re
import sys
import threading
import time
import urllib.parse

import websocket

URL = urllib.parse.urlsplit(os.environ["WEB_URL"])
TOKEN = os.environ["WEB_TOKEN"]


def main(seconds, threads, most):
    lock = threading.Lock()
    state = {"made": 0, "failures": []}
    deadline = time.monotonic() + seconds

    def take():
        with lock:
            if state["made"] >= most or time.monotonic() >= deadline:
                return False
            state["made"] += 1
            return True

    def client(number):
        connection = http.client.HTTPConnection(URL.hostname, URL.port, timeout=10)
        requests = [
            ("GET", "/api/status", None, {}, 200),
            ("GET", "/metrics", None, {}, 200),
            ("GET", "/api/history", None, {}, 200),
            ("GET", "/", None, {}, 200),
            ("POST", "/api/hang", json.dumps({"hang_ms": 500}),
             {"Authorization": "Bearer " + TOKEN, "Content-Type": "application/json"}, 200),
            ("POST", "/api/mute", json.dumps({"muted": True}),
             {"Authorization": "Bearer wrong", "Content-Type": "application/json"}, 401),
            ("GET", "/nothing", None, {}, 404),
        ]
        i = number
        while take():
            i += 1
            if i % 50 == 0:
                try:
                    ws = websocket.create_connection("ws://%s/ws" % URL.netloc, timeout=10)
                    json.loads(ws.recv())
                    ws.close()
                except Exception as error:  # noqa: BLE001 - any failure is reported
                    state["failures"].append("WebSocket: %r" % error)
                continue
            method, path, body, headers, expected = requests[i % len(requests)]
            try:
                connection.request(method, path, body=body, headers=headers)
                response = connection.getresponse()
                response.read()
                if response.status != expected:
                    state["failures"].append("%s %s: %d" % (method, path, response.status))
            except (OSError, http.client.HTTPException) as error:
                state["failures"].append("%s %s: %r" % (method, path, error))
                connection.close()
                connection = http.client.HTTPConnection(URL.hostname, URL.port, timeout=10)
        connection.close()

    start = time.time()
    workers = [threading.Thread(target=client, args=(n,)) for n in range(threads)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    end = time.time()
    print("flood %.3f %.3f %d" % (start, end, state["made"]), flush=True)
    for failure in state["failures"][:20]:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if state["failures"] else 0


def steps(log, start, end):
    """Step lines are the stamp and "-------", stamped with their step's second;
    the stamp's date follows the locale, its time of day is HH:MM:SS."""
    counts = {}
    with open(log, "rb") as lines:
        for line in lines:
            text = line.decode("latin-1").rstrip("\r\n")
            found = re.search(r"(\d\d:\d\d:\d\d)\s*-------$", text)
            if found:
                counts[found.group(1)] = counts.get(found.group(1), 0) + 1
    for second in range(int(start) + 1, int(end)):
        print(second, counts.get(time.strftime("%H:%M:%S", time.localtime(second)), 0))
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "steps":
        sys.exit(steps(sys.argv[2], float(sys.argv[3]), float(sys.argv[4])))
    sys.exit(main(float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])))
