#!/usr/bin/env bash
# Serves the test site (site/) with the headless program and opens it in headless Chromium
# (browser_test.mjs), which reports every check by name. Ends non-zero if any failed.
# Usage: browser_test.sh [--wine <wine-run.sh>] <zarnwebserver>
#   --wine  <zarnwebserver> is the Windows console program, run under Wine with this runner
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../cli/serve.sh"
runner=
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
[ $# -eq 1 ] || { sed -n '2,5s/^# \{0,1\}//p' "$0" >&2; exit 2; }

if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "FAIL: puppeteer-core is missing in $here/node_modules (scripts/install-deps.sh installs it)"
  exit 1
fi
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "FAIL: $chromium is missing (scripts/install-deps.sh installs it)"; exit 1; }

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # the settings store of this run, never the user's
trap 'serve_kill; rm -rf "$work"' EXIT
failed=()
fail() { echo "FAIL: $*"; failed+=("$*"); }
serve_init "$1" "$runner" || exit 1

# The listing of a folder without an index needs --list; a program without it still gets
# every other check, and the listing's check fails.
options=()
if serve_offers --list; then
  options+=(--list)
else
  fail "the program offers --list (its --help names no such option), so plain/ gets no listing"
fi
serve_start "$work/server" "$here/site" "${options[@]}" || exit 1
echo "browser: serving $(serve_path "$here/site") on port $serve_port ${options[*]}"

CHROMIUM=$chromium timeout -s KILL 60 node "$here/browser_test.mjs" "http://127.0.0.1:$serve_port/"
status=$?
[ "$status" -eq 0 ] || failed+=("browser_test.mjs ended with status $status")

if ! kill -0 "$serve_pid" 2>/dev/null; then
  fail "the server is still running after the browser's visit"
elif ! serve_stop; then
  fail "SIG$serve_signal stops the server within 10 s"
fi

[ ${#failed[@]} -eq 0 ] && exit 0
echo "--- the server's log (last 40 lines)"
tail -n 40 "$work/server.out"
exit 1
