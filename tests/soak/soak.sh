#!/usr/bin/env bash
# Soaks the headless program with clients that cost a server the most: clients that hang up
# (or reset) as soon as they asked for a large file, 8-connection segmented downloads that
# drop their extra connections early, and a flood of idle connections from one address while
# another address downloads. Reports every check by name and ends non-zero if any failed.
# Usage: soak.sh [--long] [--wine <wine-run.sh>] <zarnwebserver>
#   --long  rounds and durations for a run by hand (minutes, not seconds)
#   --wine  <zarnwebserver> is the Windows console program, run under Wine with this runner
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../cli/bound-port.sh"
long=0
runner=
while [ $# -gt 1 ]; do
  case $1 in
    --long) long=1; shift ;;
    --wine) runner=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
server=$1

if [ "$long" -eq 1 ]; then
  hangup_rounds=20 aria_runs=10 flood_seconds=60 server_limit=1800
else
  hangup_rounds=2 aria_runs=2 flood_seconds=8 server_limit=120
fi
clients="timeout 120 python3 $here/clients.py"

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the settings store of this run, never the user's
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=()
fail() { echo "FAIL: $*"; failed+=("$*"); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
# Runs one of the python clients; its own FAIL lines count as failed checks.
run_clients() {
  local line
  while IFS= read -r line; do
    echo "$line"
    case $line in FAIL:*) failed+=("${line#FAIL: }") ;; esac
  done < <($clients "$@"; echo "exit: $?")
}

mkdir -p "$work/root" "$work/download"
head -c $((8 << 20)) /dev/urandom >"$work/root/big.bin"
printf 'small\n' >"$work/root/small.txt"
root=$work/root
stop_signal=TERM
if [ -n "$runner" ]; then
  stop_signal=INT
  "$(dirname "$runner")/wine-prefix.sh" || { echo "FAIL: no Wine prefix"; exit 1; }
  root="Z:$(printf '%s' "$work/root" | tr / '\\')"
fi

# Starts the server on a port the system chooses; sets pid and port.
start_server() {
  : >"$work/err"
  timeout -s KILL "$server_limit" ${runner:+"$runner"} "$server" --port 0 --root "$root" \
    </dev/null >>"$work/out" 2>>"$work/err" &
  pid=$!
  port=$(bound_port "$work/err" "$pid")
  [ -n "$port" ] || { echo "FAIL: the server did not start"; cat "$work/err"; exit 1; }
  echo "soak: serving on port $port"
}

# Whether the server is still running and answering; says how it failed when not, and starts
# another one so that the later phases are still tried.
alive() {
  local after=$1
  if kill -0 "$pid" 2>/dev/null; then
    echo "ok: the server is alive after $after"
    $clients fetch "$port" /small.txt >/dev/null && { echo "ok: it still answers"; return 0; }
    fail "the server still answers after $after (alive, but a download timed out)"
    kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  else
    wait "$pid"; local status=$?
    local how="exit status $status"
    [ "$status" -gt 128 ] && how="killed by signal $((status - 128)) ($(kill -l $((status - 128))))"
    fail "the server is alive after $after: it ended, $how"
  fi
  pid=
  start_server
}

start_server

echo "--- early hang-ups"
run_clients hangups "$port" /big.bin 30 "$hangup_rounds"
alive "30 clients hung up on a large file"

echo "--- segmented downloads"
if command -v aria2c >/dev/null; then
  for run in $(seq "$aria_runs"); do
    rm -f "$work/download/big.bin"
    timeout 60 aria2c -x 8 -s 8 -k 1M --max-tries=1 --connect-timeout=5 --timeout=10 \
      --allow-overwrite=true --auto-file-renaming=false --summary-interval=0 \
      --console-log-level=error --download-result=hide -d "$work/download" -o big.bin \
      "http://127.0.0.1:$port/big.bin" >"$work/aria2.log" 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
      fail "aria2c -x 8 run $run ended with status $status"
      grep -E 'Exception|->' "$work/aria2.log" | sort | uniq -c | head -5
      continue
    fi
    check "aria2c -x 8 run $run got the file whole" cmp -s "$work/download/big.bin" "$work/root/big.bin"
  done
else
  fail "aria2c is missing (scripts/install-deps.sh installs it)"
fi
alive "segmented downloads"

echo "--- idle flood from 127.0.0.2"
run_clients flood "$port" /small.txt 127.0.0.2 400 "$flood_seconds" 127.0.0.1
alive "400 idle connections"

echo "--- stop"
# Wine turns SIGINT into the console's Ctrl+C event; SIGTERM would end the process outright.
kill -"$stop_signal" "$pid"
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "SIG$stop_signal stops the server within 15 s"
else
  wait "$pid"; status=$?; pid=
  check "SIG$stop_signal stops the server with status 0 (was $status)" test "$status" -eq 0
fi

if [ ${#failed[@]} -eq 0 ]; then echo "soak: all checks passed"; exit 0; fi
echo "soak: ${#failed[@]} failed:"
printf '  %s\n' "${failed[@]}"
exit 1
