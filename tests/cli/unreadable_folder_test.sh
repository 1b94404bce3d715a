#!/usr/bin/env bash
# A folder that may be entered but not read (mode 711): its name without the slash is still
# moved to the name with it and its index.html served; its listing is the 404 answer. The server
# runs as another user than root, who could read it anyway; without root or setpriv it skips.
# Usage: unreadable_folder_test.sh <zarnwebserver>
set -uo pipefail
here=$(dirname "$0")
source "$here/serve.sh"
[ $# -eq 1 ] || { sed -n '2,5s/^# \{0,1\}//p' "$0" >&2; exit 2; }
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "skipped: needs root and setpriv to serve as another user"
  exit 0
fi
work=$(mktemp -d)
chmod 755 "$work"
export XDG_CONFIG_HOME=$work/config # nothing is stored: every setting is given
trap 'serve_kill; rm -rf "$work"' EXIT
mkdir -p "$work/root/shut" "$work/root/plain"
printf 'shut' >"$work/root/shut/index.html"
chmod 644 "$work/root/shut/index.html"
chmod 711 "$work/root/shut"
serve_init "$(realpath "$1")" || exit 1
serve_command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${serve_command[@]}")
serve_start "$work/server" "$work/root" --list || exit 1
failures=0
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi; }
status_of() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "http://127.0.0.1:$serve_port$1"; }
check "an unreadable folder's name is moved to the name with the slash" test "$(status_of /shut)" = 301
check "its index.html is served" test "$(curl -s --max-time 10 "http://127.0.0.1:$serve_port/shut/")" = shut
check "a readable folder is still listed" test "$(status_of /plain/)" = 200
serve_stop || { echo "FAIL: the server did not stop"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
