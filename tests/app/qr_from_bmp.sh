#!/usr/bin/env bash
# What zbarimg reads from the QR codes in a picture the test saved, one text a line (empty
# when it finds none: the picture is then kept beside it as a PNG, to be looked at), then
# removes the picture. The text appears whole or not at all, since
# the test waits for the file to appear.
# Usage: qr_from_bmp.sh <input.bmp> <output.txt>
set -uo pipefail
trap 'rm -f "$1" "$2.partial"' EXIT
zbarimg --raw -q "$1" >"$2.partial" 2>/dev/null
[ -s "$2.partial" ] || convert "$1" "${2%.txt}-unread.png" 2>/dev/null
mv "$2.partial" "$2"
