#!/usr/bin/env python3
"""Small HTTP server for the API client tests.

Listens on 127.0.0.1 (port 0 unless given), prints {"port": N} as the first
line of stdout, records every request exactly as it arrived and answers with
a canned reply per path. It is driven through stdin, one JSON command per
line, each answered by one JSON line on stdout:

  {"cmd": "reply", "path": "/root/x", "status": 204, "body": "",
   "contentType": "application/json"}     canned reply for a raw path;
                                          "repeat": N sends the body N times,
                                          "truncate": true announces 100 bytes
                                          more than it sends and hangs up;
                                          "dripMs": N sends the body one byte
                                          every N ms
  {"cmd": "requests"}                     the recorded requests, oldest first
  {"cmd": "clear"}                        forget requests and canned replies
  {"cmd": "quit"}

Without a canned reply a path gets status 200 and the body {"path": <path>}.
With --tls CERT KEY the server speaks HTTPS with that certificate.
"""

import argparse
import base64
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
recorded = []
replies = {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        path, _, query = self.path.partition("?")
        entry = {
            "method": self.command,
            "target": self.path,
            "path": path,
            "query": query,
            "hasQuery": "?" in self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": base64.b64encode(body).decode("ascii"),
        }
        with lock:
            recorded.append(entry)
            canned = replies.get(path)
        if canned is None:
            canned = {"status": 200, "body": json.dumps({"path": path})}
        payload = canned.get("body", "").encode("utf-8") * canned.get("repeat", 1)
        announced = len(payload) + (100 if canned.get("truncate") else 0)
        self.send_response(canned.get("status", 200))
        self.send_header("Content-Type", canned.get("contentType", "application/json"))
        self.send_header("Content-Length", str(announced))
        if canned.get("truncate"):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        try:
            if canned.get("dripMs"):
                for i in range(len(payload)):
                    self.wfile.write(payload[i:i + 1])
                    self.wfile.flush()
                    time.sleep(canned["dripMs"] / 1000.0)
            elif payload:
                self.wfile.write(payload)
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def answer(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    answer({"port": server.server_address[1]})

    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        name = command.get("cmd")
        if name == "reply":
            with lock:
                replies[command["path"]] = command
            answer({"ok": True})
        elif name == "requests":
            with lock:
                answer(list(recorded))
        elif name == "clear":
            with lock:
                recorded.clear()
                replies.clear()
            answer({"ok": True})
        elif name == "quit":
            answer({"ok": True})
            break
        else:
            answer({"error": "unknown command"})
    server.shutdown()


if __name__ == "__main__":
    main()
