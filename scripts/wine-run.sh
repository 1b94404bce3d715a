#!/usr/bin/env bash
# The emulator CTest uses for the Windows build: runs a program under Wine in the build's prefix,
# or in the one ZARN_WINEPREFIX names.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
"$(dirname "$0")/wine-prefix.sh"
if [ -n "${ZARN_WINEPREFIX:-}" ]; then
    # A prefix of the test's own: its wineserver stays 10 s after its last program, so that the
    # test's next run starts quickly; it and the desktop start here, detached from our output.
    wineserver -p10 </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
# Through the relay: the helpers Wine starts from this program (the desktop, the services)
# inherit its output, and CTest would wait for them to end before it took the test as ended.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$(dirname "$0")/wine-relay.py" wine "$@"
