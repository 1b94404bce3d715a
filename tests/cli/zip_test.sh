#!/usr/bin/env bash
# A folder's zip ("GET FOLDER/?zip" with --list) from the headless program, opened by the tools
# people use: unzip -t, python3's zipfile (testzip, and every file against its source), 7z t and
# bsdtar (list and extract). The same entries as the listing, recursively: hidden names, a link
# out of the root and a link back up left out, a link to a folder of the share left out (it is
# there by its own name), a link elsewhere in the root followed once; names with Japanese
# letters, blanks, '#' and '%'. curl -C - resumes a cut download to the same bytes; a file that
# grows during the download ends it short, logged as aborted. With --large: a sparse 5 GiB
# file and a folder of 70000 empty files, both ZIP64.
# Usage: zip_test.sh [--wine <wine-run.sh>] [--large] <zarnwebserver>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/serve.sh"
runner=
large=0
if [ "${1:-}" = --wine ] && [ $# -ge 2 ]; then runner=$2; shift 2; fi
if [ "${1:-}" = --large ]; then large=1; shift; fi
[ $# -eq 1 ] || { sed -n '10s/^# \{0,1\}//p' "$0" >&2; exit 2; }
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config # nothing is stored, and never in the user's store
curl_pid=
trap '[ -n "$curl_pid" ] && kill "$curl_pid" 2>/dev/null; serve_kill; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
contains() { grep -qF -- "$2" "$1"; }
# Waits up to 10 s for a text in the server's log.
logged() { for _ in $(seq 100); do contains "$work/run.out" "$1" && return 0; sleep 0.1; done; return 1; }
# Percent-encodes a path for a URL.
encoded() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1"; }
# fetch FOLDER FILE [SECONDS]: the folder's zip into FILE, in at most SECONDS (120).
fetch() {
  curl -s --max-time "${3:-120}" -D "$work/head" -o "$2" "http://127.0.0.1:$serve_port/$(encoded "$1")?zip"
}
header() { tr -d '\r' <"$work/head" | sed -n "s/^$1: //p"; }

# Opens the zip with python3's zipfile: testzip, the names in the archive's order and every
# file equal to its source (the names in a file "name<TAB>source path", one a line).
python_check() {
  python3 - "$1" "$2" <<'EOF'
import sys, zipfile
archive, table = sys.argv[1], sys.argv[2]
expected = {}
for line in open(table, encoding="utf-8"):
    name, _, source = line.rstrip("\n").partition("\t")
    expected[name] = source
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad is not None:
        sys.exit("testzip: bad CRC in " + bad)
    names = sorted(z.namelist())
    if names != sorted(expected):
        sys.exit("names %r, expected %r" % (names, sorted(expected)))
    for info in z.infolist():
        if info.flag_bits & 0x800 == 0:
            sys.exit("no UTF-8 flag on " + info.filename)
        source = expected[info.filename]
        if info.is_dir():
            continue
        with z.open(info) as got, open(source, "rb") as want:
            while True:
                a, b = got.read(1 << 20), want.read(1 << 20)
                if a != b:
                    sys.exit("bytes of %s differ from %s" % (info.filename, source))
                if not a:
                    break
EOF
}

# Every file bsdtar extracts equal to its source, and no name more or less; with a third table,
# only its names are extracted (bsdtar matches each entry against every name: keep it short).
bsdtar_check() {
  local into=$work/extract only=()
  if [ -n "${3:-}" ]; then cut -f1 "$3" >"$work/names" && only=(-T "$work/names"); set -- "$1" "$3"; fi
  rm -rf "$into" && mkdir -p "$into" && bsdtar -xf "$1" -C "$into" "${only[@]}" || return 1
  python3 - "$into" "$2" <<'EOF'
import filecmp, os, sys
into, table = sys.argv[1], sys.argv[2]
count = 0
for line in open(table, encoding="utf-8"):
    name, _, source = line.rstrip("\n").partition("\t")
    path = os.path.join(into, name)
    count += 1
    if name.endswith("/"):
        if not os.path.isdir(path):
            sys.exit("bsdtar: no folder " + name)
    elif not filecmp.cmp(path, source, shallow=False):
        sys.exit("bsdtar: %s differs from %s" % (name, source))
found = sum(len(dirs) + len(files) for _, dirs, files in os.walk(into))
if found != count:
    sys.exit("bsdtar: %d entries extracted, %d expected" % (found, count))
EOF
}

# The four tools on one archive; bsdtar extracts only the files of a fourth table when given one
# (not the 5 GiB of zeros).
tools_check() {
  local zip=$1 table=$2 what=$3 extracted=${4:-}
  check "$what: unzip -t" sh -c "unzip -tqq '$zip' >'$work/unzip.out' 2>&1"
  check "$what: python3's zipfile" python_check "$zip" "$table"
  check "$what: 7z t" sh -c "7z t '$zip' >'$work/7z.out' 2>&1 && grep -q 'Everything is Ok' '$work/7z.out'"
  check "$what: bsdtar -tf lists every name" \
    test "$(bsdtar -tf "$zip" | sort)" = "$(cut -f1 "$table" | sort)"
  check "$what: bsdtar extracts every file as it is" bsdtar_check "$zip" "$table" "$extracted"
}

serve_init "$1" "$runner" || exit 1
root=$work/root
mkdir -p "$root"

if [ "$large" -eq 1 ]; then
  # The archive lands in a file that keeps its zeros as holes, so that 5 GiB take no room.
  sparse_copy() { dd of="$1" bs=1M iflag=fullblock conv=sparse status=none; }
  mkdir -p "$root/huge" "$root/many"
  truncate -s 5G "$root/huge/sparse.bin"
  printf 'after the big one\n' >"$root/huge/tail.txt"
  (cd "$root/many" && seq -f 'e%05g' 1 70000 | xargs touch)
  serve_start "$work/run" "$root" --local --list || exit 1
  {
    printf 'sparse.bin\t%s\n' "$root/huge/sparse.bin"
    printf 'tail.txt\t%s\n' "$root/huge/tail.txt"
  } >"$work/huge.table"
  grep -v '^sparse' "$work/huge.table" >"$work/huge-small.table"
  curl -s --max-time 600 -D "$work/head" "http://127.0.0.1:$serve_port/huge/?zip" |
    sparse_copy "$work/huge.zip"
  check "5 GiB: the whole archive came" test "$(stat -c %s "$work/huge.zip")" = "$(header Content-Length)"
  check "5 GiB: ZIP64 end record" python3 -c '
import sys; d = open(sys.argv[1], "rb"); d.seek(-98, 2); sys.exit(d.read(4) != b"PK\x06\x06")' "$work/huge.zip"
  tools_check "$work/huge.zip" "$work/huge.table" "5 GiB" "$work/huge-small.table"
  seq -f 'e%05g' 1 70000 | awk -v r="$root/many" '{ printf "%s\t%s/%s\n", $0, r, $0 }' >"$work/many.table"
  # Under Wine on a loaded machine, looking at 70000 files before the first byte took 2 minutes.
  fetch many/ "$work/many.zip" 400
  check "70000 entries: ZIP64 end record, 0xFFFF in the end record" python3 -c '
import sys; d = open(sys.argv[1], "rb").read()
sys.exit(d[-98:-94] != b"PK\x06\x06" or d[-14:-12] != b"\xff\xff")' "$work/many.zip"
  tools_check "$work/many.zip" "$work/many.table" "70000 entries"
  check "the server stops" serve_stop
  echo "zip tests (large): $failures failed"
  [ "$failures" -eq 0 ]
  exit
fi

share=$root/share
japanese=$'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e'                  # 日本語
file_ja=$'\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt'   # ファイル.txt
mkdir -p "$share/sub/deep" "$share/empty" "$share/$japanese" "$share/.hiddendir" "$root/other" \
  "$work/outside"
printf 'alpha\n' >"$share/a.txt"
printf 'blank\n' >"$share/blank name.txt"
printf 'hash\n' >"$share/hash#1.txt"
printf 'percent\n' >"$share/100%.txt"
printf 'nihongo\n' >"$share/$japanese/$file_ja"
head -c 300000 /dev/urandom >"$share/sub/deep/x.bin"
printf 'secret\n' >"$share/.secret"
printf 'hidden\n' >"$share/.hiddendir/f"
printf 'inside\n' >"$root/other/inside.txt"
printf 'outside\n' >"$work/outside/o.txt"
ln -s .. "$share/sub/up"             # back up to the share: a loop, left out
ln -s ../other "$share/o"            # to elsewhere in the root: followed
ln -s ../other "$share/o2"           # to the same again: left out, once is enough
ln -s sub/deep "$share/aa"           # to a folder in the share: left out, it is there as sub/deep
ln -s "$work/outside" "$share/out"   # out of the root: left out
ln -s "$work/outside/o.txt" "$share/out.txt"
{
  for f in a.txt "blank name.txt" "hash#1.txt" "100%.txt" sub/deep/x.bin; do
    printf '%s\t%s\n' "$f" "$share/$f"
  done
  printf '%s\t%s\n' "$japanese/$file_ja" "$share/$japanese/$file_ja" "o/inside.txt" \
    "$root/other/inside.txt"
  for d in empty sub sub/deep "$japanese" o; do printf '%s/\t\n' "$d"; done
} >"$work/share.table"

serve_start "$work/run" "$root" --local --list || exit 1
fetch share/ "$work/share.zip"
check "200 with a zip" test "$(head -1 "$work/head" | tr -d '\r')" = "HTTP/1.0 200 OK"
check "Content-Type application/zip" test "$(header Content-Type)" = application/zip
check "the download's name is the folder's" \
  test "$(header Content-Disposition)" = 'attachment; filename="share.zip"'
check "Content-Length is what came" test "$(header Content-Length)" = "$(stat -c %s "$work/share.zip")"
tools_check "$work/share.zip" "$work/share.table" "the share"
size=$(stat -c %s "$work/share.zip")
check "logged as a file's transfer" logged "    Transfer completed $(serve_path "$root")\\share\\  $size bytes"

fetch "share/$japanese/" "$work/ja.zip"
check "a Japanese folder's name in filename*" test "$(header Content-Disposition)" = \
  "attachment; filename=\"_________.zip\"; filename*=UTF-8''%E6%97%A5%E6%9C%AC%E8%AA%9E.zip"
fetch "" "$work/root.zip"
check "the root's download is root.zip" \
  test "$(header Content-Disposition)" = 'attachment; filename="root.zip"'

# A download cut anywhere (in a header, in a file's data, in the central directory, before the
# last byte) resumed by curl -C - to the same bytes.
for cut in 1 40 150000 $((size - 200)) $((size - 1)); do
  head -c "$cut" "$work/share.zip" >"$work/cut.zip"
  curl -s --max-time 60 -C - -o "$work/cut.zip" "http://127.0.0.1:$serve_port/share/?zip"
  check "curl -C - after $cut bytes resumes to the same bytes" cmp -s "$work/cut.zip" "$work/share.zip"
done

# A file that grows while the download is under way (the client takes it slowly): the download
# ends short and the log says aborted.
mkdir -p "$root/growing"
head -c $((24 << 20)) /dev/zero >"$root/growing/a.bin"
printf 'small\n' >"$root/growing/z.txt"
curl -s --max-time 60 --limit-rate 4M -D "$work/grow.head" -o "$work/grow.zip" \
  "http://127.0.0.1:$serve_port/growing/?zip" &
curl_pid=$!
for _ in $(seq 100); do
  [ "$(stat -c %s "$work/grow.zip" 2>/dev/null || echo 0)" -gt 65536 ] && break
  sleep 0.1
done
printf 'grown\n' >>"$root/growing/z.txt"
wait "$curl_pid"
grow_status=$?
curl_pid=
promised=$(tr -d '\r' <"$work/grow.head" | sed -n 's/^Content-Length: //p')
check "the grown file's download ends short (curl $grow_status)" \
  test "$(stat -c %s "$work/grow.zip")" -lt "${promised:-0}"
check "the grown file's download is logged as aborted" \
  logged "    Transfer aborted $(serve_path "$root")\\growing\\"
check "the server stops" serve_stop

if [ "$failures" -gt 0 ]; then
  echo "--- standard error"; cat "$work/run.err"; echo "--- standard output"; cat "$work/run.out"
fi
echo "zip tests: $failures failed"
[ "$failures" -eq 0 ]
