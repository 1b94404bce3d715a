#!/usr/bin/env bash
# The emulator CTest uses for the Windows build: runs a program under Wine in the build's prefix,
# or in the one ZARN_WINEPREFIX names.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
"$(dirname "$0")/wine-prefix.sh"
if [ -n "${ZARN_WINEPREFIX:-}" ]; then
    # A prefix of the test's own: start its wineserver and desktop here, detached from our
    # output, or CTest would wait for them to linger out after every test.
    wineserver -p10 </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    # Its device services too (see wine-ctest.sh).
    wine ipconfig </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
