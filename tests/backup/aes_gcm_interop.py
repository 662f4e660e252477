#!/usr/bin/env python3
"""Backup files read and written with Python's cryptography package, an
implementation independent of the application's.

  decrypt FILE PASSPHRASE               prints the payload's plaintext
  encrypt PAYLOAD PASSPHRASE ITERATIONS prints an envelope of that payload

decrypt also checks the file's layout: members in order, two-space
indentation, one decimal byte per line.
"""
import json
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

MEMBERS = ["version", "algorithme", "kdf", "iterations", "sel", "iv", "donnees"]


def key(passphrase, salt, iterations):
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=iterations)
    return kdf.derive(passphrase.encode("utf-8"))


def decrypt(path, passphrase):
    with open(path, "rb") as file:
        text = file.read().decode("utf-8")
    envelope = json.loads(text)
    if list(envelope) != MEMBERS:
        sys.exit("members: %s" % list(envelope))
    if json.dumps(envelope, indent=2, ensure_ascii=False) != text:
        sys.exit("layout differs from two-space indentation")
    if (envelope["version"], envelope["algorithme"], envelope["kdf"]) != (1, "AES-256-GCM", "PBKDF2-SHA-256"):
        sys.exit("header: %s" % envelope)
    if len(envelope["sel"]) != 16 or len(envelope["iv"]) != 12:
        sys.exit("salt or IV length")
    salt, iv, sealed = (bytes(envelope[name]) for name in ("sel", "iv", "donnees"))
    plaintext = AESGCM(key(passphrase, salt, envelope["iterations"])).decrypt(iv, sealed, None)
    sys.stdout.buffer.write(plaintext)


def encrypt(path, passphrase, iterations):
    with open(path, "rb") as file:
        plaintext = file.read()
    salt, iv = os.urandom(16), os.urandom(12)
    sealed = AESGCM(key(passphrase, salt, iterations)).encrypt(iv, plaintext, None)
    envelope = {"version": 1, "algorithme": "AES-256-GCM", "kdf": "PBKDF2-SHA-256",
                "iterations": iterations, "sel": list(salt), "iv": list(iv), "donnees": list(sealed)}
    sys.stdout.write(json.dumps(envelope, indent=2))


if __name__ == "__main__":
    if sys.argv[1:2] == ["decrypt"] and len(sys.argv) == 4:
        decrypt(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ["encrypt"] and len(sys.argv) == 5:
        encrypt(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit(__doc__)
