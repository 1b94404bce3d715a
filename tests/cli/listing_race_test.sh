#!/usr/bin/env bash
# A listed folder swapped for a link to a folder outside the root while clients ask for its
# listing: no listing may name what lies outside. The swapper is a Linux process, so that it
# races the Windows console program under Wine as well as the native one.
# Usage: listing_race_test.sh [--wine <wine-run.sh>] <zarnwebserver> [tries]
set -uo pipefail
here=$(dirname "$0")
source "$here/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
[ $# -ge 1 ] || { sed -n '2,5s/^# \{0,1\}//p' "$0" >&2; exit 2; }
server=$1
tries=${2:-2000}
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # nothing is stored: every setting is given
trap 'serve_kill; rm -rf "$work"' EXIT

mkdir -p "$work/root/box" "$work/outside/secret"
: >"$work/root/box/inside.txt"
: >"$work/outside/secret/marker-outside.txt"
ln -s "$work/outside/secret" "$work/outside/swap"
serve_init "$server" "$runner" || exit 1
serve_start "$work/server" "$work/root" --list || exit 1
python3 "$here/listing_race.py" "$serve_port" "$work/root/box" "$work/outside/swap" "$tries" \
  marker-outside inside.txt
status=$?
serve_stop || { echo "FAIL: the server did not stop"; status=1; }
if [ "$status" -eq 0 ]; then echo "ok: no listing named what lies outside the root"; fi
exit "$status"
