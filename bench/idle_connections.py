#!/usr/bin/env python3
"""Holds COUNT TCP connections to HOST:PORT open for SECONDS without sending a byte.

Prints "ready N" once all are connected (N = how many connected) and closes them all after
SECONDS. The benchmark reads the server's CPU time while these sit idle.
"""
import socket
import sys
import time


def main():
    if len(sys.argv) != 5:
        sys.stderr.write("usage: idle_connections.py HOST PORT COUNT SECONDS\n")
        return 2
    host, port, count, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    sockets = []
    for _ in range(count):
        s = socket.create_connection((host, port), timeout=5)
        sockets.append(s)
    print("ready %d" % len(sockets), flush=True)
    time.sleep(seconds)
    # A server that dropped an idle connection early shows up here as a readable EOF.
    dropped = 0
    for s in sockets:
        s.setblocking(False)
        try:
            if s.recv(1) == b"":
                dropped += 1
        except BlockingIOError:
            pass
        except OSError:
            dropped += 1
        s.close()
    print("dropped %d" % dropped, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
