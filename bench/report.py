#!/usr/bin/env python3
"""Turns the benchmark's results (lines of "server<TAB>measure<TAB>value") into one Markdown
table, every figure followed by its ratio to nginx's, and a verdict on the targets."""
import math
import sys

NAMES = {"zarnwebserver": "zarnwebserver", "nginx": "nginx", "python": "python http.server"}


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return math.nan


def main():
    path = sys.argv[1]
    duration, rounds, large_runs, large_mib, small_bytes, idle_count, idle_seconds = sys.argv[2:9]
    values = {}
    servers = []
    with open(path) as f:
        for line in f:
            server, measure, value = line.rstrip("\n").split("\t")
            if server not in servers:
                servers.append(server)
            values[(server, measure)] = value
    concurrencies = sorted(
        {int(m[len("small_c"):]) for (_, m) in values if m.startswith("small_c")})

    def ratio(server, measure):
        mine, base = number(values.get((server, measure))), number(values.get(("nginx", measure)))
        if math.isnan(mine) or math.isnan(base) or base == 0:
            return math.nan
        return mine / base

    def cell(server, measure, digits):
        v = number(values.get((server, measure)))
        if math.isnan(v):
            return "n/a"
        r = ratio(server, measure)
        return "%.*f (%s)" % (digits, v, "n/a" if math.isnan(r) else "%.2fx" % r)

    def verdict(measure, at_least):
        r = ratio("zarnwebserver", measure)
        if math.isnan(r):
            return "n/a"
        return ("met" if r >= at_least else "MISSED") + " (%.2fx, needs %.2fx)" % (r, at_least)

    rows = []
    for c in concurrencies:
        m = "small_c%d" % c
        rows.append(("Small file, c=%d (requests/s)" % c, m, 0, verdict(m, 1.0)))
    rows.append(("Large file (MiB/s)", "large", 1, verdict("large", 0.8)))
    ticks = values.get(("zarnwebserver", "idle_ticks"))
    idle_verdict = "n/a"
    if ticks is not None:
        idle_verdict = ("met" if int(ticks) <= 1 else "MISSED") + " (%s clock ticks)" % ticks
    rows.append(("Idle CPU, %s connections (%% of one core)" % idle_count, "idle_cpu", 3,
                 idle_verdict))
    rows.append(("Idle wake-ups (context switches/s)", "idle_wakeups", 1, ""))
    rows.append(("Peak memory, VmHWM (MiB)", "peak_memory", 1, "(lower is better)"))

    header = ["Measure"] + [NAMES.get(s, s) for s in servers] + ["zarnwebserver target"]
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for label, measure, digits, target in rows:
        cells = [label] + [cell(s, measure, digits) for s in servers]
        if "zarnwebserver" in servers:
            cells.append(target)
        else:
            cells.append("")
        print("| " + " | ".join(cells) + " |")
    failed = ["Failed or non-2xx (of complete) c=" + "/".join(str(c) for c in concurrencies)]
    for s in servers:
        failed.append(", ".join(values.get((s, "failed_c%d" % c), "n/a") for c in concurrencies))
    failed.append("")
    print("| " + " | ".join(failed) + " |")
    print()
    print("Ratios are to nginx. Small file: %s bytes, ab HTTP/1.0 without keep-alive, median of "
          "%s runs of %s s each. Large file: %s MiB, curl, median of %s downloads. Idle: %s "
          "connections that send nothing, watched for %s s; utime+stime from /proc/PID/stat. "
          "Memory: VmHWM of the server process after all runs (nginx runs as a single process, "
          "master_process off)." % (small_bytes, rounds, duration, large_mib, large_runs,
                                    idle_count, idle_seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
