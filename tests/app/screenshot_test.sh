#!/usr/bin/env bash
# The screenshot script under the test run's Xvfb display: a PNG of the whole screen, a cropped
# one of the size asked, and no file at all when there is no display.
set -euo pipefail
script=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
fail() { echo "screenshot_test: $*" >&2; exit 1; }

"$script" "$folder/screen.png"
identify -format '%m' "$folder/screen.png" | grep -qx PNG || fail "not a PNG"
"$script" "$folder/part.png" 100x50+10+20
[ "$(identify -format '%m %wx%h' "$folder/part.png")" = "PNG 100x50" ] || fail "crop is wrong"

if DISPLAY= "$script" "$folder/none.png" 2>/dev/null; then fail "succeeded without a display"; fi
[ ! -e "$folder/none.png" ] || fail "left a file without a display"
ls "$folder" | grep -q partial && fail "left a partial file"
echo "screenshot_test: passed"
