#!/usr/bin/env bash
# Draws the program's icon, a folder giving out a signal, and writes it as an .ico of 16, 24,
# 32, 48 and 256 pixels. Each size is drawn from the 256-pixel picture.
# Usage: make-icon.sh OUTPUT.ico
set -euo pipefail

out=${1:?usage: make-icon.sh OUTPUT.ico}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 256 x 256: the folder's back with its tab, its front, and a signal's dot and two arcs above
# it, at the folder's right.
convert -size 256x256 xc:none \
  -fill '#c98a12' -stroke '#7a5208' -strokewidth 6 \
  -draw 'path "M 20,92 L 20,226 L 236,226 L 236,108 L 118,108 L 100,84 L 28,84 Z"' \
  -fill '#f2b632' -stroke '#7a5208' -strokewidth 6 \
  -draw 'path "M 20,226 L 44,128 L 250,128 L 236,226 Z"' \
  -fill none -stroke '#1f6fd1' -strokewidth 16 \
  -draw 'ellipse 176,92 36,36 225,315' \
  -draw 'ellipse 176,92 68,68 225,315' \
  -fill '#1f6fd1' -stroke none -draw 'circle 176,92 176,106' \
  "$work/icon-256.png"
sizes=()
for size in 16 24 32 48; do
  convert "$work/icon-256.png" -resize "${size}x${size}" "$work/icon-$size.png"
  sizes+=("$work/icon-$size.png")
done
convert "${sizes[@]}" "$work/icon-256.png" -depth 8 "ico:$out.partial"
mv "$out.partial" "$out"
