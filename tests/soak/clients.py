#!/usr/bin/env python3
"""The soak's clients against a running server; each command prints "ok: ..." or "FAIL: ..."
lines and exits with the number of failed checks.

  clients.py hangups PORT PATH COUNT ROUNDS
      COUNT clients at once per round ask for PATH and hang up at once; every second one
      resets the connection (SO_LINGER 0) instead of closing it.
  clients.py flood PORT PATH IDLE_ADDRESS COUNT SECONDS PROBE_ADDRESS
      COUNT connections from IDLE_ADDRESS that never send a byte, each reopened as soon as the
      server closes it, while PROBE_ADDRESS downloads PATH again and again: every download must
      be served, and within one second.
  clients.py fetch PORT PATH [ADDRESS]
      One download; fails unless it is complete within five seconds.
"""
import selectors
import socket
import struct
import sys
import threading
import time

HOST = "127.0.0.1"
FAIR_SECONDS = 1.0  # how long another address may wait for its download during a flood
LIMIT_SECONDS = 5.0  # any single client operation


def report(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    return 0 if ok else 1


def request(path):
    return ("GET %s HTTP/1.0\r\n\r\n" % path).encode()


def fetch(port, path, source="127.0.0.1", limit=LIMIT_SECONDS):
    """Downloads path; answers (seconds taken, None) or (seconds, reason it failed)."""
    start = time.monotonic()
    try:
        with socket.socket() as s:
            s.settimeout(limit)
            s.bind((source, 0))
            s.connect((HOST, port))
            s.sendall(request(path))
            data = bytearray()
            while time.monotonic() - start < limit:
                chunk = s.recv(1 << 16)
                if not chunk:
                    break
                data += chunk
            else:
                return time.monotonic() - start, "not complete within %.0f s" % limit
    except OSError as e:
        return time.monotonic() - start, "%s" % e
    seconds = time.monotonic() - start
    head, _, body = bytes(data).partition(b"\r\n\r\n")
    if not head.startswith(b"HTTP/1.0 200"):
        return seconds, "answer began %r" % head[:40]
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:") and int(line.split(b":")[1]) != len(body):
            return seconds, "%d of %s bytes" % (len(body), line.split(b":")[1].strip().decode())
    return seconds, None


def hangups(port, path, count, rounds):
    errors = []

    def client(reset):
        try:
            with socket.socket() as s:
                s.settimeout(LIMIT_SECONDS)
                s.connect((HOST, port))
                s.sendall(request(path))
                if reset:
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError as e:
            errors.append(str(e))

    for _ in range(rounds):
        threads = [threading.Thread(target=client, args=(i % 2 == 1,)) for i in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    failed = report(not errors, "%d x %d clients asked for %s and hung up at once (half with RST)%s"
                    % (rounds, count, path, "" if not errors else ": " + errors[0]))
    seconds, reason = fetch(port, path)
    failed += report(reason is None, "a download after the hang-ups is served (%.2f s)%s"
                     % (seconds, "" if reason is None else ": " + reason))
    return failed


def flood(port, path, idle_address, count, seconds, probe_address):
    selector = selectors.DefaultSelector()
    opened = [0]
    connect_errors = [0]

    def open_one():
        s = socket.socket()
        s.setblocking(False)
        try:
            s.bind((idle_address, 0))
            s.connect_ex((HOST, port))
        except OSError:
            connect_errors[0] += 1
            s.close()
            return False
        selector.register(s, selectors.EVENT_READ)
        opened[0] += 1
        return True

    for _ in range(count):
        open_one()
    stop = threading.Event()
    probes = []

    def probe():
        time.sleep(0.5)  # the idle connections have reached the server by then
        while not stop.is_set():
            probes.append(fetch(port, path, probe_address))
            stop.wait(0.1)

    prober = threading.Thread(target=probe)
    prober.start()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for key, _ in selector.select(timeout=0.1):
            s = key.fileobj
            try:
                if s.recv(4096):
                    continue  # an answer to nothing; wait for the close
            except BlockingIOError:
                continue
            except OSError:
                pass
            selector.unregister(s)
            s.close()
            if not open_one():
                time.sleep(0.01)  # out of local ports or refused: do not spin
    stop.set()
    prober.join(timeout=2 * LIMIT_SECONDS)
    for key in list(selector.get_map().values()):
        key.fileobj.close()

    served = [t for t, reason in probes if reason is None]
    failures = [reason for _, reason in probes if reason is not None]
    slowest = max((t for t, _ in probes), default=0.0)
    failed = report(len(probes) > 0 and not failures,
                    "%s downloads %s during %d idle connections from %s: %d of %d served%s"
                    % (probe_address, path, count, idle_address, len(served), len(probes),
                       "" if not failures else " (" + failures[0] + ")"))
    failed += report(len(probes) > 0 and not failures and slowest <= FAIR_SECONDS,
                     "%s is served within %.0f s during the flood (slowest %.2f s)"
                     % (probe_address, FAIR_SECONDS, slowest))
    print("   idle connections opened: %d, unopenable: %d" % (opened[0], connect_errors[0]),
          flush=True)
    return failed


def main(argv):
    try:
        if argv[1] == "hangups":
            return hangups(int(argv[2]), argv[3], int(argv[4]), int(argv[5]))
        if argv[1] == "flood":
            return flood(int(argv[2]), argv[3], argv[4], int(argv[5]), float(argv[6]), argv[7])
        if argv[1] == "fetch":
            seconds, reason = fetch(int(argv[2]), argv[3], argv[4] if len(argv) > 4 else HOST)
            return report(reason is None, "%s is served (%.2f s)%s"
                          % (argv[3], seconds, "" if reason is None else ": " + reason))
    except (IndexError, ValueError):
        pass
    sys.stderr.write(__doc__)
    return 100


if __name__ == "__main__":
    sys.exit(min(main(sys.argv), 100))
