#!/usr/bin/env bash
# The open-file limit: started with a soft limit below its hard one, the program raises it to
# the hard one; started with a hard limit of 64 descriptors, 100 idle connections do not bring it
# down, the log says once that accepting is paused, and it serves again once they have closed.
# Usage: open_files_test.sh <zarnwebserver>
set -uo pipefail
here=$(dirname "$0")
source "$here/serve.sh"
[ $# -eq 1 ] || { sed -n '2,5s/^# \{0,1\}//p' "$0" >&2; exit 2; }
command -v prlimit >/dev/null || { echo "skipped: needs prlimit"; exit 0; }
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # nothing is stored: every setting is given
trap 'serve_kill; rm -rf "$work"' EXIT
mkdir -p "$work/root"
printf 'small' >"$work/root/a.txt"
program=$(realpath "$1")
failures=0
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi; }
# serve_pid is the time-out's; the program is its child (prlimit execs it).
program_pid() { pgrep -P "$serve_pid" | head -n 1; }
# The limit of the running program: "soft hard".
limits_of() { awk '/^Max open files/ {print $4, $5}' "/proc/$(program_pid)/limits"; }
answers() { [ "$(curl -s -0 --max-time 5 "http://127.0.0.1:$serve_port/a.txt")" = small ]; }
# Asks until answered, at most ten seconds.
answers_within() {
  for _ in $(seq 20); do answers && return 0; sleep 0.5; done
  return 1
}
paused_records() { grep -c '^Accepting paused: out of descriptors or memory'$'\r''$' "$work/server.out"; }

# The soft limit to the hard one; where the hard one is "unlimited", to the kernel's ceiling.
hard=$(ulimit -Hn)
if [ "$hard" = unlimited ]; then expected=$(cat /proc/sys/fs/nr_open); else expected=$hard; fi
if [ "$expected" -gt 256 ]; then
  serve_init "$program" || exit 1
  serve_command=(prlimit "--nofile=256:$hard" "${serve_command[@]}")
  serve_start "$work/server" "$work/root" || exit 1
  check "a soft limit below the hard one is raised to it" test "$(limits_of)" = "$expected $expected"
  check "it serves" answers
  serve_stop || { echo "FAIL: the server did not stop"; failures=$((failures + 1)); }
else
  echo "skipped: the hard limit ($hard) leaves nothing to raise"
fi

# 64 descriptors: 100 connections that send nothing take more than the program has. The
# sanitizers' runtime tests whether memory may be read through a pipe, which a process out of
# descriptors cannot make, and then reports a valid object as a wild one: not with them.
if grep -qa -e __asan_init -e __tsan_init "$program"; then
  echo "skipped: out of descriptors under a sanitizer, whose own checks need one"
  [ "$failures" -eq 0 ]
  exit
fi
serve_init "$program" || exit 1
serve_command=(prlimit --nofile=64:64 "${serve_command[@]}")
serve_start "$work/server" "$work/root" || exit 1
timeout 60 python3 - "$serve_port" 100 6 >"$work/holder.out" 2>&1 <<'PY' &
import socket, sys, time
port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
held = [socket.create_connection(("127.0.0.1", port), timeout=5) for _ in range(count)]
print("ready %d" % len(held), flush=True)
time.sleep(seconds)
for s in held:
    s.close()
print("closed", flush=True)
PY
holder=$!
for _ in $(seq 100); do grep -q '^ready' "$work/holder.out" && break; sleep 0.1; done
check "100 connections are taken by the system" grep -q '^ready 100$' "$work/holder.out"
sleep 2 # the program takes what its descriptors allow and then finds no more
check "the program is still running with 100 connections held" kill -0 "$(program_pid)"
check "the log says once that accepting is paused" test "$(paused_records)" = 1
wait "$holder"
check "once they have closed it serves again" answers_within
check "the pause is said once, not again" test "$(paused_records)" = 1
serve_stop || { echo "FAIL: the server did not stop"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || { echo "--- log:"; head -c 2000 "$work/server.out"; echo "--- standard error:"; cat "$work/server.err"; }
[ "$failures" -eq 0 ]
