#!/usr/bin/env bash
# Takes the README's pictures, docs/screenshots/*.png: builds the Windows program and runs its
# screenshot test alone under Xvfb (so that no other test's window is on the screen), with
# the pictures going to docs/screenshots instead of the build tree: once in the suite's prefix
# (96 dpi), once in a prefix whose screen has 144 dpi (its LogPixels), named *-144dpi.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows
mkdir -p docs/screenshots
ZARN_SCREENSHOT_DIR=$root/docs/screenshots "$here/wine-ctest.sh" -R '^Screenshots\.'
# CTest would give the test the suite's prefix, so the second run starts it directly.
ZARN_SCREENSHOT_DIR=$root/docs/screenshots ZARN_LOGPIXELS=144 \
  ZARN_WINEPREFIX=$root/build/windows/wineprefix-screenshots-144 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$here/wine-run.sh" \
  "$root/build/windows/tests/app/app_end_to_end_tests.exe" --gtest_filter='Screenshots.*'
