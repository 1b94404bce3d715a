#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the portable libraries and the
# headless program, as the native preset compiles them (its compile_commands.json), and fails
# on any finding. Usage: scripts/tidy.sh   (after the native preset has been configured)
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy is missing" >&2; exit 1; }
[ -f build/native/compile_commands.json ] ||
  cmake --preset native >/dev/null || { echo "tidy: the native preset does not configure" >&2; exit 1; }
files=$(git ls-files -- 'core/*.cpp' 'system/*.cpp' 'net/*.cpp' 'server/*.cpp' 'cli/*.cpp' | grep -v '/win32/')
out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf '%s\n' $files | xargs -P "$(nproc 2>/dev/null || echo 2)" -n 4 \
  clang-tidy -p build/native --quiet >"$out" 2>/dev/null
if grep -qE '(warning|error): ' "$out"; then
  grep -E '(warning|error): ' -A3 "$out"
  echo "tidy: $(grep -cE '(warning|error): ' "$out") findings"
  exit 1
fi
echo "tidy: $(printf '%s\n' $files | wc -l) files, no findings"
