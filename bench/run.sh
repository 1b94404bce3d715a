#!/usr/bin/env bash
# Runs zarnwebserver, nginx (one worker, sendfile on), python's http.server and a raw
# accept-read-write-close loop in C (the limit) side by side on loopback, serving the same
# generated files, each logging every request to a file, and prints one table of what each
# costs and delivers, with every figure also as a ratio to nginx's and to the limit's. The
# servers take turns in every round, so that a change of the machine's speed meets them all.
# bench/README.md says what is measured.
#
# Settings (environment):
#   DURATION=5          seconds per ab run
#   WARMUP=1            seconds of an unmeasured run of the same client against the same server
#                       right before each measured ab or wrk run (0: none), so that no server's
#                       figure depends on which server ran before it
#   ROUNDS=5            rounds; each runs ab (and wrk) once per concurrency and server; the
#                       table shows their median
#   CONCURRENCY="1 16 64"
#   LARGE_RUNS=5        downloads of the large file; the table shows their median
#   LARGE_MIB=256       size of the large file
#   SMALL_BYTES=1024    size of index.html
#   IDLE_SECONDS=10     how long the 64 idle connections are watched (below 18: zarnwebserver
#                       closes a connection whose request head is not complete within 20 s)
#   WRK_CONCURRENCY="16 64"   connections of the wrk runs (a new connection per request)
#   SERVERS="zarnwebserver nginx limit python"
#   NOTICES=0           1 adds zarnwebserver-notices to SERVERS: the same program told of every
#                       transfer (ZARN_TRANSFER_NOTICES=1), in the same rounds
#   OUT=build/bench/results.md   where the table is written as well
# The waiting room's rows (on servers started afresh after the rows above; bench/README.md):
#   ROOM=1              0 leaves them out
#   ROOM_SERVERS="zarnwebserver nginx limit"
#   ROOM_ROUNDS=3       rounds of the ab -c 512/1024 and the wrk CPU-per-request runs
#   ROOM_REQUESTS=60000 requests of each ab run at c=512 and c=1024
#   ROOM_AB_CONCURRENCY="512 1024"   ROOM_WRK_CONCURRENCY="64 256"
#   ROOM_IDLE="1000 10000"   idle connections from 127.0.0.2-20 while fresh clients ask
#   ROOM_HOLD=60        seconds the idle connections are held
#   ROOM_PROBES="2 10 25 40"   when the fresh clients ask, in seconds after the idle ones came
#   ROOM_FLOOD=45       seconds of the 40 x 40 reopening flood (a fresh client every 3 s)
#   BURST=600           half-head connections of the threads row; BURST_WAIT=60 s after it
#   WINE=1              0 leaves out bench/wine-load.sh (runs when the Windows build is there)
#   LISTING=1           0 leaves out bench/listing.sh (a listing of LISTING_ENTRIES=100000
#                       entries beside nginx's autoindex)
#   ZIP=1               0 leaves out bench/zip.sh (a folder's zip beside one large file)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

DURATION=${DURATION:-5}
WARMUP=${WARMUP:-1}
ROUNDS=${ROUNDS:-5}
CONCURRENCY=${CONCURRENCY:-"1 16 64"}
LARGE_RUNS=${LARGE_RUNS:-5}
LARGE_MIB=${LARGE_MIB:-256}
SMALL_BYTES=${SMALL_BYTES:-1024}
IDLE_SECONDS=${IDLE_SECONDS:-10}
IDLE_CONNECTIONS=64
WRK_CONCURRENCY=${WRK_CONCURRENCY:-"16 64"}
SERVERS=${SERVERS:-"zarnwebserver nginx limit python"}
NOTICES=${NOTICES:-0}
if [ "$NOTICES" != 0 ]; then SERVERS="$SERVERS zarnwebserver-notices"; fi
OUT=${OUT:-$root/build/bench/results.md}

