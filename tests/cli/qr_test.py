#!/usr/bin/env python3
"""zarnwebserver --qr: under a pseudo-terminal the QR code of the first URL it gives out, drawn
in half blocks, decodes (zbarimg) to that URL; with standard output not a terminal no block is
written. Usage: qr_test.py [--wine WINE_RUN] ZARNWEBSERVER (with --wine the Windows console
program under Wine, whose console on a pseudo-terminal is one, its root as Z:\...)"""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

arguments = sys.argv[1:]
wine_run = None
if arguments[:1] == ["--wine"]:
    wine_run, arguments = arguments[1], arguments[2:]
program = arguments[0]
failures = []
START_SECONDS = 15

UPPER, LOWER, FULL = "\u2580", "\u2584", "\u2588"
BLOCKS = (UPPER, LOWER, FULL)


def fail(what):
    print("FAIL: " + what)
    failures.append(what)


def run_until_started(args, env, terminal):
    """Starts the program, its standard output on a pty (terminal) or a pipe, its standard
    error on a pipe; reads both until the start line and what follows it have come (bounded),
    then stops it. Answers (stdout text, stderr text)."""
    err_read, err_write = os.pipe()
    if terminal:
        out_read, out_write = pty.openpty()
    else:
        out_read, out_write = os.pipe()
    command = [wine_run, program] if wine_run else [program]
    if wine_run:
        args = ["Z:" + a.replace("/", "\\") if a.startswith("/") else a for a in args]
    process = subprocess.Popen(command + args, stdin=subprocess.DEVNULL, stdout=out_write,
                               stderr=err_write, env=env, close_fds=True)
    os.close(out_write)
    os.close(err_write)
    out, err = b"", b""
    deadline = time.monotonic() + START_SECONDS
    started_at = None
    while time.monotonic() < deadline:
        # Once the start line is there, what comes right after it (the QR code) is waited for
        # a little longer; then the program is stopped.
        if started_at is not None and time.monotonic() - started_at > 1.5:
            break
        ready, _, _ = select.select([out_read, err_read], [], [], 0.1)
        for fd in ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if fd == out_read:
                out += chunk
            else:
                err += chunk
        if started_at is None and b"serving" in err:
            started_at = time.monotonic()
    process.send_signal(signal.SIGINT)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    os.close(out_read)
    os.close(err_read)
    return out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def decode_blocks(text, work):
    """The half-block lines of text as an image (light = drawn), scaled up, decoded by
    zbarimg; answers the decoded text or None."""
    lines = [line.rstrip("\r") for line in text.split("\n")]
    lines = [line for line in lines if line and all(c in BLOCKS or c == " " for c in line)
             and any(c in BLOCKS for c in line)]
    if not lines:
        return None
    width = max(len(line) for line in lines)
    rows = []
    for line in lines:
        line = line.ljust(width)
        top = [c in (UPPER, FULL) for c in line]
        bottom = [c in (LOWER, FULL) for c in line]
        rows += [top, bottom]
    scale = 8
    pgm = os.path.join(work, "qr.pgm")
    with open(pgm, "wb") as f:
        f.write(b"P5 %d %d 255\n" % (width * scale, len(rows) * scale))
        for row in rows:
            line = bytes(255 if light else 0 for light in row for _ in range(scale))
            f.write(line * scale)
    png = os.path.join(work, "qr.png")
    subprocess.run(["convert", pgm, png], check=True)
    result = subprocess.run(["zbarimg", "--raw", "-q", png], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def main():
    if shutil.which("zbarimg") is None:
        print("FAIL: zbarimg (zbar-tools) is not installed")
        return 1
    work = tempfile.mkdtemp(prefix="zarn-qr-")
    try:
        root = os.path.join(work, "root")
        os.mkdir(root)
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"))
        base = ["--port", "0", "--root", root]
        # (what, extra options, the URL the code must hold: taken from standard error)
        cases = [
            ("this computer only", ["--local"], "loopback"),
            ("everyone", [], "first also"),
        ]
        for what, extra, which in cases:
            out, err = run_until_started(base + extra + ["--qr"], env, terminal=True)
            served = re.search(r"serving .* at (http://127\.0\.0\.1:\d+/)", err)
            also = re.findall(r"also at (\S+)", err)
            if served is None:
                fail("%s: no start line: %r" % (what, err))
                continue
            if which == "loopback":
                expected = served.group(1)
            elif also:
                expected = also[0]
            else:
                print("skipped: %s: this machine has no address but loopback" % what)
                continue
            decoded = decode_blocks(out, work)
            if decoded != expected:
                fail("%s: the QR code on the terminal decodes to %r, not %r; output %r"
                     % (what, decoded, expected, out[:400]))
            else:
                print("ok: %s: the QR code decodes to %s" % (what, expected))
        out, err = run_until_started(base + ["--local", "--qr"], env, terminal=False)
        if "serving" not in err:
            fail("not a terminal: no start line: %r" % err)
        elif any(c in out for c in BLOCKS):
            fail("not a terminal: half blocks were written: %r" % out[:200])
        else:
            print("ok: not a terminal: no QR code")
        out, err = run_until_started(base + ["--local"], env, terminal=True)
        if any(c in out for c in BLOCKS):
            fail("without --qr: half blocks were written: %r" % out[:200])
        else:
            print("ok: without --qr: no QR code")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


sys.exit(main())
