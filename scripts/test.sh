#!/usr/bin/env bash
# Builds and runs every suite: native, native under AddressSanitizer + UBSan, the server
# tests under ThreadSanitizer, the 32-bit Windows build under Wine, a 64-bit Windows build, and
# a short run of the fuzz targets (scripts/fuzz.sh, FUZZ_SECONDS each, default 20), and the
# format check (scripts/check-format.sh: every C and C++ file as .clang-format has it) and
# clang-tidy over the portable code (scripts/tidy.sh, after the native build). Runs all of
# them even when one fails, then prints a summary and exits non-zero if any build or test
# failed.
# Usage: scripts/test.sh [suite...]
#   (suites: format native tidy asan tsan windows windows64 fuzz; default: all)
# windows64 only builds: it checks that the Windows code compiles for 64 bits.
# First it has scripts/install-deps.sh check what is installed (once, for every suite); with
# NO_DEPS set (to anything but 0) that check is skipped entirely.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -n "${NO_DEPS:-}" ] && [ "${NO_DEPS}" != 0 ]; then
  echo "test: NO_DEPS=$NO_DEPS: the dependencies are not checked"
else
  "$root/scripts/install-deps.sh" || { echo "test: installing dependencies failed" >&2; exit 1; }
fi

suites=("$@")
[ ${#suites[@]} -eq 0 ] && suites=(format native tidy asan tsan windows windows64 fuzz)
jobs=$(nproc 2>/dev/null || echo 2)

declare -A result
run_suite() {
  local s=$1
  if [ "$s" = format ]; then
    echo "=== format: the C and C++ files against .clang-format ==="
    if "$root/scripts/check-format.sh"; then result[$s]="passed"; else result[$s]="files differ"; fi
    return
  fi
  if [ "$s" = tidy ]; then
    echo "=== tidy: clang-tidy over the portable code ==="
    if "$root/scripts/tidy.sh"; then result[$s]="passed"; else result[$s]="findings"; fi
    return
  fi
  if [ "$s" = fuzz ]; then
    echo "=== fuzz: build and run the fuzz targets ==="
    # The dependencies were checked above (or NO_DEPS said not to): not again.
    if NO_DEPS=1 "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}"; then
      result[$s]="passed"
    else
      result[$s]="fuzz failed"
    fi
    return
  fi
  echo "=== $s: configure and build ==="
  if ! cmake --preset "$s" >"build-$s.configure.log" 2>&1; then
    cat "build-$s.configure.log"; result[$s]="configure failed"; return
  fi
  rm -f "build-$s.configure.log"
  if ! cmake --build --preset "$s" -j "$jobs"; then
    result[$s]="build failed"; return
  fi
  if [ "$s" = windows64 ]; then result[$s]="passed"; return; fi
  echo "=== $s: tests ==="
  local rc
  if [ "$s" = windows ]; then
    "$root/scripts/wine-ctest.sh" -j "$jobs"; rc=$?
  else
    ctest --preset "$s" -j "$jobs"; rc=$?
  fi
  if [ $rc -eq 0 ]; then result[$s]="passed"; else result[$s]="tests failed"; fi
}

for s in "${suites[@]}"; do run_suite "$s"; done

echo
echo "=== summary ==="
status=0
for s in "${suites[@]}"; do
  printf '  %-8s %s\n' "$s" "${result[$s]}"
  [ "${result[$s]}" = passed ] || status=1
done
exit $status
