#!/usr/bin/env python3
"""Runs a command (wine and its program) with its standard output and error passed on through
pipes of our own, and ends as soon as the command has ended and passed on all it wrote.

Wine starts helpers from the first program that needs them (explorer.exe for the desktop, the
services), and they inherit that program's output. Were it a pipe of CTest's, CTest would take
the test as running until the helpers end, long after the program has: they inherit these
pipes instead, which nobody waits for. SIGINT (Ctrl+C under Wine), SIGTERM, SIGHUP and SIGQUIT
are passed on to the command; if we are killed, the command is killed with us. The exit status
is the command's. Only output that is a pipe or a socket goes through the relay: a terminal
stays the command's own (the program asks whether it writes to one), and so does a file.

Usage: wine-relay.py command [arguments...]
"""
import ctypes
import os
import select
import signal
import stat
import subprocess
import sys

PR_SET_PDEATHSIG = 1


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    relay = os.getpid()
    libc = ctypes.CDLL(None, use_errno=True)

    def dies_with_the_relay():
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
        if os.getppid() != relay:  # the relay was gone before the line above
            os._exit(137)

    # What the command gets for each of its outputs: ours, or the write end of a relay pipe.
    # Outputs that are one pipe (2>&1) share one relay pipe, which keeps their order.
    given = {}
    targets = {}  # relay pipe's read end -> our output
    relayed = {}  # (device, inode) of our output -> its relay pipe's write end
    for output in (1, 2):
        status = os.fstat(output)
        if not (stat.S_ISFIFO(status.st_mode) or stat.S_ISSOCK(status.st_mode)):
            given[output] = output
            continue
        key = (status.st_dev, status.st_ino)
        if key not in relayed:
            read_end, relayed[key] = os.pipe()
            targets[read_end] = output
        given[output] = relayed[key]
    if not targets:
        os.execvp(sys.argv[1], sys.argv[1:])
    try:
        child = subprocess.Popen(sys.argv[1:], stdout=given[1], stderr=given[2],
                                 preexec_fn=dies_with_the_relay)
    except OSError as error:
        sys.exit(f"wine-relay: cannot run {sys.argv[1]}: {error.strerror}")
    for write_end in relayed.values():
        os.close(write_end)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(number, lambda number, _frame: child.send_signal(number))

    ended = os.pidfd_open(child.pid)

    def pass_on(source):
        """Copies what source holds now; False at its end."""
        try:
            data = os.read(source, 65536)
        except BlockingIOError:
            return False
        if not data:
            return False
        if targets[source] is not None:
            try:
                view = memoryview(data)
                while view:
                    view = view[os.write(targets[source], view):]
            except BrokenPipeError:
                targets[source] = None  # nobody reads it any more: keep draining
        return True

    while targets:
        ready, _, _ = select.select([*targets, ended], [], [])
        if ended in ready:
            # What the command wrote before it ended is in the pipes: pass it on, and do not
            # wait for an end that the helpers holding them would keep back.
            for source in list(targets):
                os.set_blocking(source, False)
                while pass_on(source):
                    pass
            break
        for source in ready:
            if not pass_on(source):
                del targets[source]
    status = child.wait()
    if status < 0:
        signal.signal(-status, signal.SIG_DFL)
        os.kill(os.getpid(), -status)
        status = 128 - status
    sys.exit(status)


if __name__ == "__main__":
    main()
