#!/usr/bin/env bash
# Makes sure the Wine prefix in $WINEPREFIX exists (never ~/.wine). Every prefix is a copy of
# one template, booted once with the settings that keep GUI tests fast and stable: unmanaged
# windows, no crash dialog, Wine's own fonts. Tests that need a registry or a desktop of their
# own point ZARN_WINEPREFIX at another folder and get a fresh copy; with ZARN_LOGPIXELS set, the
# copy's screen has that many dots per inch (Wine's LogPixels) instead of 96.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

template=${ZARN_WINE_TEMPLATE:-$ZARN_ROOT/build/windows/wine-template}
ready=.zarn-ready
[ -f "$WINEPREFIX/$ready" ] && exit 0

mkdir -p "$(dirname "$template")" "$(dirname "$WINEPREFIX")"
exec 9>"$template.lock"
flock 9

if [ ! -f "$template/$ready" ]; then
  echo "wine-prefix: creating the template prefix $template" >&2
  rm -rf "$template"
  (
    export WINEPREFIX=$template
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    fonts=$WINEPREFIX/drive_c/windows/Fonts
    mkdir -p "$fonts"
    cp -n /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$fonts/" 2>/dev/null || true
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
  )
  touch "$template/$ready"
fi

if [ ! -f "$WINEPREFIX/$ready" ]; then
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
  if [ -n "${ZARN_LOGPIXELS:-}" ]; then
    # Ready only once the value is stored: the marker comes with the copy, so it goes first.
    rm -f "$WINEPREFIX/$ready"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$ZARN_LOGPIXELS" /f \
      >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/$ready"
  fi
fi
