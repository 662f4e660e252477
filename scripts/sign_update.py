#!/usr/bin/env python3
"""Writes the signed update manifest of a Debian package made by
scripts/package.sh, as the maker's host serves it to the update screen.

Usage: python3 scripts/sign_update.py --cle-privee CLE.pem --url ADRESSE
                                      --code-version N PAQUET.deb > manifeste.json

CLE.pem is the maker's Ed25519 private key (PKCS#8 PEM, as `openssl genpkey
-algorithm ed25519` writes it), whose public half is listed in the program;
it is kept off this repository, on the signing machine. The signature covers
slug|latest_version|version_code|sha256_binaire, the line the program checks.
"""

import argparse
import base64
import hashlib
import json
import os
import subprocess
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

SLUG = "lexora"
CERTIFIED = "CERTIFIEE_100_POURCENT"


def base64_url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def package_version(package: str) -> str:
    return subprocess.run(["dpkg-deb", "-f", package, "Version"], check=True,
                          capture_output=True, text=True).stdout.strip()


def sha256_of(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def main() -> int:
    parser = argparse.ArgumentParser(description="Manifeste de mise à jour signé d'un paquet Debian.")
    parser.add_argument("--cle-privee", required=True, help="clé privée Ed25519 (PEM)")
    parser.add_argument("--url", required=True, help="adresse de téléchargement du paquet")
    parser.add_argument("--code-version", required=True, type=int, help="numéro de construction")
    parser.add_argument("paquet", help="le paquet .deb")
    arguments = parser.parse_args()

    with open(arguments.cle_privee, "rb") as file:
        key = serialization.load_pem_private_key(file.read(), password=None)
    if not isinstance(key, Ed25519PrivateKey):
        print("La clé privée n'est pas une clé Ed25519.", file=sys.stderr)
        return 1

    version = package_version(arguments.paquet)
    manifest = {
        "ok": True,
        "slug": SLUG,
        "latest_version": version,
        "version_code": arguments.code_version,
        "statut_certification": CERTIFIED,
        "platform": "linux",
        "filename": os.path.basename(arguments.paquet),
        "download_url": arguments.url,
        "size_bytes": os.path.getsize(arguments.paquet),
        "sha256_binaire": sha256_of(arguments.paquet),
    }
    message = "|".join([SLUG, version, str(arguments.code_version), manifest["sha256_binaire"]])
    manifest["signature_ed25519_v2"] = base64_url(key.sign(message.encode("utf-8")))
    json.dump(manifest, sys.stdout, ensure_ascii=False, indent=2)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
