#!/usr/bin/env bash
# The screenshot test's picture as a PNG: converts the BMP the test saved and removes it. The
# PNG appears whole or not at all, since the test waits for the file to appear.
# Usage: png_from_bmp.sh <input.bmp> <output.png>
set -euo pipefail
trap 'rm -f "$1" "$2.partial"' EXIT
convert "$1" "png:$2.partial"
mv "$2.partial" "$2"
