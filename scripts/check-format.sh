#!/usr/bin/env bash
# Fails when a C or C++ file that git tracks differs from what the repository's .clang-format
# makes of it, and names each such file. Usage: scripts/check-format.sh [--fix]
#   --fix  formats those files in place instead
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing" >&2; exit 1; }
fix=0
[ "${1:-}" = --fix ] && fix=1
differ=()
while IFS= read -r -d '' file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    differ+=("$file")
  fi
done < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
if [ ${#differ[@]} -eq 0 ]; then
  echo "check-format: every file is formatted"
  exit 0
fi
if [ "$fix" -eq 1 ]; then
  clang-format --style=file -i "${differ[@]}"
  echo "check-format: formatted ${#differ[@]} files"
  exit 0
fi
printf 'check-format: differs from .clang-format: %s\n' "${differ[@]}"
echo "check-format: scripts/check-format.sh --fix formats them"
exit 1
