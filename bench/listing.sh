#!/usr/bin/env bash
# The listing of one large folder: zarnwebserver --list beside nginx's autoindex, serving the
# same folder of ENTRIES empty files on loopback. Prints a table (markdown) of the median time
# of RUNS downloads of the page, the page's size, and each server's resident memory at start and
# at its peak (VmHWM) after the runs. bench/README.md says what it means.
#
# Settings (environment):
#   ENTRIES=100000   files in the folder
#   RUNS=5           downloads of each page; the table shows their median
#   ZARN=build/native/cli/zarnwebserver   the program (run.sh builds it; built here when missing)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
ENTRIES=${ENTRIES:-100000}
RUNS=${RUNS:-5}
ZARN=${ZARN:-$root/build/native/cli/zarnwebserver}

log() { echo "listing: $*" >&2; }

NGINX=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$NGINX" ] || { log "nginx is missing (bench/run.sh installs it)"; exit 1; }
command -v curl >/dev/null || { log "curl is missing (bench/run.sh installs it)"; exit 1; }
if [ ! -x "$ZARN" ]; then
  log "building zarnwebserver"
  (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target zarnwebserver >/dev/null)
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zarn-listing.XXXXXX")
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

log "making $ENTRIES files in $tmp/www/big"
mkdir -p "$tmp/www/big"
python3 - "$tmp/www/big" "$ENTRIES" <<'EOF'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    open(os.path.join(folder, "file %06d of the shelf.txt" % i), "w").close()
EOF

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_nginx() {
  local port=$1 dir="$tmp/nginx" temps="" kind option
  mkdir -p "$dir"
  for kind in client_body proxy fastcgi uwsgi scgi; do
    option="--http-${kind//_/-}-temp-path"
    if "$NGINX" -V 2>&1 | grep -q -- "$option"; then
      mkdir -p "$dir/$kind"
      temps+="    ${kind}_temp_path $dir/$kind;"$'\n'
    fi
  done
  cat >"$dir/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 64; }
http {
    access_log off;
    default_type application/octet-stream;
$temps    server {
        listen 127.0.0.1:$port;
        root $tmp/www;
        autoindex on;
    }
}
EOF
  "$NGINX" -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" >/dev/null 2>"$tmp/nginx.err" &
}

wait_for_port() {
  local port=$1 i
  for i in $(seq 100); do
    if curl -s -o /dev/null "http://127.0.0.1:$port/"; then return 0; fi
    sleep 0.1
  done
  return 1
}

memory() { awk -v f="$2" '$1 == f":" {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

declare -A time size start peak
for name in zarnwebserver nginx; do
  port=$(free_port)
  case $name in
  zarnwebserver) "$ZARN" --port "$port" --root "$tmp/www" --list >/dev/null 2>"$tmp/zarn.err" & ;;
  nginx) start_nginx "$port" ;;
  esac
  pid=$!
  started+=("$pid")
  wait_for_port "$port" || { log "$name did not answer on port $port"; exit 1; }
  start[$name]=$(memory "$pid" VmRSS)
  times=()
  for run in $(seq "$RUNS"); do
    read -r t bytes < <(curl -s -o /dev/null -w '%{time_total} %{size_download}\n' "http://127.0.0.1:$port/big/")
    times+=("$t")
    size[$name]=$bytes
  done
  time[$name]=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {printf "%.0f", 1000 * a[int((NR + 1) / 2)]}')
  peak[$name]=$(memory "$pid" VmHWM)
  log "$name: ${time[$name]} ms, ${size[$name]} bytes, ${start[$name]} MiB at start, ${peak[$name]} MiB at the peak"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
echo
echo "### A listing of $ENTRIES entries (median of $RUNS downloads)"
echo
echo "| Row | zarnwebserver | nginx autoindex | zarnwebserver / nginx |"
echo "|---|---|---|---|"
echo "| Time to the whole page, ms | ${time[zarnwebserver]} | ${time[nginx]} | $(ratio "${time[zarnwebserver]}" "${time[nginx]}") |"
echo "| Page, bytes | ${size[zarnwebserver]} | ${size[nginx]} | $(ratio "${size[zarnwebserver]}" "${size[nginx]}") |"
echo "| Resident memory at start, MiB | ${start[zarnwebserver]} | ${start[nginx]} | $(ratio "${start[zarnwebserver]}" "${start[nginx]}") |"
echo "| Peak memory (VmHWM) after the runs, MiB | ${peak[zarnwebserver]} | ${peak[nginx]} | $(ratio "${peak[zarnwebserver]}" "${peak[nginx]}") |"
