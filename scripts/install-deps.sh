#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Safe to run again: it asks dpkg-query
# what is installed first and installs only what is missing; when nothing is, it says so in one
# line and runs neither apt-get nor npm. Runs apt-get as root, or through sudo when not root.
# Usage: install-deps.sh [--run]
#   --run: only what make run builds and runs (the native compiler, CMake, ninja, make, pkg-config,
#   the QR code and zlib libraries): no Wine, mingw-w64, i386 architecture, test libraries, browser or npm.
set -euo pipefail

mode=all
case "${1:-}" in
  "") ;;
  --run) mode=run ;;
  *)
    echo "install-deps: unknown argument '$1' (usage: install-deps.sh [--run])" >&2
    exit 2
    ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The QR Code generator library: the headless program draws its URL's code with it. zlib: its
# crc32 checks the files of a folder's zip as they go out (static in the .exe).
run_pkgs=(cmake ninja-build g++ make pkg-config libqrcodegencpp-dev zlib1g-dev)
native_pkgs=("${run_pkgs[@]}" googletest libgtest-dev libgmock-dev)
win_pkgs=(g++-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 wine32:i386 xvfb
  xauth)
# The 64-bit compiler only checks that the Windows code builds for 64 bits too.
win64_pkgs=(g++-mingw-w64-x86-64-posix)
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
fuzz_pkgs=(clang libclang-rt-14-dev)
# The format check and clang-tidy: the repository's .clang-format and .clang-tidy.
format_pkgs=(clang-format clang-tidy)
extra_pkgs=(curl x11-apps imagemagick iproute2)
# tidy checks the listing pages as HTML5.
extra_pkgs+=(tidy)
# zbarimg reads back the QR codes the programs draw; dpkg-source unpacks the library's source
# for the Windows builds (scripts/qrcodegen-source.sh).
extra_pkgs+=(zbar-tools dpkg-dev)
# The soak's clients: python3 sockets and aria2c's segmented downloads.
extra_pkgs+=(python3 aria2)
# Wine's own fonts (Marlett draws the caption buttons); wine-prefix.sh copies them into prefixes.
extra_pkgs+=(fonts-wine)
# The browser test (tests/browser): Debian's Chromium, driven from node by puppeteer-core.
# The download-tools test: wget's and aria2c's resuming and segmented downloads.
extra_pkgs+=(chromium wget)
# The folder's zip is opened by the tools people use: unzip, 7z and bsdtar (python3's zipfile too).
extra_pkgs+=(unzip p7zip-full libarchive-tools)

missing=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install_missing() {
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "$mode" = run ]; then
  for p in "${run_pkgs[@]}"; do
    have "$p" || missing+=("$p")
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    echo "install-deps: everything is installed"
  else
    install_missing
  fi
  exit 0
fi

need_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then need_i386=1; fi

for p in "${native_pkgs[@]}" "${win_pkgs[@]}" "${win64_pkgs[@]}" "${fuzz_pkgs[@]}" "${format_pkgs[@]}" \
  "${extra_pkgs[@]}"; do
  have "$p" || missing+=("$p")
done
# node and npm may come from elsewhere than Debian's packages (whose npm would not install
# beside another nodejs): any node and npm on the PATH will do.
command -v node >/dev/null || have nodejs || missing+=(nodejs)
command -v npm >/dev/null || have npm || missing+=(npm)

# puppeteer-core, as tests/browser/package-lock.json pins it, into tests/browser/node_modules
# (ignored by git). It drives the Chromium above and never downloads a browser of its own.
browser_dir=$(cd "$(dirname "$0")/../tests/browser" && pwd)
# After npm ci, node_modules holds the checksum of the lock file it installed: the same
# checksum means the pins are the same, however often a checkout has rewritten the file.
# Without one (an install from before), npm ci's own copy of the lock file must not be older.
lock_stamp=$browser_dir/node_modules/.zarn-package-lock.sha256
node_modules_current() {
  [ -d "$browser_dir/node_modules/puppeteer-core" ] || return 1
  if [ -f "$lock_stamp" ]; then
    [ "$(sha256sum <"$browser_dir/package-lock.json")" = "$(cat "$lock_stamp")" ]
    return
  fi
  [ -f "$browser_dir/node_modules/.package-lock.json" ] &&
    [ ! "$browser_dir/package-lock.json" -nt "$browser_dir/node_modules/.package-lock.json" ]
}
install_node_modules() {
  local dir=$browser_dir
  if node_modules_current; then
    return 0
  fi
  echo "install-deps: installing puppeteer-core into $dir/node_modules"
  local try
  for try in 1 2 3; do
    if (cd "$dir" && npm ci --no-audit --no-fund --fetch-retries=4 --fetch-timeout=60000 \
      --loglevel=error); then
      sha256sum <"$dir/package-lock.json" >"$lock_stamp"
      return 0
    fi
    echo "install-deps: npm ci failed (try $try of 3)" >&2
    sleep $((try * 5))
  done
  echo "install-deps: could not install puppeteer-core with npm ci in $dir; the browser test" \
    "needs it (is the package registry reachable?)" >&2
  return 1
}

# Nothing missing: neither the package manager nor npm is run.
if [ "$need_i386" -eq 0 ] && [ "${#missing[@]}" -eq 0 ]; then
  if node_modules_current; then
    echo "install-deps: everything is installed"
    exit 0
  fi
  install_node_modules
  exit 0
fi

if [ "$need_i386" -eq 1 ]; then
  echo "install-deps: adding the i386 architecture (for wine32)"
  $SUDO dpkg --add-architecture i386
fi

install_missing
install_node_modules
