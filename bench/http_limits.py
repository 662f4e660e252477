#!/usr/bin/env python3
"""Floods a running `lexora --serve` the way a hostile local process would and
prints what a normal client still gets. Not a test: figures only.

Usage: python3 bench/http_limits.py path/to/lexora [flood seconds, default 20]

1. Slow heads: the server runs under `ulimit -n 1024`; 1 100 connections each
   send one byte of a head per second, and reconnect as soon as they are
   closed. Once a second a normal `GET /` is timed: the figure is the slowest
   of them.
2. Big bodies: four connections at once each announce and send a 255 MiB body
   (without the launch token, then with it); the peak resident size of the
   server (VmHWM) is read from /proc before and after.
3. Slow bodies at the local-network door: the owner is created and sharing
   started through the host API; from 4 loopback addresses, 16 connections
   each send a sign-in head announcing 1 000 bytes, then one byte of the body
   per second, and reconnect as soon as they are closed. Once a second a
   device at a fifth address times `GET /api/wifi/info`.
"""
import json
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FLOOD = 1100
BIG = 255 * 1024 * 1024
SLOW_PEERS = [f"127.0.0.{n}" for n in range(2, 6)]
SLOW_PER_PEER = 16
HONEST_PEER = "127.0.0.9"


def start_server(binary, data_dir):
    def limit_descriptors():
        resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))

    env = dict(os.environ, LEXORA_DATA_DIR=data_dir, LEXORA_DOCUMENTS_DIR=os.path.join(data_dir, "Documents"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    process = subprocess.Popen([binary, "--serve"], stdout=subprocess.PIPE, env=env,
                               preexec_fn=limit_descriptors, text=True)
    address = process.stdout.readline().strip()
    found = re.match(r"http://127\.0\.0\.1:(\d+)/#jeton=([0-9a-f]+)", address)
    if not found:
        process.kill()
        sys.exit("adresse illisible : " + address)
    return process, int(found.group(1)), found.group(2)


def memory(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) // 1024  # MiB
    return 0


def timed_get(port, path="/", source=None):
    started = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=30,
                                      source_address=(source, 0) if source else None) as connection:
            connection.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
            reply = b""
            while chunk := connection.recv(65536):
                reply += chunk
        ok = reply.startswith(b"HTTP/1.1 200")
    except OSError:
        ok = False
    return time.monotonic() - started, ok


def hold_connections(keys, open_one, feed, probe, seconds):
    """Keeps one connection a key (opened by `open_one(key)` as [socket, state])
    fed once a second by `feed`, reopens those the server closes, and times
    `probe()` once a second. Returns the timings and the reconnection count."""
    sockets = {key: open_one(key) for key in keys}
    reconnects = 0
    timings = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        tick = time.monotonic()
        for key, state in list(sockets.items()):
            try:
                feed(state)
            except (BlockingIOError, InterruptedError):
                pass
            except OSError:
                state[0].close()
                reconnects += 1
                sockets[key] = open_one(key)
        timings.append(probe())
        time.sleep(max(0.0, 1.0 - (time.monotonic() - tick)))
    for connection, _ in sockets.values():
        connection.close()
    return timings, reconnects


def figures(timings):
    """The median and slowest of timed requests, and how many failed."""
    times = [t for t, _ in timings]
    failures = sum(1 for _, ok in timings if not ok)
    return (f"médiane {statistics.median(times) * 1000:.1f} ms, pire {max(times) * 1000:.1f} ms, "
            f"échecs {failures}/{len(timings)}")


def slow_heads(port, seconds):
    head = f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Lent: {'a' * 4000}\r\n\r\n".encode()

    def open_one(_):
        connection = socket.socket()
        connection.setblocking(False)
        connection.connect_ex(("127.0.0.1", port))
        return [connection, 0]

    def feed(state):
        connection, sent = state
        connection.send(head[sent:sent + 1])
        state[1] = (sent + 1) % len(head)

    return hold_connections(range(FLOOD), open_one, feed, lambda: timed_get(port), seconds)


def big_bodies(port, pid, token):
    chunk = b"x" * (1024 * 1024)
    answers = []

    def send_one():
        head = (f"POST /api/hote/lire_contexte HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                + (f"X-Lexora-Jeton: {token}\r\n" if token else "")
                + f"Content-Type: application/json\r\nContent-Length: {BIG}\r\n\r\n").encode()
        sent = 0
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=30) as connection:
                connection.sendall(head)
                try:
                    while sent < BIG:
                        connection.sendall(chunk)
                        sent += len(chunk)
                except OSError:
                    pass
                reply = connection.recv(200)
        except OSError as error:
            reply = str(error).encode()
        answers.append((reply.split(b"\r\n")[0].decode(errors="replace"), sent // (1024 * 1024)))

    threads = [threading.Thread(target=send_one) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return answers


def host_call(port, token, command, arguments, session=""):
    body = json.dumps(arguments).encode()
    head = (f"POST /api/hote/{command} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Lexora-Jeton: {token}\r\n"
            + (f"X-Lexora-Session: {session}\r\n" if session else "")
            + f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n").encode()
    with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
        connection.sendall(head + body)
        reply = b""
        while chunk := connection.recv(65536):
            reply += chunk
    return json.loads(reply.split(b"\r\n\r\n", 1)[1])["resultat"]


def start_sharing(port, token):
    owner = host_call(port, token, "creer_proprietaire",
                      {"identifiant": "Maître", "pin": "123456", "structure": {"nomOrganisme": "Banc"}})
    status = host_call(port, token, "demarrer_serveur_wifi", {}, owner["session"])
    return json.loads(status)["port"]


def slow_bodies(lan_port, seconds):
    head = (f"POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1:{lan_port}\r\n"
            "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n").encode()

    def open_one(key):
        connection = socket.socket()
        connection.setblocking(False)
        connection.bind((key[0], 0))
        connection.connect_ex(("127.0.0.1", lan_port))
        return [connection, False]

    def feed(state):
        connection, head_sent = state
        if head_sent:
            try:
                # A closed connection reads as the end of the stream.
                closed = connection.recv(4096, socket.MSG_PEEK) == b""
            except (BlockingIOError, InterruptedError):
                closed = False
            if closed:
                raise ConnectionResetError
        connection.send(b"x" if head_sent else head)
        state[1] = True

    keys = [(peer, index) for peer in SLOW_PEERS for index in range(SLOW_PER_PEER)]
    return hold_connections(keys, open_one, feed, lambda: timed_get(lan_port, "/api/wifi/info", HONEST_PEER),
                            seconds)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))

    with tempfile.TemporaryDirectory() as data_dir:
        process, port, token = start_server(binary, data_dir)
        try:
            print(f"serveur {process.pid} sur le port {port}, ulimit -n 1024")
            quiet, _ = timed_get(port)
            print(f"GET / au calme : {quiet * 1000:.1f} ms")

            timings, reconnects = slow_heads(port, seconds)
            print(f"{FLOOD} têtes lentes pendant {seconds} s ({reconnects} reconnexions après fermeture) : "
                  f"GET / {figures(timings)}")
            print(f"descripteurs ouverts par le serveur après le flot : {len(os.listdir(f'/proc/{process.pid}/fd'))}")

            before = memory(process.pid, "VmHWM")
            for label, presented in (("sans jeton", None), ("avec jeton", token)):
                answers = big_bodies(port, process.pid, presented)
                print(f"4 corps de 255 Mio {label} : réponses {sorted(set(a for a, _ in answers))}, "
                      f"Mio envoyés avant la fermeture {[s for _, s in answers]}")
            print(f"pic de mémoire résidente (VmHWM) : {before} Mio avant, {memory(process.pid, 'VmHWM')} Mio après")

            lan_port = start_sharing(port, token)
            quiet, _ = timed_get(lan_port, "/api/wifi/info", HONEST_PEER)
            print(f"porte du réseau local sur le port {lan_port} : GET /api/wifi/info au calme {quiet * 1000:.1f} ms")
            timings, reconnects = slow_bodies(lan_port, seconds)
            print(f"{len(SLOW_PEERS)} adresses × {SLOW_PER_PEER} corps lents pendant {seconds} s "
                  f"({reconnects} reconnexions après fermeture) : GET /api/wifi/info {figures(timings)}")
        finally:
            process.terminate()
            process.wait(timeout=10)


if __name__ == "__main__":
    main()
