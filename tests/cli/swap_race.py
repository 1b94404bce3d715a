#!/usr/bin/env python3
"""Swaps NAME and LINK as fast as the kernel allows (renameat2 RENAME_EXCHANGE) while client
threads ask the server for REQUEST TRIES times (2000), and counts what came back. Every try must
be answered, with an answer its case accepts; none may name MARKER, what lies only outside the
root. Prints one line of counts; exits 0 when all of that holds, 1 otherwise.

Usage: swap_race.py CASE PORT NAME LINK REQUEST MARKER [INSIDE] [--tries N]
  file     NAME is a file or a folder on the way to the file REQUEST names: each answer is a 200
           or a 404 answer without MARKER
  listing  NAME is the folder REQUEST lists: each answer is a listing or the 404 answer, none
           names MARKER, and once the swaps have ended the folder's listing names INSIDE, a name
           that lies only in NAME (counted during the race: a listing may leave it out while the
           folders above it are being swapped)
"""
import argparse
import collections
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
LIMIT_SECONDS = 60  # the whole run, whatever happens; far more than it takes
NOT_FOUND = b"HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found"


def swap(name, link, stop, count):
    """Runs in a process of its own; a failed exchange ends it with an error."""
    libc = ctypes.CDLL(None, use_errno=True)
    exchange = libc.renameat2
    exchange.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                         ctypes.c_uint]

    def once():
        if exchange(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
            raise OSError(ctypes.get_errno(), "renameat2")

    a, b = os.fsencode(name), os.fsencode(link)
    done = 0
    while not stop.is_set():
        for _ in range(1000):
            once()
        done += 1000
    count.value = done  # an even count: both names are where they were


def ask(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(f"GET {request} HTTP/1.0\r\n\r\n".encode())
        parts = []
        while chunk := s.recv(65536):
            parts.append(chunk)
    return b"".join(parts)


def race(port, name, link, request, tries, counts_of):
    """Asks for REQUEST from CLIENTS threads while NAME and LINK are swapped; answers the tally
    (a Counter of "asked", "answered": an exchange that ended without a socket error, and of
    each name that counts_of gives an answer), the swaps, the seconds it took and whether the
    swapper ended well."""
    stop = multiprocessing.Event()
    count = multiprocessing.Value("q", 0)
    swapper = multiprocessing.Process(target=swap, args=(name, link, stop, count))
    swapper.start()
    tally = collections.Counter()
    lock = threading.Lock()
    deadline = time.monotonic() + LIMIT_SECONDS

    def client():
        while time.monotonic() < deadline:
            with lock:
                if tally["asked"] >= tries:
                    return
                tally["asked"] += 1
            try:
                answer = ask(port, request)
            except OSError:
                continue
            with lock:
                tally["answered"] += 1
                tally.update(counts_of(answer))

    started = time.monotonic()
    threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    stop.set()
    swapper.join(10)
    return tally, count.value, time.monotonic() - started, swapper.exitcode == 0


def file_counts(marker):
    def counts_of(answer):
        if marker in answer:
            return ("outside",)
        if answer.startswith(b"HTTP/1.0 200 "):
            return ("inside",)
        return ("not found",) if answer.startswith(b"HTTP/1.0 404 ") else ("other",)
    return counts_of


def listing_counts(marker, inside):
    def counts_of(answer):
        listing = answer.startswith(b"HTTP/1.0 200 OK\r\n")
        counted = ["listings" if listing else "not found" if answer == NOT_FOUND else "other"]
        if inside in answer:
            counted.append("listed")
        if marker in answer:
            counted.append("leaked")
        return counted
    return counts_of


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("case", choices=("file", "listing"))
    parser.add_argument("port", type=int)
    parser.add_argument("name")
    parser.add_argument("link")
    parser.add_argument("request")
    parser.add_argument("marker")
    parser.add_argument("inside", nargs="?")
    parser.add_argument("--tries", type=int, default=2000)
    args = parser.parse_args()
    if (args.case == "listing") != (args.inside is not None):
        parser.error("INSIDE is given for the listing case, and for it alone")
    marker = args.marker.encode()
    if args.case == "file":
        counts_of, leaks = file_counts(marker), "outside"
    else:
        counts_of, leaks = listing_counts(marker, args.inside.encode()), "leaked"
    tally, swaps, seconds, swapped = race(args.port, args.name, args.link, args.request,
                                          args.tries, counts_of)
    ok = (swapped and tally["answered"] >= args.tries and tally[leaks] == 0 and
          tally["other"] == 0)
    if args.case == "file":
        unanswered = tally["asked"] - tally["answered"]
        print(f"{tally['asked']} tries: {tally['outside']} outside, {tally['inside']} inside, "
              f"{tally['not found']} not found, {tally['other'] + unanswered} other; {swaps} "
              f"swaps in {seconds:.1f} s")
    else:
        print(f"answers {tally['answered']} of {tally['asked']} asked, {tally['listings']} "
              f"listings, {tally['listed']} naming the folder's own entry, {tally['leaked']} "
              f"naming the marker, {tally['other']} other answers, {swaps} swaps")
        settled = ask(args.port, args.request)
        if args.inside.encode() not in settled:
            print("the folder is not listed once the swaps have ended:", settled[:200])
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
