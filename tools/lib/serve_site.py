#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 only, with the WebAssembly type the browser needs for .wasm.

As a program: serve_site.py FOLDER [PORT] serves until interrupted and prints the address (PORT taken
means any free port). The browser test imports serve() from here.
"""
import functools
import http.server
import sys
import threading


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def serve(folder, port=0):
    """Starts a server of `folder` on 127.0.0.1 in a thread of its own (any free port for 0, or when
    `port` is taken); the server, whose server_address gives the port."""
    handler = functools.partial(_QuietHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    folder = sys.argv[1]
    server = serve(folder, int(sys.argv[2]) if len(sys.argv) > 2 else 0)
    print("The demo's page: http://127.0.0.1:%d/ (Ctrl+C ends the server)" % server.server_address[1], flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()
