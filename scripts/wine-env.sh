# Sourced by the Wine helpers: the build's own prefix and quiet, installer-free Wine.
ZARN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${ZARN_WINEPREFIX:-$ZARN_ROOT/build/windows/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
