#!/usr/bin/env bash
# The Windows console program under Wine beside nothing else: serves a folder with
# build/windows/cli/zarnwebserver.exe in a Wine prefix of its own (a copy of the build's), runs
# ab on its index.html at each concurrency for DURATION seconds in ROUNDS rounds, and prints one
# Markdown table: the median requests/s, the failed or non-2xx answers, and the most threads its
# process had during the runs (Wine's own among them), sampled every 0.2 s.
# Usage: bench/wine-load.sh [DIR]   (DIR must hold index.html; without it, a page of 1 KiB is
#        made; build the windows preset first)
# Settings (environment): DURATION (5), ROUNDS (3), CONCURRENCY ("1 16 64"), IDLE (1000: the idle
# connections beside a fresh client's probes at 2, 5 and 10 s; 0 leaves them out).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ZARN_WINEPREFIX=${ZARN_WINEPREFIX:-$here/../build/windows/wineprefix-bench}
source "$here/../scripts/wine-env.sh"
DURATION=${DURATION:-5}
ROUNDS=${ROUNDS:-3}
CONCURRENCY=${CONCURRENCY:-"1 16 64"}
IDLE=${IDLE:-1000}
program=$ZARN_ROOT/build/windows/cli/zarnwebserver.exe
[ -f "$program" ] || { echo "wine-load: build the windows preset first" >&2; exit 1; }
command -v ab >/dev/null || { echo "wine-load: needs ab (apache2-utils)" >&2; exit 1; }
log() { echo "wine-load: $*" >&2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zarn-wine-load.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then kill -INT "$server" 2>/dev/null || true; sleep 1; kill -KILL "$server" 2>/dev/null || true; fi
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
www=${1:-}
if [ -z "$www" ]; then
  www=$tmp/www
  mkdir -p "$www"
  head -c 1024 /dev/zero | tr '\0' 'z' >"$www/index.html"
fi
[ -f "$www/index.html" ] || { echo "wine-load: $www holds no index.html" >&2; exit 1; }

"$ZARN_ROOT/scripts/wine-prefix.sh"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])')
started=$(date +%s)
wine "$program" --port "$port" --root "Z:$(printf '%s' "$www" | tr / '\\')" --local \
  </dev/null >"$tmp/server.log" 2>"$tmp/server.err" &
for _ in $(seq 300); do
  # The port names our process among any other Wine program of the same name.
  server=$(pgrep -n -f "zarnwebserver\.exe --port $port" || true)
  if [ -n "$server" ] && curl -s -0 -f -o /dev/null "http://127.0.0.1:$port/index.html"; then break; fi
  sleep 0.1
done
curl -s -0 -f -o /dev/null "http://127.0.0.1:$port/index.html" ||
  { echo "wine-load: the program did not come up:" >&2; cat "$tmp/server.err" >&2; exit 1; }
ab -r -q -n 500 -c 16 "http://127.0.0.1:$port/index.html" >/dev/null 2>&1 || true # warm-up

threads() { awk '/^Threads:/ {print $2}' "/proc/$server/status" 2>/dev/null || echo 0; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
fresh=$(threads)
for round in $(seq "$ROUNDS"); do
  for c in $CONCURRENCY; do
    out="$tmp/ab-$c-$round.txt"
    ab -r -q -t "$DURATION" -n 50000000 -c "$c" "http://127.0.0.1:$port/index.html" >"$out" 2>&1 &
    client=$!
    most=0
    while kill -0 "$client" 2>/dev/null; do
      t=$(threads)
      if [ "$t" -gt "$most" ]; then most=$t; fi
      sleep 0.2
    done
    wait "$client" || true
    rps=$(awk '/^Requests per second:/ {print $4}' "$out")
    bad=$(awk '/^Failed requests:/ {print $3}' "$out")
    non2xx=$(awk '/^Non-2xx responses:/ {print $3}' "$out")
    done_=$(awk '/^Complete requests:/ {print $3}' "$out")
    echo "${rps:-nan}" >>"$tmp/rates-$c"
    echo "$((${bad:-0} + ${non2xx:-0})) ${done_:-0}" >>"$tmp/failed-$c"
    echo "$most" >>"$tmp/threads-$c"
    log "c=$c round $round: ${rps:-nan} requests/s, ${bad:-0} failed, ${non2xx:-0} non-2xx of ${done_:-0}, at most $most threads"
  done
done
# A fresh client while IDLE connections that send nothing, from 127.0.0.2-20, wait in the
# program's one WSAPoll wait.
idle_out="$tmp/idle.txt"
if [ "$IDLE" -gt 0 ]; then
  python3 "$here/room_clients.py" idle 127.0.0.1 "$port" "$IDLE" 16 "2 5 10" >"$idle_out" 2>&1 || true
  log "$IDLE idle: $(tr '\n' ' ' <"$idle_out")"
fi
echo
echo "| zarnwebserver.exe under Wine | requests/s | failed or non-2xx (of complete) | threads, most during the runs |"
echo "|---|---|---|---|"
for c in $CONCURRENCY; do
  echo "| ab c=$c | $(median <"$tmp/rates-$c") | $(awk '{f += $1; n += $2} END {print f "/" n}' "$tmp/failed-$c") | $(sort -g "$tmp/threads-$c" | tail -n 1) |"
done
if [ "$IDLE" -gt 0 ]; then
  echo "| fresh client at t=2/5/10 s with $IDLE idle connections from 19 addresses (ms) | $(awk '$1 == "probe" {printf "%s%s", sep, ($3 == "none" ? "none " $4 : $3); sep = " / "}' "$idle_out") | $(awk '/^connected/ {print $2}' "$idle_out") connected | |"
fi
echo
echo "The Windows console program with --local, $(wine --version 2>/dev/null || echo Wine), median of $ROUNDS runs of $DURATION s each, $fresh threads before the first; the whole took $(($(date +%s) - started)) s."
