#!/usr/bin/env bash
# Remakes the test site's binary files: the tiny images and the two six-second videos (with
# ffmpeg; `apt-get install ffmpeg`), and the WebAssembly module, written byte by byte. They are
# committed, so the tests need none of this; run it by hand when a file is to change.
set -euo pipefail
site=$(cd "$(dirname "$0")" && pwd)/site
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
pattern=(-f lavfi -i testsrc=size=24x16:rate=1:duration=1 -frames:v 1)
for ext in png jpg webp gif; do ff "${pattern[@]}" "$site/media/pattern.$ext"; done
cp "$site/media/pattern.jpg" "$site/media/PHOTO.JPG"
# Six seconds, a key frame every second: enough to seek to 4 s without reading it all.
clip=(-f lavfi -i testsrc=size=64x48:rate=10:duration=6 -g 10 -b:v 40k)
ff "${clip[@]}" -c:v libvpx-vp9 "$site/media/clip.webm"
ff "${clip[@]}" -c:v libx264 -pix_fmt yuv420p -profile:v baseline "$site/media/clip.mp4"
# (module (func (export "answer") (result i32) i32.const 42))
printf '\x00asm\x01\x00\x00\x00'                               >"$site/answer.wasm"
printf '\x01\x05\x01\x60\x00\x01\x7f'                            >>"$site/answer.wasm" # type: () -> i32
printf '\x03\x02\x01\x00'                                        >>"$site/answer.wasm" # one function of it
printf '\x07\x0a\x01\x06answer\x00\x00'                          >>"$site/answer.wasm" # exported as "answer"
printf '\x0a\x06\x01\x04\x00\x41\x2a\x0b'                        >>"$site/answer.wasm" # i32.const 42
ls -l "$site/media" "$site/answer.wasm"
