#!/usr/bin/env python3
"""Clients for the benchmark's waiting-room rows.

idle HOST PORT COUNT HOLD PROBES
    Opens COUNT connections that send nothing, spread over the source addresses 127.0.0.2 to
    127.0.0.20 (each socket bound before it connects), without waiting for the connects to
    complete, and holds them HOLD seconds. PROBES ("2 10 25 40") are the seconds after the
    last connect was begun at which a fresh client from 127.0.0.1 asks for /index.html; each
    waits until HOLD + 15 s at most. Prints "connected N", then one line per probe:
    "probe T MS" (answered 200 after MS milliseconds) or "probe T none MS" (no answer).
burst HOST PORT COUNT HOLD
    Opens COUNT connections, sends each the first line of a head (no blank line after it), holds
    them HOLD seconds and closes them. Prints "ready N" and "closed".
flood HOST PORT ADDRESSES EACH SECONDS EVERY
    From each of ADDRESSES source addresses (127.0.0.21 on) holds EACH connections that send
    nothing, each opened again as soon as the server closes or refuses it, for SECONDS; every
    EVERY seconds a fresh client from 127.0.0.1 asks for /index.html (waiting 15 s at most).
    Prints one "probe T MS" or "probe T none MS" line per probe and "reopened N".
"""
import resource
import selectors
import socket
import sys
import threading
import time

SOURCES = ["127.0.0.%d" % i for i in range(2, 21)]


def raise_open_files():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def probe(host, port, at, start, deadline, results):
    time.sleep(max(0.0, start + at - time.monotonic()))
    began = time.monotonic()
    answer = b""
    try:
        s = socket.create_connection((host, port), timeout=max(0.1, deadline - began))
        s.settimeout(max(0.1, deadline - time.monotonic()))
        s.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
        s.close()
    except OSError:
        pass
    took = (time.monotonic() - began) * 1000
    ok = answer.startswith(b"HTTP/1.") and answer.split(b" ", 2)[1:2] == [b"200"]
    results[at] = (ok, took)


def idle(host, port, count, hold, probes):
    raise_open_files()
    selector = selectors.DefaultSelector()
    sockets = []
    for i in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((SOURCES[i % len(SOURCES)], 0))
        s.setblocking(False)
        s.connect_ex((host, port))
        sockets.append(s)
        selector.register(s, selectors.EVENT_WRITE)
    start = time.monotonic()
    deadline = start + hold + 15
    results = {}
    threads = [threading.Thread(target=probe, args=(host, port, at, start, deadline, results))
               for at in probes]
    for t in threads:
        t.start()
    connected = 0
    pending = len(sockets)
    while pending and time.monotonic() < start + hold:
        for key, _ in selector.select(timeout=0.5):
            selector.unregister(key.fileobj)
            pending -= 1
            if key.fileobj.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                connected += 1
    print("connected %d" % connected, flush=True)
    time.sleep(max(0.0, start + hold - time.monotonic()))
    for s in sockets:
        s.close()
    for t in threads:
        t.join()
    for at in probes:
        ok, took = results.get(at, (False, 0.0))
        print("probe %g %s%.1f" % (at, "" if ok else "none ", took), flush=True)


def burst(host, port, count, hold):
    raise_open_files()
    sockets = []
    for _ in range(count):
        s = socket.create_connection((host, port), timeout=5)
        s.sendall(b"GET /index.html HTTP/1.0\r\n")
        sockets.append(s)
    print("ready %d" % len(sockets), flush=True)
    time.sleep(hold)
    for s in sockets:
        s.close()
    print("closed", flush=True)


def flood(host, port, addresses, each, seconds, every):
    raise_open_files()
    selector = selectors.DefaultSelector()
    reopened = 0

    def open_from(source):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((source, 0))
        s.setblocking(False)
        s.connect_ex((host, port))
        selector.register(s, selectors.EVENT_READ, source)

    for a in range(addresses):
        for _ in range(each):
            open_from("127.0.0.%d" % (21 + a))
    start = time.monotonic()
    results = {}
    probes = [every * (i + 1) for i in range(int(seconds / every) - 1)]
    threads = [threading.Thread(target=probe,
                                args=(host, port, at, start, start + at + 15, results))
               for at in probes]
    for t in threads:
        t.start()
    while time.monotonic() < start + seconds:
        for key, _ in selector.select(timeout=0.5):
            s = key.fileobj
            try:
                if s.recv(4096):
                    continue
            except BlockingIOError:
                continue
            except OSError:
                pass
            selector.unregister(s)
            s.close()
            open_from(key.data)
            reopened += 1
    for key in list(selector.get_map().values()):
        key.fileobj.close()
    for t in threads:
        t.join()
    for at in probes:
        ok, took = results.get(at, (False, 0.0))
        print("probe %g %s%.1f" % (at, "" if ok else "none ", took), flush=True)
    print("reopened %d" % reopened, flush=True)


def main():
    if len(sys.argv) >= 6 and sys.argv[1] == "idle":
        idle(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]),
             [float(t) for t in sys.argv[6].split()] if len(sys.argv) > 6 else [2, 10, 25, 40])
        return 0
    if len(sys.argv) == 8 and sys.argv[1] == "flood":
        flood(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]),
              float(sys.argv[6]), float(sys.argv[7]))
        return 0
    if len(sys.argv) == 6 and sys.argv[1] == "burst":
        burst(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
