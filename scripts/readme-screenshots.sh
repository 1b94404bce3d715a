#!/usr/bin/env bash
# Takes the README's pictures, docs/screenshots/*.png: builds the Windows program and runs its
# screenshot test alone under Xvfb (so that no other test's window is on the screen), with
# the pictures going to docs/screenshots instead of the build tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows
mkdir -p docs/screenshots
ZARN_SCREENSHOT_DIR=$root/docs/screenshots "$here/wine-ctest.sh" -R '^Screenshots\.'
