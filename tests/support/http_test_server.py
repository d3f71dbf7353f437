#!/usr/bin/env python3
"""HTTP test server for the web-request tests: serves on 127.0.0.1 at a port the system picks and prints
"PORT <n>" on its first line once it listens.

Routes (every reply closes its connection):
  /echo...                 200, JSON of the request: {"method", "requestLine", "headers": [[name, value]...],
                           "bodyHex"}
  /status/<code>           that status with a short text body
  /paced?pieces=N&size=S&delay=MS   N pieces of S bytes (byte i of the body is i % 251), MS ms apart, with
                           Content-Length; /paced?...&nolength=1 the same without it
  /bytes?count=N           N bytes of the same pattern at once
  /headers                 repeated and ordered header fields (see below)
  /stall                   reads the request, then answers nothing until the client goes
  /hold/<seconds>          reads the request (with --files, appends its record as one line to "held.log" there),
                           then holds it open until the client goes or the seconds pass, then 200 "held"
                           (with --min-hold S, at least S seconds: a real-time run's hold outlasts a slow machine)
  /watch?name=N            like /stall; when the client goes, writes the file N (text "closed") into --files
  /redirect?chain=302,301&to=PATH   the first code of the chain to the rest of it, then to PATH
  /redirect-to?url=URL     302 to any URL
  /loop                    302 to itself
  /cache?name=N&cc=V&etag=E&lastmod=D&expires=D&vary=H   200 with the body "N #k" (k: the requests of N so far,
                           this one included) and the cache fields given (Cache-Control, ETag, Last-Modified,
                           Expires, Vary); 304 without a body when If-None-Match is E or If-Modified-Since is D
  /cache-count?name=N      JSON {"count": requests of N, "conditional": those with If-None-Match or
                           If-Modified-Since, "lastHeaders": [[name, value]...] of the last one}
  /auth?user=U&password=P  401 with a Basic challenge until the request carries U and P, then /echo
  /auth-never              401 with a Basic challenge whatever the request carries
  /files/<name>            the file of that name from --files
  /HWStats.cgi             /echo; with --files, also appends the echo record as one line to "HWStats.log" there
  /record...               200 "recorded"; with --files, also appends the request's record (request line, headers,
                           body in hex) as one line to "record.log" there
  /pieces/<name>?size=S&cut=N&hold=1   that file in pieces of S bytes with its whole length as Content-Length;
                           with cut, only its first N bytes, then closed (with hold, kept open until the client goes)
  /typed/<name>            the same with the Content-Type its extension names (application/json, image/png...)
  /bad/long-header         a 1 MB header line      /bad/status      a garbage status line
  /bad/truncated           Content-Length 1000, 10 bytes, closed   /bad/chunk   a chunk size that is no number
  /bad/huge-length         Content-Length of 2^62 bytes, 10 of them sent, closed
With --social FOLDER, any other path is the social network's: the request's method, path, query pairs and form
pairs (in order) go as one JSON line to "social.log" in --files, and the answer is a file of FOLDER: /auth/token
token_app.txt for grant_type=client_credentials and token_exchange.txt otherwise (text), /me and /me/summary
me.json, /me/circle circle.json, /me/grants grants.json (JSON), /me/scores score.txt (text), a path ending in
/avatar avatar.png (or 404 when its first segment is "missing"), every other path posted.json.
With --cert and --key it serves https.
"""

import argparse
import base64
import http.server
import json
import mimetypes
import os
import socket
import ssl
import sys
import time
import urllib.parse


CYCLE = bytes(range(251))