ROOM=${ROOM:-1}
ROOM_SERVERS=${ROOM_SERVERS:-"zarnwebserver nginx limit"}
ROOM_ROUNDS=${ROOM_ROUNDS:-3}
ROOM_REQUESTS=${ROOM_REQUESTS:-60000}
ROOM_AB_CONCURRENCY=${ROOM_AB_CONCURRENCY:-"512 1024"}
ROOM_WRK_CONCURRENCY=${ROOM_WRK_CONCURRENCY:-"64 256"}
ROOM_IDLE=${ROOM_IDLE:-"1000 10000"}
ROOM_HOLD=${ROOM_HOLD:-60}
ROOM_FLOOD=${ROOM_FLOOD:-45}
ROOM_PROBES=${ROOM_PROBES:-"2 10 25 40"}
BURST=${BURST:-600}
BURST_WAIT=${BURST_WAIT:-60}
WINE=${WINE:-1}
LISTING=${LISTING:-1}
LISTING_ENTRIES=${LISTING_ENTRIES:-100000}
ZIP=${ZIP:-1}
NGINX_CONNECTIONS=1024 # the waiting room's nginx takes more

if [ "$IDLE_SECONDS" -ge 18 ]; then
  echo "bench: IDLE_SECONDS must stay below 18 (idle heads are closed after 20 s)" >&2
  exit 2
fi

log() { echo "bench: $*" >&2; }

# --- what the benchmark needs -----------------------------------------------------------------

install_missing() {
  local SUDO="" missing=()
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  if ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ]; then
    # nginx-light is Debian 12's small build; later releases only have nginx.
    if apt-cache show nginx-light >/dev/null 2>&1; then missing+=(nginx-light); else missing+=(nginx); fi
  fi
  command -v ab >/dev/null || missing+=(apache2-utils)
  command -v python3 >/dev/null || missing+=(python3)
  command -v ps >/dev/null || missing+=(procps)
  command -v curl >/dev/null || missing+=(curl)
  command -v wrk >/dev/null || missing+=(wrk)
  command -v gcc >/dev/null || missing+=(gcc libc6-dev)
  if [ "${#missing[@]}" -gt 0 ]; then
    log "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || ! command -v g++ >/dev/null; then
    "$root/scripts/install-deps.sh"
  fi
}

install_missing
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
# The interpreter itself, not a wrapper script, so that $! is the server's own process.
PYTHON=$(python3 -c 'import sys; print(sys.executable)')

log "building the native release build"
build_log=$(mktemp)
if ! (cd "$root" && cmake --preset native && cmake --build --preset native --target zarnwebserver) \
    >"$build_log" 2>&1; then
  cat "$build_log" >&2
  rm -f "$build_log"
  exit 1
fi
rm -f "$build_log"
ZARN="$root/build/native/cli/zarnwebserver"
RAW="$root/build/bench/rawserver"
mkdir -p "$(dirname "$RAW")"
gcc -O2 -Wall -Wextra -Werror -o "$RAW" "$here/rawserver.c"

# --- the served files and the servers ---------------------------------------------------------

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zarn-bench.XXXXXX")
www="$tmp/www"
results="$tmp/results.tsv"
mkdir -p "$www"
: >"$results"

