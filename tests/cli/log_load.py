#!/usr/bin/env python3
"""Many clients at once against a server that keeps its log in a file, which is moved away
while they run; then every record of the file(s) is checked.

  log_load.py PORT COUNT CONCURRENCY LOGFILE [STDOUT]

COUNT GETs of /f.txt?n=I from CONCURRENCY threads; when half are done, LOGFILE is renamed to
LOGFILE.1 (the server must go on in a new LOGFILE). Then, once the server's records have all
arrived (at most 20 s): LOGFILE.1 followed by LOGFILE holds exactly COUNT request records and
COUNT transfer records, each a whole line ending in CR LF, every request once; with STDOUT, the
two files together equal what the server wrote there, byte for byte. Prints one line per check
("ok: ..." or "FAIL: ...") and exits non-zero if any failed."""
import os
import re
import socket
import sys
import threading
import time

REQUEST = re.compile(rb"^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), \d\d [A-Z][a-z]{2} [ \d]{4} \d\d:\d\d:\d\d "
                     rb"\[127\.0\.0\.1\]  GET /f\.txt\?n=(\d+) HTTP/1\.0\r\n$")
TRANSFER = re.compile(rb"^    Transfer completed .*f\.txt  5 bytes\r\n$")


def fetch(port, number):
    for _ in range(50):  # a full backlog drops a connection now and then: ask again
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                s.sendall(b"GET /f.txt?n=%d HTTP/1.0\r\n\r\n" % number)
                answer = b""
                while True:
                    part = s.recv(65536)
                    if not part:
                        break
                    answer += part
            if answer.endswith(b"\r\n\r\nhello"):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def main(argv):
    port, count, concurrency, path = int(argv[1]), int(argv[2]), int(argv[3]), argv[4]
    stdout = argv[5] if len(argv) > 5 else None
    numbers = iter(range(count))
    lock = threading.Lock()
    done = [0]
    failed = []
    moved = threading.Event()

    def client():
        while True:
            with lock:
                number = next(numbers, None)
            if number is None:
                return
            if not fetch(port, number):
                failed.append(number)
            with lock:
                done[0] += 1
                if done[0] == count // 2 and not moved.is_set():
                    os.rename(path, path + ".1")
                    moved.set()

    threads = [threading.Thread(target=client) for _ in range(concurrency)]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    results = []

    def check(good, what):
        results.append(good)
        print(("ok: " if good else "FAIL: ") + what, flush=True)

    check(not failed, "%d requests from %d clients answered (%.1f s)%s"
          % (count, concurrency, time.monotonic() - start,
             "" if not failed else ", %d not" % len(failed)))
    check(moved.is_set(), "the log file was moved away half-way")

    def records():
        text = b""
        for name in (path + ".1", path):
            if os.path.exists(name):
                with open(name, "rb") as f:
                    text += f.read()
        return text

    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and records().count(b"Transfer completed") < count:
        time.sleep(0.1)
    text = records()
    lines = text.split(b"\r\n")
    whole = lines[-1] == b""
    lines = [line + b"\r\n" for line in lines[:-1]]
    requests = [m.group(2) for m in (REQUEST.match(line) for line in lines) if m]
    transfers = [line for line in lines if TRANSFER.match(line)]
    others = [line for line in lines if not REQUEST.match(line) and not TRANSFER.match(line)]
    check(whole and not others, "every record is a whole line (%d lines, %d others%s)"
          % (len(lines), len(others), "" if not others else ": %r" % others[0][:80]))
    check(len(requests) == count and len(set(requests)) == count,
          "each of the %d requests has its record once (%d, %d distinct)"
          % (count, len(requests), len(set(requests))))
    check(len(transfers) == count, "each transfer has its record (%d)" % len(transfers))
    check(os.path.getsize(path + ".1") > 0 and os.path.getsize(path) > 0,
          "records went to the moved file and then to a new one at the path")
    if stdout is not None:
        with open(stdout, "rb") as f:
            shown = f.read()
        check(shown == text, "the files hold exactly what standard output shows, in its order")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
