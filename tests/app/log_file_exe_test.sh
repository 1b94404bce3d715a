#!/usr/bin/env bash
# ZarnWebServer.exe's log file under load: the program runs under Wine with a log file in its
# registry, and 10000 requests from 64 clients at once reach it while the file is moved away
# (tests/cli/log_load.py checks every record of the file).
# Usage: log_file_exe_test.sh <ZarnWebServer.exe>   (in the test run's display and Wine prefix)
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../../scripts/wine-run.sh"
key='HKCU\Software\Tolvirra\Application\ZarnWebServer'
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  "$run" reg delete "$key" /f >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/root" "$work/logs"
printf 'hello' >"$work/root/f.txt"
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$run" reg delete "$key" /f >/dev/null 2>&1
"$run" reg add "$key\\ZarnWebServer" /v port /t REG_DWORD /d "$port" /f >/dev/null
"$run" reg add "$key\\Document" /v root /d "$(windows "$work/root")" /f >/dev/null
"$run" reg add "$key\\Document" /v logFile /d "$(windows "$work/logs/server.log")" /f >/dev/null
"$run" "$program" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/f.txt" && break
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: ZarnWebServer.exe ended before it served"; exit 1; }
  sleep 0.2
done
# The probe above is in the file too: start from an empty one.
sleep 0.5
: >"$work/logs/server.log"
timeout 170 python3 "$here/../cli/log_load.py" "$port" "${COUNT:-10000}" 64 "$work/logs/server.log"