started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log "generating files in $tmp"
"$PYTHON" - "$www/index.html" "$SMALL_BYTES" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2])
head, tail = b"<html><body><pre>\n", b"</pre></body></html>\n"
line = b"ZarnWebServer benchmark page.\n"
body = (line * (size // len(line) + 1))[: max(0, size - len(head) - len(tail))]
open(path, "wb").write((head + body + tail)[:size])
EOF
head -c $((LARGE_MIB * 1024 * 1024)) /dev/urandom >"$www/large.bin"
cat "$www/large.bin" >/dev/null # into the page cache before the first server reads it
large_bytes=$(stat -c %s "$www/large.bin")

free_port() {
  "$PYTHON" -c 'import socket; s=socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])'
}

write_nginx_config() {
  local port=$1 dir="$tmp/nginx" temps="" kind
  mkdir -p "$dir"
  # Every temporary folder nginx was built with goes below ours, so that it needs no system path.
  for kind in client_body proxy fastcgi uwsgi scgi; do
    local option="--http-${kind//_/-}-temp-path"
    if "$NGINX" -V 2>&1 | grep -q -- "$option"; then
      mkdir -p "$dir/$kind"
      temps+="    ${kind}_temp_path $dir/$kind;"$'\n'
    fi
  done
  cat >"$dir/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
$(if [ "$NGINX_CONNECTIONS" != 1024 ]; then echo "worker_rlimit_nofile $((NGINX_CONNECTIONS + 64));"; fi)
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections $NGINX_CONNECTIONS; }
http {
    access_log $dir/access.log;
    sendfile on;
    tcp_nopush on;
    types { text/html html; }
    default_type application/octet-stream;
$temps    server {
        listen 127.0.0.1:$port;
        root $www;
    }
}
EOF
}

declare -A ports pids
start_server() {
  local name=$1 port=$2 i server_pid
  case $name in
  zarnwebserver) "$ZARN" --port "$port" --root "$www" >"$tmp/$name.log" 2>"$tmp/$name.err" & ;;
  zarnwebserver-notices)
    ZARN_TRANSFER_NOTICES=1 "$ZARN" --port "$port" --root "$www" >"$tmp/$name.log" \
      2>"$tmp/$name.err" &
    ;;
  limit) "$RAW" "$port" "$www/index.html" >/dev/null 2>"$tmp/$name.err" & ;;
  nginx)
    write_nginx_config "$port"
    "$NGINX" -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" -e "$tmp/nginx/error.log" \
      >/dev/null 2>"$tmp/$name.err" &
    ;;
  python)
    # http.server logs every request to standard error.
    "$PYTHON" -m http.server --bind 127.0.0.1 "$port" --directory "$www" \
      >/dev/null 2>"$tmp/$name.log" &
    ;;
  *) log "unknown server $name"; exit 2 ;;
  esac
  server_pid=$!
  started+=("$server_pid")
  ports[$name]=$port
  pids[$name]=$server_pid
  for i in $(seq 100); do
    if curl -s -0 -f -o /dev/null "http://127.0.0.1:$port/index.html"; then return 0; fi
    if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  log "$name did not come up on port $port:"
  cat "$tmp/$name.err" "$tmp/$name.log" >&2 2>/dev/null
  exit 1
}

stop_server() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$results"; }

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# --- the measurements -------------------------------------------------------------------------

# One ab run of DURATION seconds at concurrency c; appends the rate to the server's list.
ab_run() {
  local name=$1 c=$2 round=$3 out rps bad non2xx done_
  local url="http://127.0.0.1:${ports[$name]}/index.html"
  out="$tmp/ab-$name-$c-$round.txt"
  # -t with a large -n: the run lasts DURATION seconds; -r counts receive errors instead of
  # stopping at the first.
  if [ "$WARMUP" != 0 ]; then ab -r -q -t "$WARMUP" -n 50000000 -c "$c" "$url" >/dev/null 2>&1 || true; fi
  ab -r -q -t "$DURATION" -n 50000000 -c "$c" "$url" >"$out" 2>&1 || true
  rps=$(awk '/^Requests per second:/ {print $4}' "$out")
  bad=$(awk '/^Failed requests:/ {print $3}' "$out")
  non2xx=$(awk '/^Non-2xx responses:/ {print $3}' "$out")
  done_=$(awk '/^Complete requests:/ {print $3}' "$out")
  if [ -z "$rps" ]; then
    log "$name c=$c: ab gave no rate:"
    tail -n 5 "$out" >&2
    rps=nan
  fi
  echo "$rps" >>"$tmp/rates-small_c$c-$name"
  echo "$((${bad:-0} + ${non2xx:-0})) ${done_:-0}" >>"$tmp/failed-c$c-$name"
  log "$name c=$c round $round: ${rps} requests/s, ${bad:-0} failed, ${non2xx:-0} non-2xx of ${done_:-0}"
}

