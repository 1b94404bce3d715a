#!/usr/bin/env bash
# The listing pages of the headless program (--list) are valid HTML5 as HTML Tidy reads them:
# the root, each order of the query, a folder below it, and names that need escaping (markup
# characters, quotes, '#', '%', blanks, Japanese letters, a direction control). Tidy's only
# leniency asked for: an empty element stays (the type icons are empty spans drawn by CSS).
# Usage: listing_html_test.sh [--wine <wine-run.sh>] <zarnwebserver>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
[ $# -eq 1 ] || { sed -n '6s/^# \{0,1\}//p' "$0" >&2; exit 2; }
command -v tidy >/dev/null || { echo "FAIL: tidy is not installed (scripts/install-deps.sh)"; exit 1; }
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config
trap 'serve_kill; rm -rf "$work"' EXIT
failures=0

root=$work/root
mkdir -p "$root/sub folder" "$root/names"
printf 'one\n' >"$root/a.txt"
head -c 3000 /dev/zero >"$root/b.bin"
printf 'x' >"$root/sub folder/inner.html"
for name in '<b>&amp;"x".txt' "it's #1 100%.txt" $'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt' \
  $'rtl\xe2\x80\xaetxt.exe' 'photo.JPG' 'song.mp3'; do
  printf 'x' >"$root/names/$name"
done

serve_init "$1" "$runner" || exit 1
serve_start "$work/run" "$root" --local --list || exit 1
for path in '' '?sort=size&order=desc' '?sort=date&order=asc' '?sort=name&order=desc' \
  'sub%20folder/' 'names/' 'names/?sort=size'; do
  page=$work/page.html
  status=$(curl -s --max-time 30 -o "$page" -w '%{http_code}' "http://127.0.0.1:$serve_port/$path")
  if [ "$status" != 200 ]; then
    echo "FAIL: /$path: $status"
    failures=$((failures + 1))
    continue
  fi
  # Tidy's exit: 0 clean, 1 warnings, 2 errors; either of the last two is a fault here.
  if report=$(tidy -q -e --drop-empty-elements no "$page" 2>&1); then
    echo "ok: /$path is valid HTML5"
  else
    echo "FAIL: /$path:"
    printf '%s\n' "$report"
    failures=$((failures + 1))
  fi
done
serve_stop || { echo "FAIL: the server did not stop"; failures=$((failures + 1)); }
echo "listing html tests: $failures failed"
[ "$failures" -eq 0 ]
