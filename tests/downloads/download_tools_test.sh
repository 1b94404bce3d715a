#!/usr/bin/env bash
# Real download tools against the headless program: curl and wget resume a partial file,
# aria2c fetches a large one over 8 connections at once, and curl asks for byte ranges and
# revalidates by date. Reports every check by name and the time each download took; ends
# non-zero if any failed.
# Usage: download_tools_test.sh [--long] [--wine <wine-run.sh>] <zarnwebserver>
#   --long  a 1 GiB file for aria2c (by hand) instead of 64 MiB
#   --wine  <zarnwebserver> is the Windows console program, run under Wine with this runner
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../cli/serve.sh"
big_mib=64
runner=
while [ $# -gt 1 ]; do
  case $1 in
    --long) big_mib=1024; shift ;;
    --wine) runner=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the settings store of this run, never the user's
trap 'serve_kill; rm -rf "$work"' EXIT
failed=()
fail() { echo "FAIL: $*"; failed+=("$*"); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; return 1; fi; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f s", b - a }'; }
for tool in curl wget aria2c; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

mkdir -p "$work/root" "$work/got"
root=$work/root
# Random bytes, so that a byte from the wrong offset cannot pass for the right one.
head -c $((3 << 20)) /dev/urandom >"$root/small.bin"
size=$(stat -c %s "$root/small.bin")
started=$(now)
head -c $((big_mib << 20)) /dev/urandom >"$root/big.bin"
big_sum=$(sha256sum <"$root/big.bin")
echo "downloads: made a $big_mib MiB file in $(since "$started")"

serve_init "$1" "$runner" || exit 1
serve_start "$work/server" "$root" || exit 1
url=http://127.0.0.1:$serve_port
echo "downloads: serving on port $serve_port"

echo "--- resuming a partial file"
head -c 1000000 "$root/small.bin" >"$work/got/curl.bin"
started=$(now)
timeout 60 curl -sS --max-time 30 -C - -o "$work/got/curl.bin" "$url/small.bin"
status=$?
check "curl -C - resumes (exit $status; 33 means the server ignored the range)" test "$status" -eq 0
check "curl -C - ends with the whole file ($(since "$started"))" cmp -s "$work/got/curl.bin" "$root/small.bin"

head -c 1000000 "$root/small.bin" >"$work/got/wget.bin"
started=$(now)
timeout 60 wget -c --tries=1 --timeout=10 --progress=dot:mega -O "$work/got/wget.bin" \
  "$url/small.bin" >"$work/wget.log" 2>&1
status=$?
check "wget -c resumes (exit $status)" test "$status" -eq 0
check "wget -c is answered 206 Partial Content" grep -q '206 Partial Content' "$work/wget.log" ||
  grep -E 'HTTP request sent|ignore|Refusing' "$work/wget.log"
check "wget -c ends with the whole file ($(since "$started"))" cmp -s "$work/got/wget.bin" "$root/small.bin"

echo "--- 8 connections at once"
started=$(now)
timeout 300 aria2c -x 8 -s 8 -k 1M --max-tries=1 --connect-timeout=5 --timeout=20 \
  --allow-overwrite=true --auto-file-renaming=false --file-allocation=none --summary-interval=0 \
  --console-log-level=error --download-result=hide --log="$work/aria2.info" --log-level=info \
  -d "$work/got" -o big.bin "$url/big.bin" >"$work/aria2.log" 2>&1
status=$?
took=$(since "$started")
if check "aria2c -x 8 -s 8 gets $big_mib MiB (exit $status, $took)" test "$status" -eq 0; then
  check "aria2c's copy has the file's sha256" test "$(sha256sum <"$work/got/big.bin")" = "$big_sum"
  # aria2c falls back to one connection when ranges are refused; then nothing was segmented.
  parts=$(awk '/Response received:/ { cuid = $5; next } cuid && /^HTTP\/1\.[01] 206 / { seen[cuid] = 1 }
    { cuid = "" } END { print length(seen) }' "$work/aria2.info")
  check "aria2c got parts over several connections ($parts answered 206)" test "$parts" -ge 2
else
  grep -E 'Exception|->' "$work/aria2.log" | sort | uniq -c | head -5
fi
rm -f "$work/got/big.bin" "$root/big.bin"

echo "--- ranges and revalidation"
head -c 100 "$root/small.bin" >"$work/first100"
tail -c 100 "$root/small.bin" >"$work/last100"
touch -r "$root/small.bin" "$work/same-date"
touch -d '2000-01-01 00:00:00 UTC' "$work/older-date"
modified=$(timeout 20 curl -sS --max-time 10 -I "$url/small.bin" | tr -d '\r' |
  sed -n 's/^[Ll]ast-[Mm]odified: *//p')
[ -n "$modified" ] || fail "a HEAD answer names the file's Last-Modified"
# answer NAME STATUS BODY CONTENT-RANGE CURL-OPTION...: the status, the body (a file it must
# equal, "whole" for the file itself, "" for none, "any" for one not looked at) and the
# Content-Range ("" for none).
answer() {
  local name=$1 want=$2 body=$3 range=$4
  shift 4
  local got
  rm -f "$work/body" "$work/head"
  got=$(timeout 20 curl -sS --max-time 10 -o "$work/body" -D "$work/head" -w '%{http_code}' \
    "$@" "$url/small.bin")
  local said
  said=$(tr -d '\r' <"$work/head" 2>/dev/null | sed -n 's/^[Cc]ontent-[Rr]ange: *//p')
  local why=""
  [ "$got" = "$want" ] || why="status $got, not $want"
  case $body in
    any) ;;
    "") [ ! -s "$work/body" ] || why="${why:+$why; }a body of $(stat -c %s "$work/body") bytes" ;;
    whole) cmp -s "$work/body" "$root/small.bin" || why="${why:+$why; }not the whole file" ;;
    *) cmp -s "$work/body" "$body" || why="${why:+$why; }not the right $(stat -c %s "$body") bytes" ;;
  esac
  [ "$said" = "$range" ] || why="${why:+$why; }Content-Range '$said', not '$range'"
  if [ -z "$why" ]; then echo "ok: $name"; else fail "$name: $why"; fi
}
answer "curl -r 0-99: the first 100 bytes" 206 "$work/first100" "bytes 0-99/$size" -r 0-99
answer "curl -r -100: the last 100 bytes" 206 "$work/last100" \
  "bytes $((size - 100))-$((size - 1))/$size" -r -100
answer "a range that starts past the end: 416" 416 any "bytes */$size" -r "$size-"
answer "curl -z with the file's own date: 304" 304 "" "" -z "$work/same-date"
answer "curl -z with an older date: the whole file" 200 whole "" -z "$work/older-date"
answer "If-Range with its Last-Modified: the range" 206 "$work/first100" "bytes 0-99/$size" \
  -r 0-99 -H "If-Range: $modified"
answer "If-Range with an older date: the whole file" 200 whole "" \
  -r 0-99 -H "If-Range: Sat, 01 Jan 2000 00:00:00 GMT"

if ! kill -0 "$serve_pid" 2>/dev/null; then
  fail "the server is still running after the downloads"
elif ! serve_stop; then
  fail "SIG$serve_signal stops the server within 10 s"
fi

if [ ${#failed[@]} -eq 0 ]; then echo "downloads: all checks passed"; exit 0; fi
echo "downloads: ${#failed[@]} failed:"
printf '  %s\n' "${failed[@]}"
exit 1
