#!/usr/bin/env python3
"""Swaps NAME and LINK in a tight loop (renameat2 RENAME_EXCHANGE) while client threads ask the
server for REQUEST; counts the answers that hold MARKER, the outside file's text.

Usage: link_swap.py PORT NAME LINK REQUEST MARKER [TRIES]
Prints one line: tries, outside answers, inside answers, not found, other, swaps. Exits 0 when
no answer held the marker in at least TRIES tries (2000), 1 otherwise."""
import ctypes
import multiprocessing
import os
import socket
import sys
import threading
import time

AT_FDCWD = -100
RENAME_EXCHANGE = 2
CLIENTS = 8
LIMIT_SECONDS = 60  # the whole run, whatever happens


def swap(name, link, stop, count):
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = libc.renameat2
    renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                          ctypes.c_uint]
    a, b = os.fsencode(name), os.fsencode(link)
    done = 0
    while not stop.is_set():
        for _ in range(1000):
            if renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
                raise OSError(ctypes.get_errno(), "renameat2")
        done += 1000
    if done % 2000:  # back as it was
        renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE)
    count.value = done


def ask(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(f"GET {request} HTTP/1.0\r\n\r\n".encode())
        parts = []
        while chunk := s.recv(65536):
            parts.append(chunk)
    return b"".join(parts)


def main():
    port, name, link, request, marker = int(sys.argv[1]), *sys.argv[2:6]
    tries = int(sys.argv[6]) if len(sys.argv) > 6 else 2000
    marker = marker.encode()
    stop = multiprocessing.Event()
    count = multiprocessing.Value("q", 0)
    swapper = multiprocessing.Process(target=swap, args=(name, link, stop, count))
    swapper.start()
    tally = {"tries": 0, "outside": 0, "inside": 0, "not found": 0, "other": 0}
    lock = threading.Lock()
    deadline = time.monotonic() + LIMIT_SECONDS

    def client():
        while time.monotonic() < deadline:
            with lock:
                if tally["tries"] >= tries:
                    return
                tally["tries"] += 1
            try:
                answer = ask(port, request)
            except OSError:
                answer = b""
            kind = ("outside" if marker in answer else
                    "inside" if answer.startswith(b"HTTP/1.0 200 ") else
                    "not found" if answer.startswith(b"HTTP/1.0 404 ") else "other")
            with lock:
                tally[kind] += 1

    started = time.monotonic()
    threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    stop.set()
    swapper.join(10)
    done = tally["tries"] - tally["other"] >= tries
    print(f"{tally['tries']} tries: {tally['outside']} outside, {tally['inside']} inside, "
          f"{tally['not found']} not found, {tally['other']} other; {count.value} swaps in "
          f"{time.monotonic() - started:.1f} s")
    sys.exit(0 if done and tally["outside"] == 0 and swapper.exitcode == 0 else 1)


if __name__ == "__main__":
    main()
