#!/usr/bin/env bash
# Names of the root swapped, as fast as the system allows, with links to outside it while clients
# ask for what they lead to: no answer may hold or name what lies outside. The swapper is a
# Linux process, so that it races the Windows console program under Wine as well as the native
# one.
# Usage: swap_race_test.sh [--wine <wine-run.sh>] files|listing <zarnwebserver> [tries]
#   files    a file, and a folder on the way to a file, each swapped with a link to one outside
#   listing  a listed folder swapped with a link to a folder outside, the listing served (--list)
#   --wine   <zarnwebserver> is the Windows console program, run under Wine with this runner
set -uo pipefail
here=$(dirname "$0")
source "$here/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
case "${1:-}" in files | listing) ;; *) set -- ;; esac
[ $# -ge 2 ] || { sed -n '6,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
what=$1 server=$2 tries=${3:-2000}
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # nothing is stored: every setting is given
trap 'serve_kill; rm -rf "$work"' EXIT
failures=0
serve_init "$server" "$runner" || exit 1

# race DESCRIPTION CASE NAME LINK REQUEST MARKER [INSIDE]: one swap_race.py run, said and counted
race() {
  local description=$1 result
  shift
  if result=$(python3 "$here/swap_race.py" --tries "$tries" "$1" "$serve_port" "${@:2}"); then
    echo "ok: $description: $result"
  else
    echo "FAIL: $description: $result"
    failures=$((failures + 1))
  fi
}

if [ "$what" = files ]; then
  mkdir -p "$work/root/folder" "$work/outside/folder"
  echo inside >"$work/root/page.html"
  echo inside >"$work/root/folder/page.html"
  echo OUTSIDE-MARKER >"$work/outside/secret.html"
  echo OUTSIDE-MARKER >"$work/outside/folder/page.html"
  ln -s ../outside/secret.html "$work/root/page-link.html"
  ln -s ../outside/folder "$work/root/folder-link"
  serve_start "$work/server" "$work/root" || exit 1
  race "a file swapped with a link to a file outside" file "$work/root/page.html" \
    "$work/root/page-link.html" /page.html OUTSIDE-MARKER
  race "a folder swapped with a link to a folder outside" file "$work/root/folder" \
    "$work/root/folder-link" /folder/page.html OUTSIDE-MARKER
else
  mkdir -p "$work/root/box" "$work/outside/secret"
  : >"$work/root/box/inside.txt"
  : >"$work/outside/secret/marker-outside.txt"
  ln -s "$work/outside/secret" "$work/outside/swap"
  serve_start "$work/server" "$work/root" --list || exit 1
  race "no listing named what lies outside the root" listing "$work/root/box" \
    "$work/outside/swap" /box/ marker-outside inside.txt
fi
serve_stop || { echo "FAIL: the server did not stop"; failures=$((failures + 1)); }

echo "swap race tests ($what): $failures failed"
[ "$failures" -eq 0 ]
