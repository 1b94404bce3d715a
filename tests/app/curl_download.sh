#!/usr/bin/env bash
# A download by curl for the transfers view's tests, which run under Wine and cannot see how a
# Linux program ends: curl's exit code is written to <result> once it is done (moved into place
# whole), the body to <output>.
# Usage: curl_download.sh <url> <rate> <output> <result>
set -u
curl -sS --max-time 90 --limit-rate "$2" -o "$3" "$1" 2>/dev/null
echo $? >"$4.partial"
mv "$4.partial" "$4"
