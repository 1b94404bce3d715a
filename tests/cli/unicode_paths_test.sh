#!/usr/bin/env bash
# A document root and a log file whose names hold accented and Japanese letters: the files and
# the listing are served, the start line and the log file name them in UTF-8. Under Wine the
# prefix has code page 1252, where no Japanese letter and, in the ANSI bytes, no UTF-8 fits.
# Usage: unicode_paths_test.sh [--wine <wine-run.sh>] <zarnwebserver>
set -uo pipefail
source "$(dirname "$0")/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
[ $# -eq 1 ] || { sed -n '5s/^# \{0,1\}//p' "$0" >&2; exit 2; }
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # nothing is stored, and never in the user's store
trap 'serve_kill; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
contains() { grep -qF -- "$2" "$1"; }

serve_init "$1" "$runner" || exit 1
if [ -n "$runner" ]; then
  acp=$(timeout 60 "$runner" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' \
    /v ACP </dev/null 2>/dev/null | tr -d '\r' | awk '$1 == "ACP" {print $3}')
  [ "$acp" = 1252 ] || { echo "FAIL: the prefix's ANSI code page is '$acp', not 1252"; exit 1; }
fi

root=$work/$'Caf\xc3\xa9 Fotos \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e'       # Café Fotos 日本語
journal=$work/$'Journal \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac'         # Journal été 日本
creme=$'cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e.txt'                               # crème brûlée.txt
japanese=$'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt'                         # 日本語.txt
log_name=$'journal \xe6\x97\xa5\xe6\x9c\xac.log'                             # journal 日本.log
mkdir -p "$root" "$journal"
printf 'tarte\n' >"$root/$creme"
printf 'nihongo\n' >"$root/$japanese"

serve_start "$work/run" "$root" --local --list --log "$(serve_path "$journal/$log_name")" || exit 1
check "the start line names the root in UTF-8" \
  contains "$work/run.err" "zarnwebserver: serving $(serve_path "$root") at "

# Asked for as browsers ask (percent-encoded UTF-8) and with the raw UTF-8 bytes in the line.
get() { curl -s --http1.0 --max-time 10 -o "$work/body" -w '%{http_code}' "http://127.0.0.1:$serve_port/$1"; }
check "the accented name, encoded: 200" test "$(get 'cr%C3%A8me%20br%C3%BBl%C3%A9e.txt')" = 200
check "the accented name, encoded: its bytes" cmp -s "$work/body" "$root/$creme"
# The answer to a request line sent as it stands, its body after the head.
raw_get() {
  exec 3<>"/dev/tcp/127.0.0.1/$serve_port" || return 1
  printf 'GET /%s HTTP/1.0\r\n\r\n' "$1" >&3
  timeout 10 cat <&3 >"$work/answer"
  exec 3<&-
  head -n 1 "$work/answer" | tr -d '\r'
}
check "the Japanese name, raw: 200" test "$(raw_get "$japanese")" = 'HTTP/1.0 200 OK'
check "the Japanese name, raw: its bytes" test "$(sed '1,/^\r$/d' "$work/answer")" = nihongo
# Code page 1252 bytes are no UTF-8: Windows takes such a name in its ANSI code page, as it
# always has; on Linux they name nothing.
if [ -n "$runner" ]; then ansi_status=200; else ansi_status=404; fi
check "the accented name in code page 1252 bytes: $ansi_status" \
  test "$(get 'cr%E8me%20br%FBl%E9e.txt')" = "$ansi_status"
check "the listing: 200" test "$(get '')" = 200
check "the listing shows the accented name" contains "$work/body" "${creme%.txt}"
check "the listing shows the Japanese name" contains "$work/body" "${japanese%.txt}"

log=$journal/$log_name
root_shown=$(serve_path "$root")
for _ in $(seq 50); do contains "$log" "Listing sent" 2>/dev/null && break; sleep 0.1; done
check "the log file is there under its UTF-8 name" test -f "$log"
check "the log file holds the raw request line's letters" contains "$log" "GET /$japanese HTTP/1.0"
check "the log file names the accented file in UTF-8" \
  contains "$log" "Transfer completed $root_shown\\$creme  6 bytes"
check "the log file names the Japanese file in UTF-8" \
  contains "$log" "Transfer completed $root_shown\\$japanese  8 bytes"
check "standard output holds what the log file holds" contains "$work/run.out" "$(head -1 "$log" | tr -d '\r')"
check "the server stops" serve_stop

if [ "$failures" -gt 0 ]; then
  echo "--- standard error"; cat "$work/run.err"; echo "--- log file"; cat "$log" 2>/dev/null
fi
echo "unicode paths tests: $failures failed"
[ "$failures" -eq 0 ]
