#!/usr/bin/env bash
# ZarnWebServer.exe serving the browser test's site: the program runs under Wine with the site
# as its document root and folder listings on in its registry, and headless Chromium on the
# Linux side opens the page and checks everything on it (tests/browser/browser_test.mjs).
# Usage: browser_exe_test.sh <ZarnWebServer.exe>   (in the test run's display and Wine prefix)
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../../scripts/wine-run.sh"
site="$here/../browser/site"
fail() { echo "FAIL: $*"; exit 1; }
[ -d "$here/../browser/node_modules/puppeteer-core" ] ||
  fail "puppeteer-core is missing (scripts/install-deps.sh installs it)"
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || fail "$chromium is missing (scripts/install-deps.sh installs it)"

key='HKCU\Software\Tolvirra\Application\ZarnWebServer'
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  "$run" reg delete "$key" /f >/dev/null 2>&1
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
root="Z:$(cd "$site" && pwd | tr / '\\')"
"$run" reg delete "$key" /f >/dev/null 2>&1
"$run" reg add "$key\\ZarnWebServer" /v port /t REG_DWORD /d "$port" /f >/dev/null
"$run" reg add "$key\\Document" /v root /d "$root" /f >/dev/null
"$run" reg add "$key\\Document" /v listing /t REG_DWORD /d 1 /f >/dev/null

"$run" "$program" </dev/null >/dev/null 2>&1 &
pid=$!
url="http://127.0.0.1:$port/"
for _ in $(seq 1 100); do
  curl -s -o /dev/null --max-time 2 "$url" && break
  kill -0 "$pid" 2>/dev/null || fail "ZarnWebServer.exe ended before it served"
  sleep 0.2
done
echo "browser_exe: ZarnWebServer.exe serves $root on port $port"
CHROMIUM=$chromium BROWSER_TEST_LIMIT_S=120 timeout -s KILL 130 node "$here/../browser/browser_test.mjs" "$url"