# One wrk run: HTTP/1.1 with "Connection: close", so every request costs a connection.
wrk_run() {
  local name=$1 c=$2 round=$3 out rps errors
  local url="http://127.0.0.1:${ports[$name]}/index.html"
  out="$tmp/wrk-$name-$c-$round.txt"
  if [ "$WARMUP" != 0 ]; then
    wrk -t 2 -c "$c" -d "${WARMUP}s" -H "Connection: close" "$url" >/dev/null 2>&1 || true
  fi
  wrk -t 2 -c "$c" -d "${DURATION}s" -H "Connection: close" "$url" >"$out" 2>&1 || true
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$out")
  errors=$(awk '/Socket errors|Non-2xx/ {print}' "$out" | tr '\n' ' ')
  echo "${rps:-nan}" >>"$tmp/rates-wrk_c$c-$name"
  log "$name wrk c=$c round $round: ${rps:-nan} requests/s ${errors}"
}

large_run() {
  local name=$1 round=$2 line bytes speed mib
  line=$(curl -s -0 -o /dev/null -w '%{speed_download} %{size_download}' \
    "http://127.0.0.1:${ports[$name]}/large.bin" || true)
  speed=${line% *}
  bytes=${line#* }
  if [ "$bytes" != "$large_bytes" ]; then
    log "$name: large download $round brought $bytes of $large_bytes bytes"
    speed=0
  fi
  mib=$(awk -v s="$speed" 'BEGIN {printf "%.1f", s / 1048576}')
  echo "$mib" >>"$tmp/rates-large-$name"
  log "$name large run $round: $mib MiB/s"
}

record_medians() {
  local name=$1 measure file f total
  for file in "$tmp"/rates-*-"$name"; do
    [ -e "$file" ] || continue
    measure=${file#"$tmp"/rates-}
    measure=${measure%-"$name"}
    record "$name" "$measure" "$(median <"$file")"
  done
  for c in $CONCURRENCY; do
    file="$tmp/failed-c$c-$name"
    [ -e "$file" ] || continue
    f=$(awk '{s += $1} END {print s + 0}' "$file")
    total=$(awk '{s += $2} END {print s + 0}' "$file")
    record "$name" "failed_c$c" "$f/$total"
  done
}

cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
context_switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {s += $2} END {print s + 0}'; }

# CPU and wake-ups of the idle server with count connections that send nothing.
measure_idle() {
  local name=$1 count=$2 pid=${pids[$1]} port=${ports[$1]} holder i t0 t1 w0 w1 s0 s1 hz
  local out="$tmp/idle-$name-$count.txt"
  hz=$(getconf CLK_TCK)
  "$PYTHON" "$here/idle_connections.py" 127.0.0.1 "$port" "$count" \
    "$((IDLE_SECONDS + 2))" >"$out" 2>&1 &
  holder=$!
  for i in $(seq 100); do
    if grep -q '^ready' "$out" || ! kill -0 "$holder" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! grep -q '^ready' "$out"; then
    log "$name: idle connections failed: $(cat "$out")"
    wait "$holder" || true
    record "$name" "idle_cpu_$count" nan
    record "$name" "idle_wakeups_$count" nan
    return
  fi
  sleep 0.5 # let the accepts and any per-connection setup finish
  t0=$(cpu_ticks "$pid") w0=$(context_switches "$pid") s0=$(date +%s.%N)
  sleep "$IDLE_SECONDS"
  t1=$(cpu_ticks "$pid") w1=$(context_switches "$pid") s1=$(date +%s.%N)
  wait "$holder" || true
  local dropped
  dropped=$(awk '/^dropped/ {print $2}' "$out")
  if [ "${dropped:-0}" != 0 ]; then log "$name dropped $dropped idle connections early"; fi
  record "$name" "idle_cpu_$count" "$(awk -v a="$t0" -v b="$t1" -v h="$hz" -v x="$s0" -v y="$s1" \
    'BEGIN {printf "%.3f", 100 * (b - a) / h / (y - x)}')"
  record "$name" "idle_ticks_$count" "$((t1 - t0))"
  record "$name" "idle_wakeups_$count" "$(awk -v a="$w0" -v b="$w1" -v x="$s0" -v y="$s1" \
    'BEGIN {printf "%.1f", (b - a) / (y - x)}')"
  log "$name idle, $count connections: $((t1 - t0)) ticks of 1/$hz s in ${IDLE_SECONDS} s, $((w1 - w0)) context switches"
}

# All servers run at once, each on its own port; only one is measured at a time.
for name in $SERVERS; do
  port=$(free_port)
  log "starting $name on port $port"
  start_server "$name" "$port"
  ab -r -q -n 2000 -c 16 "http://127.0.0.1:$port/index.html" >/dev/null 2>&1 || true # warm-up
done

# The order of the servers turns with every round.
turn() {
  local round=$1 list=($SERVERS) n i
  n=${#list[@]}
  for ((i = 0; i < n; i++)); do echo "${list[$(((i + round) % n))]}"; done
}

for round in $(seq "$ROUNDS"); do
  for c in $CONCURRENCY; do
    for name in $(turn "$round"); do ab_run "$name" "$c" "$round"; done
  done
  for c in $WRK_CONCURRENCY; do
    for name in $(turn "$round"); do wrk_run "$name" "$c" "$round"; done
  done
done
for run in $(seq "$LARGE_RUNS"); do
  for name in $(turn "$run"); do
    if [ "$name" != limit ]; then large_run "$name" "$run"; fi # the limit serves one file only
  done
done
for name in $SERVERS; do
  if [ "$name" = limit ]; then continue; fi # one connection at a time: idle ones would hold it
  measure_idle "$name" 0
  measure_idle "$name" "$IDLE_CONNECTIONS"
done
for name in $SERVERS; do
  record_medians "$name"
  record "$name" peak_memory "$(awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/${pids[$name]}/status")"
done
for name in $SERVERS; do stop_server "${pids[$name]}"; done

if [ "$ROOM" != 0 ]; then source "$here/room.sh"; fi

mkdir -p "$(dirname "$OUT")"
"$PYTHON" "$here/report.py" "$results" \
  "$DURATION" "$ROUNDS" "$LARGE_RUNS" "$LARGE_MIB" "$SMALL_BYTES" "$IDLE_CONNECTIONS" "$IDLE_SECONDS" \
  "$ROOM_ROUNDS" "$ROOM_REQUESTS" "$ROOM_HOLD" "$ROOM_PROBES" "$BURST" "$BURST_WAIT" \
  | tee "$OUT"
log "table written to $OUT"
if [ "$LISTING" != 0 ]; then
  log "a listing of $LISTING_ENTRIES entries beside nginx's autoindex (bench/listing.sh)"
  ENTRIES=$LISTING_ENTRIES ZARN=$ZARN "$here/listing.sh" | tee -a "$OUT"
fi
if [ "$WINE" != 0 ] && [ -f "$root/build/windows/cli/zarnwebserver.exe" ] && command -v wine >/dev/null; then
  log "the Windows console program under Wine (bench/wine-load.sh)"
  DURATION=$DURATION ROUNDS=$ROUNDS "$here/wine-load.sh" "$www" | tee -a "$OUT"
fi
if [ "$ZIP" != 0 ]; then
  log "a folder's zip beside one large file (bench/zip.sh)"
  "$here/zip.sh" | tee -a "$OUT"
fi
