"""Answers every HTTP request with status 200 and a JSON body that is cut
short: the headers promise more bytes than come before the connection closes.
Prints {"port": N} once listening; runs until killed."""

import json
import socket
import sys

BODY = b'{"ID": "{truncated-session}", "TCPPortNumber": 1}'


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print(json.dumps({"port": server.getsockname()[1]}), flush=True)
    while True:
        connection, _ = server.accept()
        with connection:
            connection.settimeout(5)
            data = b""
            try:
                while b"\r\n\r\n" not in data:
                    chunk = connection.recv(4096)
                    if not chunk:
                        break
                    data += chunk
            except OSError:
                continue
            head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            head += b"Content-Length: %d\r\nConnection: close\r\n\r\n" % (len(BODY) + 100)
            try:
                connection.sendall(head + BODY)
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
