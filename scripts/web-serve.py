#!/usr/bin/env python3
"""make web-serve: serves build/web/ with the MIME types the page needs (application/wasm for
streaming compilation, text/javascript for the modules) and gzip for clients that ask.
Localhost only unless --host says otherwise (0.0.0.0 for a phone on the same network)."""
import argparse
import gzip
import http.server
import os
import sys

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.mjs': 'text/javascript',
         '.html': 'text/html; charset=utf-8', '.data': 'application/octet-stream', '.json': 'application/json'}
COMPRESSED = {}  # path -> (mtime, bytes)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        wants_gzip = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not wants_gzip or not os.path.isfile(path):
            return super().do_GET()
        mtime = os.path.getmtime(path)
        cached = COMPRESSED.get(path)
        if not cached or cached[0] != mtime:
            with open(path, 'rb') as f:
                cached = (mtime, gzip.compress(f.read(), compresslevel=6))
            COMPRESSED[path] = cached
        body = cached[1]
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('--dir', default=os.path.join(os.path.dirname(__file__), '..', 'build', 'web'))
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=8765)
    ap.add_argument('--quiet', action='store_true')
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, 'index.html')):
        sys.exit('web-serve: no page in %s (run make web first)' % a.dir)
    os.chdir(a.dir)
    server = http.server.ThreadingHTTPServer((a.host, a.port), Handler)
    server.quiet = a.quiet
    # The test asks for port 0 and reads the port it got from this line.
    print('web-serve: http://%s:%d/ (serving %s)' % (a.host, server.server_address[1], os.path.abspath(a.dir)),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
