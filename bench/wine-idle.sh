#!/usr/bin/env bash
# How much CPU ZarnWebServer.exe takes under Wine while no client comes: starts the built
# program on a virtual display in a Wine prefix of its own (a copy of the build's), waits for
# it to settle, and reads utime+stime of its process from /proc before and after SECONDS.
# Usage: bench/wine-idle.sh [SECONDS]   (default 10; build the windows preset first)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ZARN_WINEPREFIX=${ZARN_WINEPREFIX:-$here/../build/windows/wineprefix-idle}
source "$here/../scripts/wine-env.sh"
seconds=${1:-10}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
program=$ZARN_ROOT/build/windows/app/ZarnWebServer.exe
[ -f "$program" ] || { echo "wine-idle: build the windows preset first" >&2; exit 1; }
"$ZARN_ROOT/scripts/wine-prefix.sh"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])')
key='HKCU\Software\Tolvirra\Application\ZarnWebServer\ZarnWebServer'
wine reg add "$key" /v port /t REG_DWORD /d "$port" /f >/dev/null 2>&1

measure() {
  wine "$program" >/dev/null 2>&1 &
  local pid="" i
  for i in $(seq 100); do
    pid=$(pgrep -n -f 'ZarnWebServer\.exe' || true)
    if [ -n "$pid" ] && curl -s -0 -o /dev/null "http://127.0.0.1:$port/"; then break; fi
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "wine-idle: the program did not start" >&2; return 1; }
  sleep 2 # start-up work done
  local hz t0 t1 w0 w1
  hz=$(getconf CLK_TCK)
  ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
  switches() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {s += $2} END {print s + 0}'; }
  t0=$(ticks) w0=$(switches)
  sleep "$seconds"
  t1=$(ticks) w1=$(switches)
  echo "process: $(tr "\0" " " </proc/$pid/cmdline), $(ls /proc/$pid/task | wc -l) threads"
  echo "ZarnWebServer.exe under Wine, no clients, ${seconds} s: $((t1 - t0)) clock ticks of 1/$hz s" \
    "(utime+stime of pid $pid), $((w1 - w0)) context switches of its threads"
  kill "$pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
}

measure
