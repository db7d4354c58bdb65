#!/usr/bin/env python3
"""A time-stamping server (RFC 3161 over HTTP) for the signing test, on the loopback interface: it
answers each query with OpenSSL's `ts -reply` and the authority in CONFIG, and writes the port it
listens on to PORT_FILE once it listens.

Usage: time_stamping_server.py CONFIG PORT_FILE
"""

import http.server
import os
import subprocess
import sys
import tempfile


def main():
    config, port_file = sys.argv[1:3]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            with tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "query"), "wb") as file:
                    file.write(query)
                subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile",
                                os.path.join(folder, "query"), "-out", os.path.join(folder, "reply")],
                               check=True, capture_output=True)
                with open(os.path.join(folder, "reply"), "rb") as file:
                    reply = file.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *arguments):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file + ".part", "w", encoding="utf-8") as file:
        file.write(f"{server.server_address[1]}\n")
    os.rename(port_file + ".part", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
