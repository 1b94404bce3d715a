#!/usr/bin/env bash
# The README's commands and the Wine helpers, run from a copy of the scripts against stand-ins
# for dpkg, apt-get, Wine and CMake that write down how they were called: which packages each
# mode of install-deps.sh installs, that make gui's Wine prefix is none of the tests' (a program
# left open there neither breaks a Windows run nor is stopped by its end), and that make run
# configures a build without the test suites.
# Usage: scripts_test.sh <repository root>
# shellcheck disable=SC2016 # the stand-ins' bodies expand when they run, not here
set -uo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
# Whether one of the lines of $1 matches the pattern $2.
says() {
  local l
  while IFS= read -r l; do
    # shellcheck disable=SC2053 # the second operand is a pattern
    [[ $l == $2 ]] && return 0
  done <<<"$1"
  return 1
}

# The stand-ins. Each appends its call to $calls; dpkg-query knows the packages in $installed
# ("*" for every one), dpkg knows i386 when $foreign holds it.
bin=$work/bin
calls=$work/calls
mkdir -p "$bin"
stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$bin/$1"; chmod +x "$bin/$1"; }
stub dpkg-query 'p=${!#}; grep -qxF -e "$p" -e "*" "$ZT_INSTALLED" && printf "install ok installed"'
stub dpkg 'echo "dpkg $*" >>"$ZT_CALLS"; [ "$1" = --print-foreign-architectures ] && cat "$ZT_FOREIGN"; true'
stub apt-get 'echo "apt-get $*" >>"$ZT_CALLS"'
stub sudo '"$@"'
stub npm 'echo "npm $*" >>"$ZT_CALLS"'
stub node 'true'
# Wine: a program started in a prefix keeps that prefix's wineserver, which then refuses to
# be started again as a persistent one (-p), as the real one does.
stub wine 'echo "wine $WINEPREFIX $*" >>"$ZT_CALLS"; case $1 in *.exe) touch "$WINEPREFIX/.server" ;; esac'
stub wineserver 'echo "wineserver $WINEPREFIX $*" >>"$ZT_CALLS"
[ "$1" = -p ] && [ -f "$WINEPREFIX/.server" ] && exit 1
[ "$1" = -k ] && rm -f "$WINEPREFIX/.server"; true'
stub wineboot 'mkdir -p "$WINEPREFIX"'
stub ninja 'exit 1'
stub cmake 'echo "cmake $*" >>"$ZT_CALLS"'
stub ctest 'echo "ctest $*" >>"$ZT_CALLS"'
export ZT_CALLS=$calls ZT_INSTALLED=$work/installed ZT_FOREIGN=$work/foreign

# A copy of the repository's scripts, with a built program and a browser test already set up.
tree=$work/tree
mkdir -p "$tree/build/windows/app" "$tree/tests/browser/node_modules/puppeteer-core"
cp -r "$root/scripts" "$tree/scripts"
touch "$tree/build/windows/app/ZarnWebServer.exe"
echo '{}' >"$tree/tests/browser/package-lock.json"
sha256sum <"$tree/tests/browser/package-lock.json" \
  >"$tree/tests/browser/node_modules/.zarn-package-lock.sha256"
run_stubbed() { env -u ZARN_WINEPREFIX -u WINEPREFIX PATH="$bin:/usr/bin:/bin" "$@"; }

# install-deps.sh: mode | installed packages | foreign architectures | its line | apt-get install
# (the packages it installs, in order; "-" when it must not run) | whether it adds i386.
run_pkgs="cmake ninja-build g++ make pkg-config libqrcodegencpp-dev zlib1g-dev"
cases=(
  "--run|$run_pkgs||install-deps: everything is installed|-|no"
  "--run|||install-deps: installing $run_pkgs|$run_pkgs|no"
  "--run|cmake make|i386|install-deps: installing ninja-build g++ pkg-config libqrcodegencpp-dev zlib1g-dev|ninja-build g++ pkg-config libqrcodegencpp-dev zlib1g-dev|no"
  "|*|i386|install-deps: everything is installed|-|no"
  "|$run_pkgs||install-deps: installing googletest*wine32:i386*|googletest*wine32:i386*|yes"
)
for row in "${cases[@]}"; do
  IFS='|' read -r mode have foreign line installs adds <<<"$row"
  tr ' ' '\n' <<<"$have" >"$ZT_INSTALLED"
  printf '%s\n' "$foreign" >"$ZT_FOREIGN"
  : >"$calls"
  what="install-deps ${mode:-(all)} with [${have}]"
  # shellcheck disable=SC2086 # no mode: no argument
  out=$(run_stubbed "$tree/scripts/install-deps.sh" $mode 2>&1)
  status=$?
  check "$what: exits 0" test "$status" -eq 0
  says "$out" "$line" || fail "$what: says '$line', not: $out"
  got=$(sed -n 's/^apt-get install -y -qq --no-install-recommends //p' "$calls")
  if [ "$installs" = - ]; then
    check "$what: runs neither apt-get nor npm" test -z "$(grep -E '^(apt-get|npm) ' "$calls")"
  else
    # shellcheck disable=SC2053 # the expected packages are a pattern
    [[ $got == $installs ]] || fail "$what: installs '$installs', not '$got'"
  fi
  if [ "$adds" = yes ]; then
    check "$what: adds i386" grep -q 'dpkg --add-architecture i386' "$calls"
  else
    check "$what: adds no architecture" test -z "$(grep 'add-architecture' "$calls")"
  fi
