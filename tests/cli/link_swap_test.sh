#!/usr/bin/env bash
# A file and a folder of the root, each swapped as fast as the system allows with a link to one
# outside it, while clients ask for them: no answer may hold what lies outside.
# Usage: link_swap_test.sh [--wine <wine-run.sh>] <zarnwebserver>
#   --wine  <zarnwebserver> is the Windows console program, run under Wine with this runner
set -uo pipefail
source "$(dirname "$0")/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
[ $# -eq 1 ] || { sed -n '2,6s/^# \{0,1\}//p' "$0" >&2; exit 2; }
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the settings store of these tests, never the user's
trap 'serve_kill; rm -rf "$work"' EXIT
failures=0
serve_init "$1" "$runner" || exit 1

mkdir -p "$work/root/folder" "$work/outside/folder"
echo inside >"$work/root/page.html"
echo inside >"$work/root/folder/page.html"
echo OUTSIDE-MARKER >"$work/outside/secret.html"
echo OUTSIDE-MARKER >"$work/outside/folder/page.html"
ln -s ../outside/secret.html "$work/root/page-link.html"
ln -s ../outside/folder "$work/root/folder-link"

serve_start "$work/server" "$work/root" || exit 1
race() {
  local what=$1 name=$2 link=$3 request=$4 result
  if result=$(python3 "$(dirname "$0")/link_swap.py" "$serve_port" "$work/root/$name" \
      "$work/root/$link" "$request" OUTSIDE-MARKER); then
    echo "ok: $what: $result"
  else
    echo "FAIL: $what: $result"
    failures=$((failures + 1))
  fi
}
race "a file swapped with a link to a file outside" page.html page-link.html /page.html
race "a folder swapped with a link to a folder outside" folder folder-link /folder/page.html
serve_stop || { echo "FAIL: the server did not stop"; failures=$((failures + 1)); }

echo "link swap tests: $failures failed"
[ "$failures" -eq 0 ]
