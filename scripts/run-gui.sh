#!/usr/bin/env bash
# Runs ZarnWebServer.exe under Wine on the user's display, in a Wine prefix of its own (so its
# settings live in build/windows/gui-prefix, never in ~/.wine). The tests' prefixes are
# build/windows/wineprefix*: a program left open here shares neither their wineserver nor their
# desktop, and their end stops no server of its. Builds the program first.
# Usage: run-gui.sh [arguments for the program...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ZARN_WINEPREFIX=${ZARN_WINEPREFIX:-$(cd "$here/.." && pwd)/build/windows/gui-prefix}
source "$here/wine-env.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "run-gui: DISPLAY is not set; run this in a graphical session (or under xvfb-run)" >&2
  exit 1
fi

build=$ZARN_ROOT/build/windows
program=app/ZarnWebServer.exe
cmake --preset windows >/dev/null
# Ninja knows every output file as a target: build only the program, once it is part of the build.
if ninja -C "$build" -t query "$program" >/dev/null 2>&1; then
  cmake --build --preset windows --target "$program"
fi
if [ ! -f "$build/$program" ]; then
  echo "run-gui: $build/$program is not built yet: the build has no such program" >&2
  exit 1
fi

"$here/wine-prefix.sh"
echo "run-gui: starting $program (prefix $WINEPREFIX); close its window or choose Exit to end" >&2
exec wine "$build/$program" "$@"
