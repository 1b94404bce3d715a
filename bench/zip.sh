#!/usr/bin/env bash
# A folder's zip beside one large file, from build/native/cli/zarnwebserver: serves a folder of
# FILES files of 1 MiB as "?zip" and one file of LARGE_MIB MiB, each from a server started afresh
# for it, downloads each RUNS times with curl to /dev/null (the files in the page cache: the first
# download warms it and is not counted), and prints one Markdown table: the median MiB/s of each,
# the zip's as a ratio to the file's (the target is 0.7 or more), and the server's peak memory
# (VmHWM of /proc/PID/status) after the downloads, beside an idle server's.
# Usage: bench/zip.sh   (build the native preset first)
# Settings (environment): FILES (1000), LARGE_MIB (1024), RUNS (5), BENCH_DIR (a fresh one
#   below TMPDIR, removed at the end).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
FILES=${FILES:-1000}
LARGE_MIB=${LARGE_MIB:-1024}
RUNS=${RUNS:-5}
program=$here/../build/native/cli/zarnwebserver
[ -x "$program" ] || { echo "zip: build the native preset first" >&2; exit 1; }
log() { echo "zip: $*" >&2; }

tmp=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/zarn-zip.XXXXXX")}
server=
cleanup() {
  if [ -n "$server" ]; then kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log "making $FILES files of 1 MiB and one of $LARGE_MIB MiB in $tmp"
mkdir -p "$tmp/www/folder" "$tmp/www/large"
head -c $((1 << 20)) /dev/urandom >"$tmp/one"
for i in $(seq -w 1 "$FILES"); do cp "$tmp/one" "$tmp/www/folder/f$i.bin"; done
head -c $((LARGE_MIB << 20)) /dev/urandom >"$tmp/www/large/large.bin"

# Starts a fresh server; sets server and port.
start() {
  : >"$tmp/err"
  "$program" --port 0 --root "$tmp/www" --list --local </dev/null >/dev/null 2>"$tmp/err" &
  server=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's|^zarnwebserver: serving .* at http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' "$tmp/err")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "zip: the server did not start" >&2
  cat "$tmp/err" >&2
  exit 1
}
stop() { kill -TERM "$server"; wait "$server" 2>/dev/null || true; server=; }
peak_mib() { awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$server/status"; }

# One row: the median MiB/s of RUNS downloads of the URL's path (after one not counted), the
# bytes of each, and the peak memory after them.
measure() {
  local path=$1 speeds=() bytes=0 line
  start
  curl -s -o /dev/null "http://127.0.0.1:$port/$path"
  for _ in $(seq "$RUNS"); do
    line=$(curl -s -o /dev/null -w '%{size_download} %{time_total}' "http://127.0.0.1:$port/$path")
    bytes=${line% *}
    speeds+=("$(awk -v b="$bytes" -v t="${line#* }" 'BEGIN {printf "%.0f", b / 1048576 / t}')")
  done
  median=$(printf '%s\n' "${speeds[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  peak=$(peak_mib)
  stop
  echo "$median $bytes $peak"
}

start
idle=$(peak_mib)
stop
log "the zip of folder/ ($RUNS downloads)"
read -r zip_speed zip_bytes zip_peak < <(measure "folder/?zip")
log "large/large.bin ($RUNS downloads)"
read -r file_speed file_bytes file_peak < <(measure "large/large.bin")
ratio=$(awk -v z="$zip_speed" -v f="$file_speed" 'BEGIN {printf "%.2f", z / f}')

echo
echo "### A folder's zip beside one file (zarnwebserver, curl to /dev/null, median of $RUNS)"
echo
echo "| download | bytes | MiB/s | to the file | peak memory (MiB) |"
echo "|---|---:|---:|---:|---:|"
echo "| zip of $FILES files of 1 MiB | $zip_bytes | $zip_speed | $ratio | $zip_peak |"
echo "| one file of $LARGE_MIB MiB | $file_bytes | $file_speed | 1.00 | $file_peak |"
echo "| (the idle server) | | | | $idle |"
