#!/bin/sh
# Makes the folder tree with symbolic links that the final-path tests walk, afresh at $1. Both
# builds use it: the Windows tests under Wine reach it through drive Z:, where Wine follows
# these links as Linux does, and cannot make such links themselves.
set -eu
tree=$1
rm -rf "$tree"
mkdir -p "$tree/root/sub" "$tree/root2" "$tree/outside/folder"
echo page >"$tree/root/page.html"
echo deep >"$tree/root/sub/deep.html"
echo sibling >"$tree/root2/page.html"
echo secret >"$tree/outside/secret.html"
echo hidden >"$tree/outside/folder/hidden.html"
ln -s page.html "$tree/root/link-to-page.html"
ln -s sub "$tree/root/link-to-sub"
ln -s ../outside/secret.html "$tree/root/link-outside.html"
ln -s ../outside/folder "$tree/root/link-outside-folder"
ln -s "$tree/outside/secret.html" "$tree/root/absolute-link-outside.html"
ln -s ../root2/page.html "$tree/root/link-to-sibling.html"
ln -s root "$tree/root-link"
# A root with a sibling whose name differs from the root's in letter case alone.
mkdir -p "$tree/cased" "$tree/CASED"
echo CASE-VARIANT-OUTSIDE >"$tree/CASED/s.txt"
ln -s ../CASED/s.txt "$tree/cased/link-to-case-variant.txt"
# A FIFO, which is no file to serve or list (opening it must not wait for a writer either), and
# a link to it.
mkfifo "$tree/root/pipe"
ln -s pipe "$tree/root/link-to-pipe"
# A link to a name that the server refuses when it is asked for.
echo trail >"$tree/root/trail."
ln -s trail. "$tree/root/link-to-trail.html"
# Names that Windows programs reach by their short (8.3) names too.
mkdir -p "$tree/short/folder."
echo trail >"$tree/short/trail."
echo blank >"$tree/short/sp "
echo env >"$tree/short/.env"
echo long >"$tree/short/a long name.html"
echo inner >"$tree/short/folder./inner.html"
