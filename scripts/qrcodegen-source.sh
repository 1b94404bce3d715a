#!/usr/bin/env bash
# Unpacks the source of Debian's qr-code-generator package into DEST (once: a DEST that holds
# it already is left as it is), for the Windows builds, which have no package of it to link.
# Adds Debian's source index (deb-src) for the system's own suites when there is none.
# Usage: qrcodegen-source.sh DEST
set -euo pipefail

dest=${1:?usage: qrcodegen-source.sh DEST}
if compgen -G "$dest/*/cpp/qrcodegen.cpp" >/dev/null; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

has_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! has_deb_src; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    list=/etc/apt/sources.list.d/zarn-deb-src.sources
    echo "qrcodegen-source: adding the source index to $list"
    # The binary index's own entries, with Types: deb-src.
    sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types:.*/Types: deb-src/' | $SUDO tee "$list" >/dev/null
  else
    list=/etc/apt/sources.list.d/zarn-deb-src.list
    echo "qrcodegen-source: adding the source index to $list"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$list" >/dev/null
  fi
  $SUDO apt-get update -qq
fi
command -v dpkg-source >/dev/null || {
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev
}
mkdir -p "$dest"
unpacked() { compgen -G "$dest/*/cpp/qrcodegen.cpp" >/dev/null; }
# Only the upstream tarball is compiled: Debian's changes are to its own packaging. Where the
# source index is newer than the archive's files the Debian part may be missing, so the tarball
# is unpacked here rather than by apt-get source.
fetch() { (cd "$dest" && apt-get source --download-only -qq qr-code-generator >/dev/null 2>&1) || true; }
fetch
if ! compgen -G "$dest/qr-code-generator_*.orig.tar.*" >/dev/null; then
  $SUDO apt-get update -qq # an index not read since the entry was added finds no source yet
  fetch
fi
for tarball in "$dest"/qr-code-generator_*.orig.tar.*; do
  [ -f "$tarball" ] && tar -xf "$tarball" -C "$dest"
done
unpacked || {
  echo "qrcodegen-source: could not fetch the source of qr-code-generator into $dest" >&2
  exit 1
}
