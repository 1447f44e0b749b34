#!/usr/bin/env python3
# http_test_server.py: a local HTTP (or, with --cert and --key, HTTPS) server for the tests of
# the internet stand-in. It binds 127.0.0.1 on a free port, prints "PORT <n>" and serves until
# its standard input closes (the test process ended) or it is killed.
#
# Paths: /hello, /status/<code>, /echo (method, content type, length, then the body),
# /headers (the request's headers), /bytes/<n> (n bytes with their length announced),
# /chunked/<n> (n bytes, length not announced), /stall (headers and 10 of 100 bytes, then
# silence), /truncated (10 of 100 announced bytes, then the connection closes), /path...
# (the request target as received), /stallheaders (silence), /setcookie, /cookie (the Cookie header received),
# /redirect?to=<path>, /gzip (a gzip body with Content-Encoding " GZip "), /arrived?path=<path>
# (how many requests of that path have arrived, counted as they come, before any stall). A
# request in absolute form (as a proxy receives it) is answered "proxied <url>".
import gzip
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit


def pattern(n):
    return (bytes(range(251)) * (n // 251 + 1))[:n]


ARRIVED = {}
ARRIVED_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def route(self):
        if self.path.startswith("http://") or self.path.startswith("https://"):
            return self.reply(200, ("proxied " + self.path).encode())
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        path = url.path
        with ARRIVED_LOCK:
            ARRIVED[path] = ARRIVED.get(path, 0) + 1
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if path == "/hello":
            self.reply(200, b"hello world", [("X-Test", "yes")])
        elif path == "/arrived":
            with ARRIVED_LOCK:
                count = ARRIVED.get(query.get("path", [""])[0], 0)
            self.reply(200, str(count).encode())
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.reply(code, ("status %d" % code).encode())
        elif path == "/echo":
            head = "%s %s %d\n" % (self.command, self.headers.get("Content-Type", ""), len(body))
            self.reply(200, head.encode() + body)
        elif path == "/headers":
            self.reply(200, "".join("%s: %s\n" % kv for kv in self.headers.items()).encode())
        elif path.startswith("/bytes/"):
            self.reply(200, pattern(int(path[len("/bytes/"):])))
        elif path.startswith("/chunked/"):
            data = pattern(int(path[len("/chunked/"):]))
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 65536):
                piece = data[i:i + 65536]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(120)
        elif path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif path.startswith("/path"):
            self.reply(200, self.path.encode())
        elif path == "/stallheaders":
            time.sleep(120)
        elif path == "/setcookie":
            self.reply(200, b"set", [("Set-Cookie", "sid=abc123; Path=/")])
        elif path == "/cookie":
            self.reply(200, (self.headers.get("Cookie") or "").encode())
        elif path == "/redirect":
            self.reply(302, b"", [("Location", query["to"][0])])
        elif path == "/gzip":
            self.reply(200, gzip.compress(b"compressed text"), [("Content-Encoding", " GZip ")])
        else:
            self.reply(404, b"not found")

    do_GET = do_POST = do_HEAD = do_PUT = route


def main():
    args = sys.argv[1:]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if "--cert" in args:
        import ssl

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[args.index("--cert") + 1], args[args.index("--key") + 1])
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def watch_stdin():
        while sys.stdin.buffer.read(4096):
            pass
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
