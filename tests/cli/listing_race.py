#!/usr/bin/env python3
"""Asks for a folder's listing from several clients while another process swaps the folder with
a link to a folder outside the root (renameat2 RENAME_EXCHANGE, as fast as the kernel allows).
Prints what came back; exits 1 when a listing named the marker, when too few answers came
back, when one was neither a listing nor the 404 answer, or when the folder is not listed
once the swaps have ended.

Usage: listing_race.py PORT FOLDER LINK TRIES MARKER INSIDE
  FOLDER  the listed folder (below the root), LINK the link to swap it with
  MARKER  a name that lies only in the outside folder, INSIDE one that lies only in FOLDER
          (counted: a listing may leave it out while the folders above it are being swapped)
"""
import ctypes
import multiprocessing
import socket
import sys
import threading
import time

AT_FDCWD = -100
RENAME_EXCHANGE = 2
CLIENTS = 8
SECONDS = 60  # the bound of the whole run; far more than it takes
NOT_FOUND = b"HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found"


def swap(folder, link, stop, swaps):
    libc = ctypes.CDLL(None, use_errno=True)
    exchange = libc.renameat2
    exchange.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                         ctypes.c_uint]
    a, b = folder.encode(), link.encode()
    done = 0
    while not stop.is_set():
        if exchange(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0:
            done += 1
    # An even count leaves the folder where it was.
    if done % 2 == 1 and exchange(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0:
        done += 1
    swaps.value = done


def ask(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(request)
        parts = []
        while True:
            part = s.recv(65536)
            if not part:
                return b"".join(parts)
            parts.append(part)


def main():
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    port, folder, link = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    tries, marker, inside = int(sys.argv[4]), sys.argv[5].encode(), sys.argv[6].encode()
    stop = multiprocessing.Event()
    swaps = multiprocessing.Value("l", 0)
    swapper = multiprocessing.Process(target=swap, args=(folder, link, stop, swaps))
    swapper.start()
    lock = threading.Lock()
    counts = {"asked": 0, "answered": 0, "listings": 0, "listed": 0, "leaked": 0, "other": 0}
    deadline = time.monotonic() + SECONDS
    request = b"GET /box/ HTTP/1.0\r\n\r\n"

    def client():
        while time.monotonic() < deadline:
            with lock:
                if counts["asked"] >= tries:
                    return
                counts["asked"] += 1
            try:
                answer = ask(port, request)
            except OSError:
                continue
            with lock:
                counts["answered"] += 1
                listing = answer.startswith(b"HTTP/1.0 200 OK\r\n")
                counts["listings"] += listing
                counts["other"] += not listing and answer != NOT_FOUND
                counts["listed"] += inside in answer
                counts["leaked"] += marker in answer

    threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    stop.set()
    swapper.join(10)
    print("answers %(answered)d of %(asked)d asked, %(listings)d listings, %(listed)d naming the "
          "folder's own entry, %(leaked)d naming the marker, %(other)d other answers" % counts +
          ", %d swaps" % swaps.value)
    settled = ask(port, request)
    if inside not in settled:
        print("the folder is not listed once the swaps have ended:", settled[:200])
    ok = (counts["answered"] >= tries and counts["leaked"] == 0 and counts["other"] == 0 and
          inside in settled)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
