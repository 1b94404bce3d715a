#!/usr/bin/env python3
"""Turns the benchmark's results (lines of "server<TAB>measure<TAB>value") into one Markdown
table, every figure followed by its ratios to nginx's and to the limit's (the raw
accept-read-write-close loop), and a verdict on zarnwebserver's targets."""
import math
import sys

NAMES = {"zarnwebserver": "zarnwebserver", "nginx": "nginx", "python": "python http.server",
         "limit": "limit (raw C loop)", "zarnwebserver-notices": "zarnwebserver, notices on"}
MEMORY_LIMIT_MIB = 5.7


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return math.nan


def main():
    path = sys.argv[1]
    duration, rounds, large_runs, large_mib, small_bytes, idle_count, idle_seconds = sys.argv[2:9]
    room_rounds, room_requests, room_hold, room_probes, burst, burst_wait = sys.argv[9:15]
    values = {}
    servers = []
    with open(path) as f:
        for line in f:
            server, measure, value = line.rstrip("\n").split("\t")
            if server not in servers:
                servers.append(server)
            values[(server, measure)] = value

    def levels(prefix):
        return sorted({int(m[len(prefix):]) for (_, m) in values if m.startswith(prefix)})

    def ratio(server, measure, base_server):
        mine = number(values.get((server, measure)))
        base = number(values.get((base_server, measure)))
        if math.isnan(mine) or math.isnan(base) or base == 0:
            return math.nan
        return mine / base

    def shown(r):
        return "n/a" if math.isnan(r) else "%.2fx" % r

    def cell(server, measure, digits):
        v = number(values.get((server, measure)))
        if math.isnan(v):
            return "n/a"
        ratios = [shown(ratio(server, measure, "nginx"))]
        if "limit" in servers and not math.isnan(number(values.get(("limit", measure)))):
            ratios.append(shown(ratio(server, measure, "limit")) + " of limit")
        return "%.*f (%s)" % (digits, v, ", ".join(ratios))

    def rate_verdict(measure, nginx_at_least, limit_at_least=None):
        parts, met = [], True
        r = ratio("zarnwebserver", measure, "nginx")
        if math.isnan(r):
            return "n/a"
        met = met and r >= nginx_at_least
        parts.append("%.2fx nginx, needs %.2fx" % (r, nginx_at_least))
        if limit_at_least is not None:
            q = ratio("zarnwebserver", measure, "limit")
            if not math.isnan(q):
                met = met and q >= limit_at_least
                parts.append("%.2fx limit, needs %.2fx" % (q, limit_at_least))
        return ("met" if met else "MISSED") + " (" + "; ".join(parts) + ")"

    def at_most(measure, most, unit):
        v = number(values.get(("zarnwebserver", measure)))
        if math.isnan(v):
            return "n/a"
        return ("met" if v <= most else "MISSED") + " (%g %s, at most %g)" % (v, unit, most)

    def at_most_ratio(measure, most):
        r = ratio("zarnwebserver", measure, "nginx")
        if math.isnan(r):
            return "n/a"
        return ("met" if r <= most else "MISSED") + " (%.2fx nginx, at most %.2fx)" % (r, most)

    rows = []
    for c in levels("small_c"):
        m = "small_c%d" % c
        rows.append(("Small file, ab c=%d (requests/s)" % c, m, 0, rate_verdict(m, 1.0, 0.8)))
    for c in levels("wrk_c"):
        m = "wrk_c%d" % c
        rows.append(("Small file, wrk close, c=%d (requests/s)" % c, m, 0, rate_verdict(m, 1.0)))
    rows.append(("Large file (MiB/s)", "large", 1, rate_verdict("large", 1.0)))
    for count in levels("idle_ticks_"):
        rows.append(("Idle CPU, %d connections (%% of one core)" % count, "idle_cpu_%d" % count,
                     3, at_most("idle_ticks_%d" % count, 0, "clock ticks")))
        rows.append(("Idle wake-ups, %d connections (context switches/s)" % count,
                     "idle_wakeups_%d" % count, 1, at_most("idle_wakeups_%d" % count, 0, "/s")))
    rows.append(("Peak memory, VmHWM (MiB)", "peak_memory", 1,
                 at_most("peak_memory", MEMORY_LIMIT_MIB, "MiB")))

    header = ["Measure"] + [NAMES.get(s, s) for s in servers] + ["zarnwebserver target"]
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for label, measure, digits, target in rows:
        cells = [label] + [cell(s, measure, digits) for s in servers]
        cells.append(target if "zarnwebserver" in servers else "")
        print("| " + " | ".join(cells) + " |")
    concurrencies = levels("failed_c")
    failed = ["Failed or non-2xx (of complete), ab c=" + "/".join(str(c) for c in concurrencies)]
    for s in servers:
        failed.append(", ".join(values.get((s, "failed_c%d" % c), "n/a") for c in concurrencies))
    failed.append("")
    print("| " + " | ".join(failed) + " |")
    room = []
    for c in levels("room_ab"):
        m = "room_ab%d" % c
        room.append(("ab -c %d, %s requests, one address (requests/s)" % (c, room_requests), m, 0,
                     ""))
    for c in levels("room_cpu"):
        m = "room_cpu%d" % c
        room.append(("CPU per request, wrk close c=%d (us of utime+stime)" % c, m, 1,
                     at_most_ratio(m, 1.0)))
    for label, m in (("fresh", "threads_fresh"),
                     ("after a burst of %s half-head connections" % burst, "threads_burst"),
                     ("%s s after the burst" % burst_wait, "threads_later")):
        room.append(("Threads, " + label, m, 0, ""))
    for label, measure, digits, target in room:
        if not any((s, measure) in values for s in servers):
            continue
        cells = [label] + [cell(s, measure, digits) for s in servers]
        cells.append(target if "zarnwebserver" in servers else "")
        print("| " + " | ".join(cells) + " |")
    levels_ab = levels("room_failed_ab")
    if levels_ab:
        failed = ["ab -c %s failed or reset (of complete)" % "/".join(str(c) for c in levels_ab)]
        for s in servers:
            failed.append(", ".join(values.get((s, "room_failed_ab%d" % c), "n/a")
                                    for c in levels_ab))
        lost = values.get(("zarnwebserver", "room_failed_ab%d" % levels_ab[-1]), "n/a")
        failed.append("n/a" if lost == "n/a" else
                      ("met" if lost.split("/")[0] == "0" else "MISSED")
                      + " (%s at c=%d, none lost)" % (lost, levels_ab[-1]))
        print("| " + " | ".join(failed) + " |")
    for count in levels("room_connected_"):
        cells = ["Fresh client with %d idle connections from 19 addresses, at t=%s s "
                 "(ms, median / max; answered; idle ones connected)"
                 % (count, "/".join(room_probes.split()), )]
        for s in servers:
            if (s, "room_median_%d" % count) not in values:
                cells.append("n/a")
                continue
            cells.append("%.1f / %.1f; %s; %s" % (
                number(values[(s, "room_median_%d" % count)]),
                number(values[(s, "room_max_%d" % count)]),
                values.get((s, "room_answered_%d" % count), "n/a"),
                values.get((s, "room_connected_%d" % count), "n/a")))
        worst = number(values.get(("zarnwebserver", "room_max_%d" % count)))
        answered = values.get(("zarnwebserver", "room_answered_%d" % count), "")
        if math.isnan(worst):
            cells.append("n/a")
        else:
            met = worst <= 50 and answered.split("/")[0] == answered.split("/")[-1]
            cells.append(("met" if met else "MISSED") + " (max %.1f ms, at most 50, every one answered)" % worst)
        print("| " + " | ".join(cells) + " |")
    if any((s, "room_flood_median") in values for s in servers):
        cells = ["Fresh client every 3 s during a flood: 40 addresses each holding 40 idle "
                 "connections, reopened as they close (ms, median / max; answered; reopened)"]
        for s in servers:
            if (s, "room_flood_median") not in values:
                cells.append("n/a")
                continue
            cells.append("%.1f / %.1f; %s; %s" % (
                number(values[(s, "room_flood_median")]), number(values[(s, "room_flood_max")]),
                values.get((s, "room_flood_answered"), "n/a"),
                values.get((s, "room_flood_reopened"), "n/a")))
        worst = number(values.get(("zarnwebserver", "room_flood_max")))
        answered = values.get(("zarnwebserver", "room_flood_answered"), "")
        if math.isnan(worst):
            cells.append("n/a")
        else:
            met = worst <= 50 and answered.split("/")[0] == answered.split("/")[-1]
            cells.append(("met" if met else "MISSED")
                         + " (max %.1f ms, at most 50, every one answered)" % worst)
        print("| " + " | ".join(cells) + " |")
    print()
    print("Ratios are to nginx and to the limit, a raw accept-read-write-close loop in C with the "
          "answer in memory and no log. Every server logs each request to a file. Small file: %s "
          "bytes, HTTP/1.0 without keep-alive (ab) and HTTP/1.1 with Connection: close (wrk), "
          "median of %s rounds of %s s each, the servers taking turns in every round. Large "
          "file: %s MiB, curl, median of %s downloads. Idle: the given number of connections "
          "that send nothing, watched for %s s; utime+stime from /proc/PID/stat, context "
          "switches of all threads. Memory: VmHWM of the server process after all runs (nginx "
          "runs as a single process, master_process off)."
          % (small_bytes, rounds, duration, large_mib, large_runs, idle_seconds))
    if any(m.startswith("room_") or m.startswith("threads_") for (_, m) in values):
        print()
        print("The rows from ab -c ... on come from servers started afresh after the rows above "
              "(nginx there with worker_connections raised to hold the idle connections): ab and "
              "wrk runs as medians of %s rounds; threads from /proc/PID/status, fresh, 1 s after "
              "a burst of %s connections that sent one head line and closed after 3 s, and %s s "
              "later; the idle connections come from 127.0.0.2-20 and are held %s s, a probe not "
              "answered counts the time it waited."
              % (room_rounds, burst, burst_wait, room_hold))
    return 0


if __name__ == "__main__":
    sys.exit(main())
