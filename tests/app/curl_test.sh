#!/usr/bin/env bash
# ZarnWebServer.exe answering a Linux client: the program runs under Wine with a port and a
# document root put into its registry, curl asks it from the Linux side of the loopback.
# Usage: curl_test.sh <ZarnWebServer.exe>   (in the test run's display and Wine prefix)
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../../scripts/wine-run.sh"
fail() { echo "curl_test: $*" >&2; exit 1; }
command -v curl >/dev/null || fail "curl is missing"

key='HKCU\Software\Tolvirra\Application\ZarnWebServer'
folder=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  "$run" reg delete "$key" /f >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap cleanup EXIT

mkdir -p "$folder/root/sub"
printf '<html>from Linux</html>' >"$folder/root/index.html"
printf 'plain text\n' >"$folder/root/sub/notes.txt"
# A port nothing listens on: bound with port 0 and let go.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
root="Z:$(printf '%s' "$folder/root" | tr / '\\')"

"$run" reg delete "$key" /f >/dev/null 2>&1 || true
"$run" reg add "$key\\ZarnWebServer" /v port /t REG_DWORD /d "$port" /f >/dev/null
"$run" reg add "$key\\Document" /v root /d "$root" /f >/dev/null

"$run" "$program" </dev/null >/dev/null 2>&1 &
pid=$!
url="http://127.0.0.1:$port"
for _ in $(seq 1 100); do
  curl -s -o /dev/null --max-time 2 "$url/" && break
  sleep 0.2
done

body=$(curl -s --max-time 5 -D "$folder/head" "$url/")
[ "$body" = '<html>from Linux</html>' ] || fail "GET / gave: $body"
tr -d '\r' <"$folder/head" >"$folder/head.txt"
head -1 "$folder/head.txt" | grep -qx 'HTTP/1.0 200 OK' || fail "status: $(head -1 "$folder/head.txt")"
grep -qx 'Server: ZarnWebServer 1.1 ' "$folder/head.txt" || fail "no Server header"
grep -qx 'Content-Type: text/html' "$folder/head.txt" || fail "no text/html type"
grep -qx 'Content-Length: 23' "$folder/head.txt" || fail "wrong length"

[ "$(curl -s --max-time 5 "$url/sub/notes.txt")" = 'plain text' ] || fail "GET /sub/notes.txt"
[ "$(curl -s --max-time 5 -o /dev/null -w '%{http_code}' "$url/missing.html")" = 404 ] ||
  fail "missing file not 404"
[ "$(curl -s --max-time 5 "$url/missing.html")" = 'Sorry, File Not Found' ] || fail "404 body"
[ "$(curl -s --max-time 5 -I -o /dev/null -w '%{http_code}' "$url/sub/notes.txt")" = 200 ] ||
  fail "HEAD"
[ "$(curl -s --max-time 5 -X POST -o /dev/null -w '%{http_code}' "$url/")" = 400 ] ||
  fail "POST not 400"
echo "curl_test: passed"
