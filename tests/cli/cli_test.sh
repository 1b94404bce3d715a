#!/usr/bin/env bash
# End-to-end tests of the headless program: started as a user would, driven over HTTP.
# Usage: cli_test.sh [--wine <wine-run.sh>] <zarnwebserver>
#   --wine  <zarnwebserver> is the Windows console program, run under Wine with this runner: it
#           sees paths as Z:\..., keeps its settings in the registry of the runner's prefix (give
#           it one of its own in ZARN_WINEPREFIX) and stops on Ctrl+C (SIGINT); what it writes
#           must be the same bytes as on Linux
set -uo pipefail
source "$(dirname "$0")/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
[ $# -eq 1 ] || { sed -n '2,7s/^# \{0,1\}//p' "$0" >&2; exit 2; }
server=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the settings store of these tests, never the user's
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
skip() { echo "skipped: $*"; }

serve_init "$server" "$runner" || exit 1
# How long a start or a log line may take, in tenths of a second: a Wine process starts slowly.
tenths=50
stop_name=SIGTERM
if [ -n "$runner" ]; then
  tenths=150
  stop_name="Ctrl+C (SIGINT)"
fi
# A run that ends by itself: a refusal, --help, --version.
run() { timeout -s KILL 60 "${serve_command[@]}" "$@" </dev/null; }
# The key of the Windows program's settings, below which all its values are.
settings_key='HKCU\Software\Tolvirra\Application\zarnwebserver'
# Prints a line for each stored value: a file below XDG_CONFIG_HOME, or a value below the key in
# the registry of the runner's prefix.
stored_values() {
  if [ -n "$runner" ]; then
    timeout 60 "$runner" reg query "$settings_key" /s </dev/null 2>/dev/null | grep 'REG_'
  else
    find "$XDG_CONFIG_HOME" -type f 2>/dev/null
  fi
}
stores_nothing() { [ -z "$(stored_values)" ]; }
# Back to the first-start settings.
forget_settings() {
  if [ -n "$runner" ]; then
    timeout 60 "$runner" reg delete "$settings_key" /f </dev/null >/dev/null 2>&1
  fi
  rm -rf "$XDG_CONFIG_HOME"
}
forget_settings # the prefix outlives a run
root=$(serve_path "$work/root") # the root as the program sees and names it

mkdir -p "$work/root/sub"
printf 'x' > "$work/root/sub/x.txt"
printf 'alpha\n' > "$work/root/a.txt"
printf '<p>index</p>' > "$work/root/index.html"

# A raw request over bash's /dev/tcp; prints the answer.
request() {
  local port=$1 text=$2
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf '%b' "$text" >&3
  timeout 10 cat <&3
  exec 3<&-
}

# Whether a TCP connection to the address (IPv6 without brackets) and port is taken within 5 s.
reachable() {
  timeout 5 python3 -c '
import socket, sys
family = socket.AF_INET6 if ":" in sys.argv[1] else socket.AF_INET
s = socket.socket(family)
s.settimeout(4)
try:
    s.connect((sys.argv[1], int(sys.argv[2])))
except OSError:
    sys.exit(1)' "$1" "$2"
}

refused() { ! reachable "$@"; }
# Whether the server on the port takes 127.0.0.1 and refuses 127.0.0.2.
local_only() { reachable 127.0.0.1 "$1" && refused 127.0.0.2 "$1"; }

# Whether the system has the IPv6 loopback address.
has_ipv6_loopback() {
  python3 -c 'import socket; socket.socket(socket.AF_INET6).bind(("::1", 0))' 2>/dev/null
}

# The machine's first IPv4 address that is not a loopback one, or nothing.
own_address() {
  ip -4 -o addr show scope global 2>/dev/null | awk '{ sub("/.*", "", $4); print $4; exit }'
}

# Starts the server in the background with the options; sets pid.
launch() {
  timeout -s KILL 120 "${serve_command[@]}" "$@" </dev/null >>"$work/out" 2>>"$work/err" &
  pid=$!
}

# Starts the server on a port the system chooses; sets pid, and port from the start line.
start() {
  : >"$work/out"; : >"$work/err" # emptied before the server starts, not by its shell
  launch --port 0 "$@"
  port=$(bound_port "$work/err" "$pid" "$tenths")
}

# Waits up to five seconds (natively) for a line with the fixed text in the file.
wait_for() {
  local file=$1 text=$2
  for _ in $(seq "$tenths"); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Whether the file holds exactly the text, byte for byte.
holds() { cmp -s "$1" <(printf '%s' "$2"); }
# Whether a refused run ($work/o, $work/e) ended with status 2, wrote nothing on standard output
# and the text alone on standard error.
refused_alone() { [ "$1" -eq 2 ] && [ ! -s "$work/o" ] && holds "$work/e" "$2"; }

# Waits up to ten seconds (natively) for the process to end; sets status to its exit status, or
# "hung".
await() {
  local p=$1
  status=hung
  for _ in $(seq $((2 * tenths))); do
    if ! kill -0 "$p" 2>/dev/null; then wait "$p"; status=$?; return; fi
    sleep 0.1
  done
}

# Stops the server with the platform's stop (SIGTERM, under Wine Ctrl+C); sets status.
stop_server() {
  kill -"$serve_signal" "$pid"
  await "$pid"
}

run --help >"$work/o"; status=$?
check "--help exits 0" bash -c "[ $status -eq 0 ] && grep -q 'Usage: zarnwebserver' '$work/o'"
check "--help names --list" grep -q '^--list lists the folders' "$work/o"
check "--help names --local" grep -q '^--local serves this computer only' "$work/o"
check "--help names --qr" grep -q -- '--qr shows the QR code' "$work/o"
run --version >"$work/o"; status=$?
check "--version names the version" \
  bash -c "[ $status -eq 0 ] && grep -qE '^zarnwebserver [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' '$work/o'"
check "--version lists the version resource's strings" grep -qE '^ProductVersion +[0-9]+, [0-9]+, [0-9]+, [0-9]+$' "$work/o"
run --bogus >/dev/null 2>&1; check "an unknown option exits 2" test $? -eq 2
run --port 65536 >/dev/null 2>"$work/e"; status=$?
check "an invalid port exits 2 with the dialog's text" bash -c "[ $status -eq 2 ] && grep -q 'Invalid port number.' '$work/e'"
run --root "$(serve_path "$work/missing")" >/dev/null 2>"$work/e"; status=$?
check "a missing root exits 2 with the dialog's text" bash -c "[ $status -eq 2 ] && grep -q 'Document root path does not exist.' '$work/e'"
run --root "$(serve_path "$work/root/a.txt")" >"$work/o" 2>"$work/e"; status=$?
check "a plain file as root exits 2 with the dialog's text" \
  refused_alone "$status" $'zarnwebserver: Document root path does not exist.\n'

# The command line's port is digits only, 0 to 65535: what atoi would take is a typing error.
for bad in '' abc 80abc 0x50 ' 80' '80 ' +80 -1 65536 4294967376; do
  run --port "$bad" --root "$root" --save >"$work/o" 2>"$work/e"; status=$?
  check "--port '$bad' exits 2 with the dialog's text alone" \
    refused_alone "$status" $'zarnwebserver: Invalid port number.\n'
done
check "a refused --port stores nothing" stores_nothing

# Stored settings: --save keeps them, a failed check stores nothing.
run --port 70000 --root "$root" --save >/dev/null 2>"$work/e"; status=$?
check "--save with an invalid port exits 2" test "$status" -eq 2
check "--save with an invalid port stores nothing" stores_nothing
run --port 8 --root "$(serve_path "$work/missing")" --save >/dev/null 2>&1; status=$?
check "--save with a missing root exits 2 and stores nothing" \
  bash -c "[ $status -eq 2 ] && [ -z \"\$1\" ]" _ "$(stored_values)"
saved_port=$((20000 + RANDOM % 40000))
: >"$work/out"; : >"$work/err"
launch --port "$saved_port" --root "$root" --list --save
wait_for "$work/err" serving
stop_server
check "--save stores the settings where the checks above found none" test -n "$(stored_values)"
: >"$work/err"
launch
wait_for "$work/err" serving
check "a later run serves the saved root on the saved port" \
  bash -c "printf 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/tcp/127.0.0.1/$saved_port && grep -qF 'serving $root at http://127.0.0.1:$saved_port/' '$work/err'"
answer=$(request "$saved_port" 'GET /sub/ HTTP/1.0\r\n\r\n')
check "a later run lists folders as --list --save stored" \
  bash -c "printf '%s' \"\$1\" | grep -qF '<a href=\"x.txt\"><span class=\"i i-text\" aria-hidden=\"true\"></span>x.txt</a>'" _ "$answer"
stop_server
forget_settings # the runs below start from the first-start settings

# Serving, the log on standard output, escaping of what a client sent.
if start --root "$root"; then
  check "--port 0 serves on the port the system chose, named in the start line" test "$port" -gt 0
  answer=$(request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n')
  check "GET serves the file" bash -c "printf '%s' \"\$1\" | grep -q '^alpha$'" _ "$answer"
  request "$port" 'GET /x\001\033[2J HTTP/1.0\r\n\r\n' >/dev/null
  wait_for "$work/out" 'GET /x'
  check "the log shows the request line" grep -qF '[127.0.0.1]  GET /a.txt HTTP/1.0' "$work/out"
  check "the log shows the transfer" grep -qF "    Transfer completed $root\\a.txt  6 bytes" "$work/out"
  check "control characters from a client are shown as \\xHH" grep -qF 'GET /x\x01\x1B[2J HTTP/1.0' "$work/out"
  check "no raw escape character reaches the terminal" bash -c "! grep -q $'\x1b' '$work/out'"
  answer=$(request "$port" 'GET /sub?q HTTP/1.0\r\n\r\n')
  check "a folder without its slash is moved to the name with it" \
    bash -c "printf '%s' \"\$1\" | grep -q \$'^HTTP/1.0 301 Moved Permanently\r\$' && printf '%s' \"\$1\" | grep -q \$'^Location: /sub/?q\r\$'" _ "$answer"
  answer=$(request "$port" 'GET /sub/ HTTP/1.0\r\n\r\n')
  check "without --list a folder without index.html is not found" \
    bash -c "printf '%s' \"\$1\" | grep -q '^HTTP/1.0 404 Not Found'" _ "$answer"
  check "the log shows the move" grep -qxF "    Moved $root\\sub to /sub/?q"$'\r' "$work/out"
  if has_ipv6_loopback; then
    answer=$(curl -sg --max-time 10 "http://[::1]:$port/a.txt")
    check "GET over ::1 serves the file" test "$answer" = alpha
    wait_for "$work/out" '[::1]'
    check "the log shows an IPv6 peer in brackets" grep -qF '[::1]  GET /a.txt HTTP/1.1' "$work/out"
  else
    echo "skipped: IPv6 requests (no ::1 on this system)"
  fi
  other=$(own_address)
  if [ -n "$other" ]; then
    check "everyone on the network reaches the server ($other)" reachable "$other" "$port"
  else
    echo "skipped: a request to a network address (none but loopback on this system)"
  fi

  # A port in use: the log texts, the reason on standard error, exit status 1.
  run --port "$port" --root "$root" >"$work/out2" 2>"$work/err2"; status=$?
  check "a port in use exits 1" test "$status" -eq 1
  check "a port in use logs Bind failed and terminated" \
    bash -c "[ \"\$(cat '$work/out2')\" = \$'Bind failed.\r\nHTTPListener terminated.\r' ]"
  check "a port in use names the port on standard error" grep -q "port $port" "$work/err2"

  stop_server
  check "$stop_name stops the server with status 0" test "$status" = 0
  [ -z "$runner" ] || skip "SIGTERM (it ends a Wine process at once: Ctrl+C is the console's stop)"
else
  fail "the server did not start"
fi

# --list: a folder without index.html is listed, and the listing logged.
if start --root "$root" --list; then
  answer=$(request "$port" 'GET /sub/ HTTP/1.0\r\n\r\n')
  check "--list lists a folder without index.html" \
    bash -c "printf '%s' \"\$1\" | grep -qF '<a href=\"x.txt\"><span class=\"i i-text\" aria-hidden=\"true\"></span>x.txt</a>'" _ "$answer"
  answer=$(request "$port" 'GET / HTTP/1.0\r\n\r\n')
  check "--list still serves a folder's index.html" test "${answer: -12}" = '<p>index</p>'
  wait_for "$work/out" 'Listing sent'
  check "the listing is logged with its count" \
    grep -qxF "    Listing sent $root\\sub\\  1 entries"$'\r' "$work/out"
  stop_server
else
  fail "the server did not start with --list"
fi

# --local: loopback only, kept by --save.
: >"$work/out"; : >"$work/err"
launch --port 0 --root "$root" --local --save
port=$(bound_port "$work/err" "$pid" "$tenths")
if [ -n "$port" ] && [ "$port" -gt 0 ]; then
  answer=$(request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n')
  check "--local serves 127.0.0.1" bash -c "printf '%s' \"\$1\" | grep -q '^alpha$'" _ "$answer"
  if has_ipv6_loopback; then
    answer=$(curl -sg --max-time 10 "http://[::1]:$port/a.txt")
    check "--local serves ::1" test "$answer" = alpha
  fi
  check "--local refuses 127.0.0.2, another address of this computer" refused 127.0.0.2 "$port"
  check "--local gives out no URL of another address" bash -c '! grep -q "also at" "$1"' _ "$work/err"
  other=$(own_address)
  if [ -n "$other" ]; then
    check "--local refuses the network address $other" refused "$other" "$port"
  else
    echo "skipped: refusing a network address (none but loopback on this system)"
  fi
  stop_server
  : >"$work/out"; : >"$work/err"
  launch --port "$port"
  wait_for "$work/err" serving
  check "a later run is still local only, as --local --save stored" \
    local_only "$port"
  stop_server
else
  fail "the server did not start with --local"
fi
forget_settings

# SIGINT while a client holds a connection open; --trace on standard error.
if start --root "$root" --trace; then
  exec 4<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /a.txt HTTP/1.0\r\n' >&4
  sleep 0.2
  kill -INT "$pid"
  await "$pid"
  check "SIGINT stops the server with status 0" test "$status" = 0
  exec 4<&-
  check "--trace writes trace lines to standard error" grep -q 'HTTPListener::HTTPListener()' "$work/err"
else
  fail "the server did not start with --trace"
fi

# A transfer still running when the drain time is over is cut, and logged as cut.
truncate -s 64M "$work/root/big.bin"
if start --root "$root"; then
  # A client that never reads: with a small receive buffer the transfer stalls at once.
  timeout 30 python3 -c '
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
s.connect(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"GET /big.bin HTTP/1.0\r\n\r\n")
time.sleep(30)' "$port" &
  client=$!
  if wait_for "$work/out" 'GET /big.bin'; then
    stop_server
    check "a stop with a stalled transfer still ends with status 0" test "$status" = 0
    check "the transfer cut by the stop is logged as aborted" \
      grep -qxF "    Transfer aborted $root\\big.bin"$'\r' "$work/out"
  else
    fail "the stalled client's request was not logged"
  fi
  kill "$client" 2>/dev/null; wait "$client" 2>/dev/null
else
  fail "the server did not start for the stalled transfer"
fi

# Runs the command until it succeeds, at most five seconds (natively); fails when it never did.
eventually() {
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Asks the server on $port for /a.txt, a tenth of a second apart, until the command succeeds or
# a start's time has passed (a request that hangs waits 10 s); the caller checks what came of it.
ask_until() {
  local deadline=$((SECONDS + tenths / 10 + 1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/null
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The addresses to give out, in a network namespace of this test's own: loopback, an interface
# that is up with an IPv4 and an IPv6 address (and a link-local one the system adds), and one
# that is down. Only these are listed, one line each after the start line.
# A Wine program's sockets and its list of addresses are made by its prefix's wineserver and
# services, wherever they were started: ended first, they start again in the namespace with it.
end_wineserver() {
  [ -z "$runner" ] ||
    (source "$(dirname "$runner")/wine-env.sh" && { wineserver -k; wineserver -w; }) >/dev/null 2>&1
}
if [ -n "$runner" ] && [ -z "${ZARN_WINEPREFIX:-}" ]; then
  skip "the addresses in a network namespace (under Wine it needs a prefix of this test's own, ZARN_WINEPREFIX)"
elif unshare -n true 2>/dev/null; then
  : >"$work/out"; : >"$work/err"
  end_wineserver
  unshare -n bash -c '
    ip link set lo up &&
    ip link add v0 type veth peer name v1 && ip link add v2 type veth peer name v3 &&
    ip addr add 10.200.0.1/24 dev v0 && ip -6 addr add fd42::1/64 dev v0 nodad &&
    ip addr add 10.201.0.1/24 dev v2 &&
    ip link set v0 up && ip link set v1 up || exit 9
    exec "$@"' _ "${serve_command[@]}" --port 0 --root "$root" </dev/null >>"$work/out" 2>>"$work/err" &
  pid=$!
  if port=$(bound_port "$work/err" "$pid" "$tenths"); then
    eventually grep -q 'also at .*fd42' "$work/err"
    check "the start line is followed by the URLs of the up interfaces' addresses, IPv6 in brackets" \
      holds "$work/err" "zarnwebserver: serving $root at http://127.0.0.1:$port/
zarnwebserver: also at http://10.200.0.1:$port/
zarnwebserver: also at http://[fd42::1]:$port/
"
    check "a listed address serves" bash -c "nsenter --net=/proc/$pid/ns/net curl -sf --max-time 5 http://10.200.0.1:$port/a.txt | grep -q alpha"
  else
    fail "the server did not start in a network namespace"
  fi
  stop_server
  : >"$work/out"; : >"$work/err"
  end_wineserver
  unshare -n bash -c 'ip link set lo up && exec "$@"' _ "${serve_command[@]}" --port 0 --root "$root" \
    </dev/null >>"$work/out" 2>>"$work/err" &
  pid=$!
  if port=$(bound_port "$work/err" "$pid" "$tenths"); then
    check "with loopback alone the start line is all" \
      holds "$work/err" "zarnwebserver: serving $root at http://127.0.0.1:$port/"$'\n'
  else
    fail "the server did not start in a network namespace with loopback alone"
  fi
  stop_server
  end_wineserver # the next Wine program starts one out here again
else
  echo "skipped: no network namespace can be made here"
fi

# What is no regular file is 404 at once: a FIFO no one writes, a device (made where the system
# lets this test make one).
mkdir -p "$work/root/special"
mkfifo "$work/root/special/pipe"
specials=(pipe)
if mknod "$work/root/special/zero" c 1 5 2>/dev/null; then specials+=(zero); else
  skip "a device in the root (mknod is not allowed here)"; fi
if start --root "$root"; then
  for name in "${specials[@]}"; do
    answer=$(request "$port" "GET /special/$name HTTP/1.0\r\n\r\n")
    check "/special/$name (a FIFO, a device) in the root is 404" \
      bash -c "printf '%s' \"\$1\" | head -1 | grep -q '^HTTP/1.0 404 Not Found'" _ "$answer"
  done
  stop_server
else
  fail "the server did not start to serve a FIFO"
fi
rm -rf "$work/root/special"

# A full path (the root's text and the mapped path) of 259 bytes is served, 260 is 404: for the
# root as the program names it and, under Wine, as a Linux path; ASCII names and UTF-8 ones.
long_dir=$(printf 'd%.0s' $(seq 100))
mkdir -p "$work/long/$long_dir"
root_texts=("$(serve_path "$work/long")")
[ -z "$runner" ] || root_texts+=("$work/long")
for root_text in "${root_texts[@]}"; do
  if ! start --root "$root_text"; then fail "the server did not start with the root $root_text"; continue; fi
  for total in 259 260; do
    # The name's length in bytes, so that root, "\", the folder, "\" and the name make total.
    name_length=$((total - ${#root_text} - 1 - ${#long_dir} - 1))
    ascii=$(printf 'f%.0s' $(seq "$name_length"))
    utf8=$(printf 'f%.0s' $(seq $((name_length - 2))))$'\xc3\xa9' # é, two bytes
    expected=200; [ "$total" -lt 260 ] || expected=404
    for kind in ascii utf8; do
      name=${!kind}
      printf 'x' >"$work/long/$long_dir/$name"
      target=$long_dir/${name//$'\xc3\xa9'/%C3%A9}
      code=$(request "$port" "GET /$target HTTP/1.0\r\n\r\n" | head -1 | tr -d '\r')
      check "a full path of $total bytes ($kind name, root $root_text) is $expected" \
        test "$code" = "HTTP/1.0 $expected $([ $expected = 200 ] && echo OK || echo Not Found)"
    done
  done
  stop_server
  rm -f "$work/long/$long_dir"/*
done
rm -rf "$work/long"

# --log: a copy of what standard output shows, followed across a move, failures said once.
run --port 0 --root "$root" --log "$(serve_path "$work/none/server.log")" >"$work/o" 2>"$work/e"; status=$?
check "--log in a missing folder exits 2 with the dialog's text" \
  refused_alone "$status" $'zarnwebserver: The log file cannot be created: its folder must exist.\n'
# What is no regular file is refused at once, a FIFO without waiting for a reader. A run that
# hangs on the FIFO is ended after a start's time, and the FIFO opened to free it.
mkfifo "$work/log.fifo"
for bad in "$work/log.fifo" "$work/root" /dev/full; do
  timeout -s KILL $((tenths / 10 + 5)) "${serve_command[@]}" --port 0 --root "$root" \
    --log "$(serve_path "$bad")" </dev/null >"$work/o" 2>"$work/e"; status=$?
  check "--log $bad exits 2 at once, saying it is not a regular file" \
    refused_alone "$status" $'zarnwebserver: The log file cannot be used: it is not a regular file.\n'
done
rm -f "$work/log.fifo"

# Rotated, and a FIFO put in the log file's place: said once, requests are still answered, and
# the stop ends the server.
mkdir -p "$work/logs"
logfile=$work/logs/server.log
if start --root "$root" --log "$(serve_path "$logfile")"; then
  request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/null
  wait_for "$logfile" 'GET /a.txt'
  mv "$logfile" "$logfile.1"
  mkfifo "$logfile"
  ask_until grep -q 'Log file cannot be written' "$work/out"
  check "a FIFO found by the reopening is said in the log" \
    grep -qxF "Log file cannot be written: $(serve_path "$logfile")"$'\r' "$work/out"
  sleep 1.1 # past the retry interval, with the FIFO still there
  answer=$(request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n')
  check "requests are still answered with a FIFO at the log file's path" \
    bash -c "printf '%s' \"\$1\" | grep -q '^alpha$'" _ "$answer"
  wait_for "$work/out" 'Transfer completed'
  check "and it is said once" test "$(grep -c 'Log file cannot be written' "$work/out")" = 1
  stop_server
  if [ "$status" = hung ]; then timeout 5 cat "$logfile" >/dev/null; fi # frees a waiting open
  check "$stop_name ends the server with a FIFO at the log file's path" test "$status" = 0
  rm -rf "$work/logs"
else
  fail "the server did not start with --log"
fi

mkdir -p "$work/logs"
if start --root "$root" --log "$(serve_path "$logfile")"; then
  request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/null
  request "$port" 'GET /x\001 HTTP/1.0\r\n\r\n' >/dev/null
  wait_for "$work/out" 'GET /x'
  check "--log holds what standard output shows, escapes included" \
    eventually cmp -s "$work/out" "$logfile"

  mv "$logfile" "$logfile.1"
  # The path is looked at once a second: ask until an entry lands in a new file there.
  ask_until test -s "$logfile"
  check "a moved log file is followed by a new one at the path" test -s "$logfile"
  check "the moved file and the new one hold standard output, nothing lost or doubled" \
    eventually bash -c "cat '$logfile.1' '$logfile' | cmp -s - '$work/out'"

  rm -rf "$work/logs"
  # Removed with its folder: within a second the path is looked at and cannot be opened.
  ask_until grep -q 'Log file cannot be written' "$work/out"
  check "a log file that cannot be written is said in the log" \
    grep -qxF "Log file cannot be written: $(serve_path "$logfile")"$'\r' "$work/out"
  sleep 1.1 # past the retry interval, with the folder still missing
  request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/null
  wait_for "$work/out" 'GET /a.txt'
  check "and said once while it keeps failing" \
    test "$(grep -c 'Log file cannot be written' "$work/out")" = 1
  mkdir -p "$work/logs"
  # The retry may land between a request's two records: ask until a request record is there.
  ask_until grep -sqF 'GET /a.txt' "$logfile"
  check "the log file is tried again and holds the entries from then on" \
    bash -c "grep -qF 'GET /a.txt' '$logfile' && ! grep -q 'cannot be written' '$logfile'"
  stop_server
  check "the server kept serving throughout" test "$status" = 0
  check "the new log file holds the end of standard output from its retry on" \
    bash -c "tail -c \$(stat -c %s '$logfile') '$work/out' | cmp -s - '$logfile'"
else
  fail "the server did not start with --log"
fi

# --save keeps the log file; an empty --log takes it away again.
if start --root "$root" --log "$(serve_path "$work/kept.log")" --save; then
  stop_server
  if start; then
    request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/null
    check "a later run logs to the file --save stored" eventually grep -qF 'GET /a.txt' "$work/kept.log"
    stop_server
  else
    fail "the server did not start with the stored log file"
  fi
  rm -f "$work/kept.log"
  if start --log '' --save; then
    request "$port" 'GET /a.txt HTTP/1.0\r\n\r\n' >/dev/null
    wait_for "$work/out" 'Transfer completed'
    stop_server
    check "an empty --log stores no log file" test ! -e "$work/kept.log"
  else
    fail "the server did not start with an empty --log"
  fi
else
  fail "the server did not start with --log --save"
fi
forget_settings

echo "cli tests: $failures failed"
[ "$failures" -eq 0 ]
