#!/usr/bin/env bash
# The bytes the headless program writes to standard output and standard error, compared with
# the texts exactly: the same on Linux and for the Windows console program under Wine, whose C
# runtime would turn each "\n" into "\r\n" in text mode (a log line would end in "\r\r\n").
# Usage: console_bytes_test.sh <zarnwebserver> [<wine-run.sh>]   (with Wine: the .exe)
set -uo pipefail
source "$(dirname "$0")/bound-port.sh"
program=$1
runner=${2:-}
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the Linux settings store; Wine's registry is not written
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
# Whether the file holds exactly the text, byte for byte.
holds() { cmp -s "$1" <(printf '%s' "$2"); }
shown() { od -c "$1" | head -20; }

japanese=$'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt' # 日本語.txt: continuation bytes 0x97, 0x9C, 0x9E
mkdir -p "$work/root"
printf 'alpha\n' >"$work/root/a.txt"
printf 'nihongo\n' >"$work/root/$japanese"
root=$work/root
log_file=$work/log.txt
if [ -n "$runner" ]; then
  "$(dirname "$runner")/wine-prefix.sh" || { echo "FAIL: no Wine prefix"; exit 1; }
  root="Z:$(printf '%s' "$work/root" | tr / '\\')" # the same folder as Wine's programs see it
  log_file="Z:$(printf '%s' "$work/log.txt" | tr / '\\')"
fi
run() { timeout 60 ${runner:+"$runner"} "$program" "$@" </dev/null; }

# Refusals and the usage text: standard error and standard output alone.
run --port abc >"$work/out" 2>"$work/err"; status=$?
check "a refused port: exit 2" test "$status" -eq 2
check "a refused port: nothing on standard output" test ! -s "$work/out"
holds "$work/err" $'zarnwebserver: Invalid port number.\n' ||
  { fail "a refused port: standard error is not the text alone"; shown "$work/err"; }
run --help >"$work/out" 2>"$work/err"; status=$?
check "--help: exit 0 and nothing on standard error" bash -c "[ $status -eq 0 ] && [ ! -s '$work/err' ]"
check "--help: the usage text ends its lines in LF only" \
  bash -c "head -1 '$work/out' | grep -q '^Usage: zarnwebserver' && ! grep -q $'\r' '$work/out'"

# A raw request (printf %b escapes, NUL included) on a connection of its own; prints the
# answer's status line.
raw() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf '%b' "$1" >&3
  timeout 10 head -n 1 <&3 | tr -d '\r'
  exec 3<&-
}

# Serving: the start line on standard error, the log on standard output and in the log file.
${runner:+"$runner"} "$program" --port 0 --root "$root" --log "$log_file" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
port=$(bound_port "$work/err" "$pid")
if [ -z "$port" ]; then
  fail "the server did not start"; shown "$work/err"
  echo "console bytes tests: $failures failed"; exit 1
fi
start_line="zarnwebserver: serving $root at http://127.0.0.1:$port/"$'\n'
# The start line, then one line for each other address of the machine, each ending in LF alone.
start_lines_only() {
  head -n 1 "$work/err" | cmp -s - <(printf '%s' "$start_line") &&
    ! tail -n +2 "$work/err" | grep -qvxE "zarnwebserver: also at http://[^ ]+:$port/" &&
    ! grep -q $'\r' "$work/err" && [ "$(tail -c 1 "$work/err" | od -An -c | tr -d ' ')" = '\n' ]
}
for _ in $(seq 20); do start_lines_only && break; sleep 0.1; done
start_lines_only || { fail "the start line and the address lines are not the texts alone"; shown "$work/err"; }
body=$(curl -s --http1.0 -A '' --max-time 10 "http://127.0.0.1:$port/a.txt")
check "GET with curl is answered" test "$body" = alpha
# C1 controls, 8-bit and in UTF-8, would drive an 8-bit terminal: shown as \xHH; the bytes of a
# Japanese name are letters and stay. A NUL in the request line gets 400, the line shown whole.
check "a request line with C1 controls is answered 404" \
  test "$(raw 'GET /\x9b2J\xc2\x9b31m HTTP/1.0\r\n\r\n')" = 'HTTP/1.0 404 Not Found'
check "a Japanese name as sent is served" \
  test "$(raw "GET /$japanese HTTP/1.0\\r\\n\\r\\n")" = 'HTTP/1.0 200 OK'
check "a request line with a NUL gets 400 Bad Request" \
  test "$(raw 'GET /a.txt\0/../outside/secret.txt HTTP/1.0\r\n\r\n')" = 'HTTP/1.0 400 Bad Request'
crlf=$'\r\n'
expected="DATE [127.0.0.1]  GET /a.txt HTTP/1.0$crlf    Transfer completed $root\\a.txt  6 bytes$crlf"
expected+="DATE [127.0.0.1]  GET /\\x9B2J\\xC2\\x9B31m HTTP/1.0$crlf"
expected+="    Failed to open file: $root\\\\x9B2J\\xC2\\x9B31m$crlf"
expected+="DATE [127.0.0.1]  GET /$japanese HTTP/1.0$crlf"
expected+="    Transfer completed $root\\$japanese  8 bytes$crlf"
expected+="DATE [127.0.0.1]  GET /a.txt\\x00/../outside/secret.txt HTTP/1.0$crlf"
for _ in $(seq 50); do grep -q 'secret' "$work/out" && break; sleep 0.1; done
kill -INT "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "SIGINT did not stop the server within ten seconds"; fi
wait "$pid" 2>/dev/null
pid=
# The local time is the only part that changes from run to run.
dated() { sed -E 's/^[A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} /DATE /' "$1"; }
dated "$work/out" >"$work/log"
check "no CR CR LF on standard output" bash -c "! grep -q $'\r\r' '$work/out'"
holds "$work/log" "$expected" || { fail "the log is not the texts exactly"; shown "$work/out"; }
dated "$work/log.txt" >"$work/log-file"
holds "$work/log-file" "$expected" || { fail "the log file is not the texts exactly"; shown "$work/log.txt"; }
check "the start and address lines are all standard error holds after the stop" start_lines_only

echo "console bytes tests: $failures failed"
[ "$failures" -eq 0 ]
