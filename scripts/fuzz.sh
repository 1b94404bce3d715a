#!/usr/bin/env bash
# Builds the fuzz preset and runs each libFuzzer target for a bounded time, all at once as far
# as the cores allow. Each target starts from its committed seeds (fuzz/corpus/<target>/),
# copied into a corpus of the build's own (build/fuzz/runs/<target>/corpus), which grows from
# run to run and never touches the tree. Fails when any target crashed, hung or broke a check,
# and names the input that did it (build/fuzz/runs/<target>/crash-...).
# Usage: scripts/fuzz.sh [seconds] [target...]   (default: 20 seconds, every target)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=20
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

# NO_DEPS (anything but 0) skips the dependency check, as in scripts/test.sh.
if [ -z "${NO_DEPS:-}" ] || [ "${NO_DEPS}" = 0 ]; then
  "$root/scripts/install-deps.sh" || { echo "fuzz: installing dependencies failed" >&2; exit 1; }
fi

build=$root/build/fuzz
mkdir -p "$build"
echo "=== fuzz: configure and build ==="
if ! cmake --preset fuzz >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"; echo "fuzz: configure failed" >&2; exit 1
fi
if ! cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"; then
  echo "fuzz: build failed" >&2; exit 1
fi

# The targets and their max_len, as fuzz/CMakeLists.txt lists them.
declare -A maxLength
all=()
while read -r name length; do
  [ -n "$name" ] || continue
  all+=("$name")
  maxLength[$name]=$length
done <"$build/fuzz/targets.txt"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  if [ -z "${maxLength[$t]:-}" ]; then
    echo "fuzz: no target $t (there are: ${all[*]})" >&2; exit 1
  fi
done

# The settings store's targets keep their store below TMPDIR: memory when the machine has it.
scratch=$build/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm/zarn-fuzz-$$
mkdir -p "$scratch"
trap 'rm -rf "$build/tmp" /dev/shm/zarn-fuzz-$$' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() {
  local t=$1 dir=$build/runs/$1
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
  cp -p "$root/fuzz/corpus/$t/"* "$dir/corpus/" 2>/dev/null
  TMPDIR=$scratch timeout -k 10 $((seconds + 120)) "$build/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -max_len="${maxLength[$t]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1
  echo $? >"$dir/status"
}

jobs=$(nproc 2>/dev/null || echo 2)
echo "=== fuzz: ${#targets[@]} targets, $seconds s each, $jobs at a time ==="
running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

echo
echo "=== fuzz: results ==="
status=0
for t in "${targets[@]}"; do
  dir=$build/runs/$t
  rc=$(cat "$dir/status" 2>/dev/null || echo "?")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  units=$(find "$dir/corpus" -type f | wc -l)
  if [ "$rc" = 0 ]; then
    printf '  %-16s passed  %10s runs  %7s/s  corpus %s\n' "$t" "${runs:-?}" "${speed:-?}" "$units"
    continue
  fi
  status=1
  printf '  %-16s FAILED (status %s); log: %s\n' "$t" "$rc" "$dir/log"
  grep -E 'check failed|ERROR: |runtime error|SUMMARY' "$dir/log" | head -5 | sed 's/^/      /'
  for input in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*; do
    [ -e "$input" ] || continue
    echo "      reproducer: $input"
    echo "      run again:  $build/fuzz/fuzz_$t $input"
  done
done
exit $status
