#!/usr/bin/env bash
# Saves a PNG of the whole X screen in $DISPLAY (for example the Xvfb display of a test run),
# menus included: Wine draws them as windows of their own, so a window's capture would miss them.
# Usage: screenshot.sh <output.png> [WxH+X+Y]   (the optional geometry crops the picture)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <output.png> [WxH+X+Y]" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "screenshot: DISPLAY is not set" >&2
  exit 1
fi
for tool in xwd convert; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

output=$1
crop=()
if [ $# -eq 2 ]; then crop=(-crop "$2" +repage); fi
# Written beside the target and moved into place, so that a failed capture leaves no half file.
partial="$output.partial.png"
trap 'rm -f "$partial"' EXIT
# xwd looks at every window on the screen; one that goes away meanwhile fails the capture, so a
# screen with windows coming and going gets a few tries.
for attempt in 1 2 3 4 5; do
  if xwd -root -silent 2>/dev/null | convert xwd:- "${crop[@]}" "png:$partial" 2>/dev/null; then
    mv "$partial" "$output"
    exit 0
  fi
  sleep 0.2
done
echo "screenshot: could not capture the screen of $DISPLAY" >&2
exit 1
