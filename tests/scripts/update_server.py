#!/usr/bin/env python3
"""The maker's update server as the update tests see it, on loopback only.

    update_server.py <folder> <host> [<other host>...]

Makes a certificate for <host>, www.<host> and each other host at start (written to
<folder>/cert.pem, the CA bundle of the test), listens on 127.0.0.1 at a port
the system chooses and prints that port on one line. Each request is answered
from <folder>/routes.json, read again every time: {"<path without query>":
{"status": 200, "file": "<name in folder>", "location": "<address>"}} (every
member optional), whatever the host asked; an unknown path gets 404. Each
request is appended to <folder>/requests.log as one JSON line {path, host,
user_agent, accept}.
"""

import datetime
import json
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def make_certificate(folder: Path, host: str, others: list[str]) -> None:
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, host)])
    now = datetime.datetime.now(datetime.timezone.utc)
    certificate = (
        x509.CertificateBuilder()
        .subject_name(name)
        .issuer_name(name)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(minutes=5))
        .not_valid_after(now + datetime.timedelta(days=1))
        .add_extension(
            x509.SubjectAlternativeName([x509.DNSName(name) for name in [host, "www." + host, *others]]), False
        )
        .add_extension(x509.BasicConstraints(ca=True, path_length=None), True)
        .sign(key, hashes.SHA256())
    )
    (folder / "cert.pem").write_bytes(certificate.public_bytes(serialization.Encoding.PEM))
    (folder / "key.pem").write_bytes(
        key.private_bytes(
            serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()
        )
    )


def main() -> None:
    folder = Path(sys.argv[1])
    make_certificate(folder, sys.argv[2], sys.argv[3:])
    log_lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self) -> None:
            with log_lock, open(folder / "requests.log", "a", encoding="utf-8") as log:
                entry = {
                    "path": self.path,
                    "host": self.headers.get("Host", ""),
                    "user_agent": self.headers.get("User-Agent", ""),
                    "accept": self.headers.get("Accept", ""),
                }
                log.write(json.dumps(entry) + "\n")
            routes_file = folder / "routes.json"
            routes = json.loads(routes_file.read_text(encoding="utf-8")) if routes_file.exists() else {}
            route = routes.get(self.path.split("?", 1)[0])
            if route is None:
                route = {"status": 404}
            body = (folder / route["file"]).read_bytes() if "file" in route else b""
            self.send_response(route.get("status", 200))
            if "location" in route:
                self.send_header("Location", route["location"])
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, format: str, *args: object) -> None:
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(folder / "cert.pem", folder / "key.pem")
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