def pattern(count, start=0):
    """count bytes of the body whose byte i is i % 251, from byte start on."""
    offset = start % 251
    repeats = (offset + count) // 251 + 1
    return (CYCLE * repeats)[offset:offset + count]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files_folder = None
    min_hold_seconds = 0.0
    social_folder = None
    cache_requests = {}

    def log_message(self, format, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def reply(self, status, payload, headers=(), content_type="application/octet-stream", length=True):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(payload)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(payload)
        self.wfile.flush()
        self.close_connection = True

    def echo(self, body):
        record = {
            "method": self.command,
            "requestLine": self.requestline,
            "headers": [[name, value] for name, value in self.headers.items()],
            "bodyHex": body.hex(),
        }
        self.reply(200, json.dumps(record).encode(), content_type="application/json")

    def wait_until_client_goes(self):
        """Reads and drops what the client sends until it closes the connection (at most 30 s of silence)."""
        self.connection.settimeout(30)
        try:
            while self.connection.recv(1024):
                pass
        except OSError:
            pass

    def hold_open(self, seconds):
        """Keeps the request open until the client goes (true) or the seconds pass (false)."""
        deadline = time.monotonic() + seconds
        try:
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.connection.settimeout(left)
                if not self.connection.recv(1024):
                    return True
        except socket.timeout:
            return False
        except OSError:
            return True

    def record_line(self, body):
        return json.dumps({"method": self.command, "requestLine": self.requestline,
                           "headers": [[name, value] for name, value in self.headers.items()],
                           "bodyHex": body.hex()}) + "\n"

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        body = self.body()
        if path.startswith("/echo"):
            return self.echo(body)
        if path == "/HWStats.cgi":
            if Handler.files_folder:
                with open(os.path.join(Handler.files_folder, "HWStats.log"), "a") as log:
                    log.write(self.record_line(body))
            return self.echo(body)
        if path.startswith("/record") and (len(path) == 7 or path[7] in "/?"):
            if Handler.files_folder:
                with open(os.path.join(Handler.files_folder, "record.log"), "a") as log:
                    log.write(self.record_line(body))
            return self.reply(200, b"recorded", content_type="text/plain")
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            return self.reply(code, b"status body")
        if path == "/paced":
            pieces, size, delay = int(query["pieces"]), int(query["size"]), int(query["delay"])
            self.send_response(200)
            if "nolength" not in query:
                self.send_header("Content-Length", str(pieces * size))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            for piece in range(pieces):
                time.sleep(delay / 1000.0)
                self.wfile.write(pattern(size, piece * size))
                self.wfile.flush()
            self.close_connection = True
            return
        if path == "/bytes":
            return self.reply(200, pattern(int(query["count"])))
        if path == "/headers":
            self.send_response(200)
            self.send_header("X-Second", "b")
            self.send_header("X-First", "a")
            self.send_header("X-Second", "c")
            self.send_header("Content-Length", "2")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"ok")
            self.close_connection = True
            return
        if path.startswith("/hold/"):
            if Handler.files_folder:
                with open(os.path.join(Handler.files_folder, "held.log"), "a") as log:
                    log.write(self.record_line(body))
            seconds = max(float(path[len("/hold/"):]), Handler.min_hold_seconds)
            if self.hold_open(min(seconds, 120.0)):
                self.close_connection = True
                return
            self.connection.settimeout(None)
            return self.reply(200, b"held", content_type="text/plain")
        if path == "/stall":
            self.wait_until_client_goes()
            self.close_connection = True
            return
        if path == "/watch" and Handler.files_folder:
            self.wait_until_client_goes()
            name = os.path.basename(query.get("name", "watched"))
            with open(os.path.join(Handler.files_folder, name), "w") as mark:
                mark.write("closed")
            self.close_connection = True
            return
        if path == "/redirect":
            chain = [c for c in query.get("chain", "").split(",") if c]
            target = query.get("to", "/echo")
            if not chain:
                return self.reply(302, b"", [("Location", target)])
            rest = ",".join(chain[1:])
            location = "/redirect?" + urllib.parse.urlencode({"chain": rest, "to": target})
            return self.reply(int(chain[0]), b"moved", [("Location", location), ("X-Hop", chain[0])])
        if path == "/set-cookie":
            # Each "c" of the query is one Set-Cookie line; with "to" the answer is a redirect there.
            lines = [("Set-Cookie", c) for c in urllib.parse.parse_qs(url.query).get("c", [])]
            if "to" in query:
                return self.reply(302, b"", lines + [("Location", query["to"])])
            return self.reply(200, b"set", lines)
        if path == "/cache":
            name = query.get("name", "")
            record = Handler.cache_requests.setdefault(name, {"count": 0, "conditional": 0, "lastHeaders": []})
            record["count"] += 1
            record["lastHeaders"] = [[n, v] for n, v in self.headers.items()]
            etag, lastmod = query.get("etag"), query.get("lastmod")
            match = self.headers.get("If-None-Match"), self.headers.get("If-Modified-Since")
            if match[0] is not None or match[1] is not None:
                record["conditional"] += 1
            fields = [(field, query[key]) for field, key in (("Cache-Control", "cc"), ("ETag", "etag"),
                      ("Last-Modified", "lastmod"), ("Expires", "expires"), ("Vary", "vary")) if key in query]
            if (etag is not None and match[0] == etag) or (lastmod is not None and match[1] == lastmod):
                self.send_response(304)
                for field, value in fields:
                    self.send_header(field, value)
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                return
            return self.reply(200, ("%s #%d" % (name, record["count"])).encode(), fields, content_type="text/html")
        if path == "/cache-count":
            empty = {"count": 0, "conditional": 0, "lastHeaders": []}
            record = Handler.cache_requests.get(query.get("name", ""), empty)
            return self.reply(200, json.dumps(record).encode(), content_type="application/json")
        if path == "/loop":
            return self.reply(302, b"", [("Location", "/loop")])
        if path == "/redirect-to":
            return self.reply(302, b"", [("Location", query["url"])])
        if path == "/auth" or path == "/auth-never":
            expected = "Basic " + base64.b64encode(
                (query.get("user", "") + ":" + query.get("password", "")).encode()).decode()
            if path == "/auth" and self.headers.get("Authorization") == expected:
                return self.echo(body)
            return self.reply(401, b"denied", [("WWW-Authenticate", 'Basic realm="tests"')])
        if path.startswith("/typed/") and Handler.files_folder:
            name = os.path.basename(urllib.parse.unquote(path[len("/typed/"):]))
            kind = mimetypes.guess_type(name)[0] or "application/octet-stream"
            try:
                with open(os.path.join(Handler.files_folder, name), "rb") as source:
                    return self.reply(200, source.read(), content_type=kind)
            except OSError:
                return self.reply(404, b"no such file")
        if path.startswith("/files/") and Handler.files_folder:
            name = os.path.basename(urllib.parse.unquote(path[len("/files/"):]))
            try:
                with open(os.path.join(Handler.files_folder, name), "rb") as source:
                    return self.reply(200, source.read())
            except OSError:
                return self.reply(404, b"no such file")
        if path.startswith("/pieces/") and Handler.files_folder:
            name = os.path.basename(urllib.parse.unquote(path[len("/pieces/"):]))
            try:
                with open(os.path.join(Handler.files_folder, name), "rb") as source:
                    data = source.read()
            except OSError:
                return self.reply(404, b"no such file")
            size = max(1, int(query.get("size", "7")))
            sent = min(len(data), int(query.get("cut", str(len(data)))))
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            for at in range(0, sent, size):
                self.wfile.write(data[at:min(at + size, sent)])
                self.wfile.flush()
            if "hold" in query:
                self.wait_until_client_goes()
            self.close_connection = True
            return
        if path == "/bad/long-header":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Long: " + b"a" * (1 << 20) + b"\r\nContent-Length: 2\r\n\r\nok")
            self.close_connection = True
            return
        if path == "/bad/status":
            self.wfile.write(b"garbage that is no status line\r\n\r\nbody")
            self.close_connection = True
            return
        if path == "/bad/truncated":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789")
            self.close_connection = True
            return
        if path == "/bad/huge-length":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 4611686018427387904\r\nConnection: close\r\n\r\n0123456789")
            self.close_connection = True
            return
        if path == "/bad/chunk":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                             b"4\r\nabcd\r\nzz\r\nefgh\r\n0\r\n\r\n")
            self.close_connection = True
            return
        if Handler.social_folder:
            return self.social(url, body)
        return self.reply(404, b"no route")

    def social(self, url, body):
        path = urllib.parse.unquote(url.path)
        query = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
        form = urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True)
        if Handler.files_folder:
            record = {"method": self.command, "path": url.path, "query": query, "form": form}
            with open(os.path.join(Handler.files_folder, "social.log"), "a") as log:
                log.write(json.dumps(record) + "\n")
        pairs = dict(query + form)
        if url.path == "/auth/token":
            name = "token_app.txt" if pairs.get("grant_type") == "client_credentials" else "token_exchange.txt"
        elif url.path in ("/me", "/me/summary"):
            name = "me.json"
        elif url.path == "/me/circle":
            name = "circle.json"
        elif url.path == "/me/grants":
            name = "grants.json"
        elif url.path == "/me/scores":
            name = "score.txt"
        elif url.path.endswith("/avatar"):
            if url.path.startswith("/missing"):
                return self.reply(404, b"no such image", content_type="text/plain")
            name = "avatar.png"
        else:
            name = "posted.json"
        kinds = {".txt": "text/plain", ".json": "application/json", ".png": "image/png"}
        with open(os.path.join(Handler.social_folder, name), "rb") as answer:
            return self.reply(200, answer.read(), content_type=kinds[os.path.splitext(name)[1]])

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # Clients that go away mid-reply (aborts, refused certificates) are what the tests do on purpose.
    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files")
    parser.add_argument("--min-hold", type=float, default=0.0)
    parser.add_argument("--social")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    Handler.files_folder = args.files
    Handler.min_hold_seconds = args.min_hold
    Handler.social_folder = args.social
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        # The handshake happens in the request thread, so a client that fails it stalls no other.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
