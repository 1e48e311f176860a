"""Serves a folder on 127.0.0.1 at a free port, as http.server does, with the
headers that isolate its pages from other origins: such a page's
performance.now() counts in microseconds instead of tenths of a millisecond.

    python3 -u isolated_server.py FOLDER   # prints "Serving HTTP on ... port N ..."
"""
import functools
import http.server
import sys


class IsolatingHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: isolated_server.py FOLDER")
    http.server.test(HandlerClass=functools.partial(IsolatingHandler, directory=sys.argv[1]),
                     bind="127.0.0.1", port=0)
