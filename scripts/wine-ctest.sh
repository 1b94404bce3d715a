#!/usr/bin/env bash
# Runs the Windows suite: one Xvfb display of a known size around the whole run, a persistent
# wineserver so that each test process starts quickly, then CTest.
# Usage: wine-ctest.sh [ctest arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
"$here/wine-prefix.sh"

if [ -z "${ZARN_INSIDE_XVFB:-}" ]; then
  export ZARN_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# Every prefix of the tests is wineprefix*; make gui's (gui-prefix) is left running.
stop_servers() {
  for prefix in "$ZARN_ROOT"/build/windows/wineprefix*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
}
wineserver -p </dev/null >/dev/null 2>&1
trap stop_servers EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
cd "$ZARN_ROOT"
ctest --preset windows "$@"