done
out=$(run_stubbed "$tree/scripts/install-deps.sh" --everything 2>&1)
check "install-deps with an unknown argument: exits 2" test $? -eq 2

# make gui left open, then the Windows suite: its own prefix is the tests', the GUI's is not.
: >"$calls"
echo '*' >"$ZT_INSTALLED"
DISPLAY=:99 run_stubbed "$tree/scripts/run-gui.sh" >/dev/null 2>&1
gui_prefix=$(sed -n 's/^wine \([^ ]*\) .*ZarnWebServer.exe.*/\1/p' "$calls")
tests_prefix=$(run_stubbed bash -c "source '$tree/scripts/wine-env.sh'; echo \"\$WINEPREFIX\"")
check "make gui starts the program" test -n "$gui_prefix"
check "make gui's prefix ($gui_prefix) is not the tests' ($tests_prefix)" \
  test "$gui_prefix" != "$tests_prefix"
: >"$calls"
ZARN_INSIDE_XVFB=1 run_stubbed "$tree/scripts/wine-ctest.sh" -R FileTest >"$work/ctest.out" 2>&1
check "the Windows suite runs while make gui is open" test $? -eq 0
check "the Windows suite reaches ctest" grep -q '^ctest --preset windows -R FileTest' "$calls"
check "the Windows suite's end leaves make gui's wineserver running" \
  test -z "$(grep -F "wineserver $gui_prefix " "$calls")"

# make run: the deps of what it runs, and a build whose configuration holds no test suite.
plan=$(make -s -n -C "$root" run PORT=1 ROOT=www 2>&1)
check "make run checks only what it runs (install-deps.sh --run)" \
  grep -q 'scripts/install-deps.sh --run' <<<"$plan"
preset=$(sed -n 's/^cmake --preset \([^ ]*\)$/\1/p' <<<"$plan" | head -1)
check "make run configures a preset" test -n "$preset"
if [ -n "$preset" ]; then
  if cmake -S "$root" --preset "$preset" -B "$work/run-build" >"$work/configure.log" 2>&1; then
    targets=$(ninja -C "$work/run-build" -t targets all 2>/dev/null)
    check "make run's build ($preset) has the headless program" \
      grep -q '^cli/zarnwebserver:' <<<"$targets"
    check "make run's build ($preset) has no test suite" \
      test -z "$(grep -E '^tests/' <<<"$targets")"
  else
    cat "$work/configure.log"
    fail "make run's preset $preset does not configure"
  fi
fi

# The bench (not run here): its scripts parse, and its report judges the waiting room's rows.
for script in "$root"/bench/*.sh; do
  check "bench/${script##*/} parses" bash -n "$script"
done
check "bench/room_clients.py parses" python3 -c 'import ast, sys; ast.parse(open(sys.argv[1]).read())' "$root/bench/room_clients.py"
# report RESULTS...: the table of the zarnwebserver results given, beside a fixed nginx's.
report() {
  {
    printf 'nginx\t%s\t%s\n' room_cpu64 40 room_failed_ab1024 0/180000 room_connected_1000 1000 \
      room_median_1000 1.0 room_max_1000 1.2 room_answered_1000 4/4
    printf 'zarnwebserver\t%s\t%s\n' "$@"
  } >"$work/results.tsv"
  python3 "$root/bench/report.py" "$work/results.tsv" 5 3 5 256 1024 64 10 3 60000 60 "2 10 25 40" 600 60
}
while IFS='|' read -r what results row verdict; do
  # shellcheck disable=SC2086 # the results are words
  table=$(report $results)
  check "bench report: $what" says "$table" "| $row | $verdict (*"
done <<'CASES'
a fresh client answered late misses|room_connected_1000 1000 room_median_1000 30000 room_max_1000 58000 room_answered_1000 4/4|Fresh client with 1000 idle connections*|MISSED
a fresh client answered at once meets|room_connected_1000 1000 room_median_1000 2 room_max_1000 20 room_answered_1000 4/4|Fresh client with 1000 idle connections*|met
a fresh client not answered misses|room_connected_1000 1000 room_median_1000 2 room_max_1000 20 room_answered_1000 3/4|Fresh client with 1000 idle connections*|MISSED
connections lost at c=1024 miss|room_failed_ab1024 5/180000|ab -c 1024 failed or reset*|MISSED
none lost at c=1024 meets|room_failed_ab1024 0/180000|ab -c 1024 failed or reset*|met
more CPU per request than nginx misses|room_cpu64 61|CPU per request, wrk close c=64*|MISSED
as much CPU per request as nginx meets|room_cpu64 40|CPU per request, wrk close c=64*|met
CASES

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all passed"
