#!/usr/bin/env bash
# The log file under load: 10000 requests from 64 clients at once while the file is moved away
# (tests/cli/log_load.py), against the headless program.
# Usage: log_file_load_test.sh <zarnwebserver>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bound-port.sh"
server=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the settings store of this run, never the user's
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/logs"
printf 'hello' >"$work/root/f.txt"
"$server" --port 0 --root "$work/root" --log "$work/logs/server.log" \
  >"$work/out" 2>"$work/err" </dev/null &
pid=$!
port=$(bound_port "$work/err" "$pid") || { echo "FAIL: the server did not start"; cat "$work/err"; exit 1; }
timeout 120 python3 "$here/log_load.py" "$port" "${COUNT:-10000}" 64 "$work/logs/server.log" "$work/out"
