#!/usr/bin/env bash
# installed_test.sh: installs the programs into a prefix of their own and runs the road from
# another folder with a relative run folder and standard input closed: it finds the portal, the
# host, the plug-in and its fixtures in the prefix, and nothing in the source or build tree.
# Usage: installed_test.sh <cmake> <build folder> <work folder>
set -euo pipefail
cmake=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/prefix" "$work/elsewhere"
fail() { echo "FAILED: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
for f in bin/vellumtide-road bin/vellumtide-cad bin/portal-server lib/vellumtide/libtessaplan.so \
         lib/vellumtide/TessaplanEnu.dll share/vellumtide/road/sample.dwg share/vellumtide/road/check_drawing.py; do
  [ -e "$work/prefix/$f" ] || fail "no $f in the prefix"
done
cd "$work/elsewhere"
status=0
out=$(env -u VELLUMTIDE_HOME -u VELLUMTIDE_REGISTRY HOME="$work/elsewhere" \
      timeout 900 "$work/prefix/bin/vellumtide-road" --out run 2>&1 <&-) || status=$?
echo "$out"
[ "$status" = 0 ] || fail "the installed road ended with $status"
expect() { grep -qF -- "$1" <<<"$out" || fail "expected: $1"; }
expect "Run folder $work/elsewhere/run (mode 0700)"
expect "(catalogue $work/prefix/share/vellumtide/portal,"
expect "Copied the sample drawing $work/prefix/share/vellumtide/road/sample.dwg to $work/elsewhere/run/drawings/Road.dwg"
expect "All facts hold in $work/elsewhere/run/drawings/Road.dwg"
expect "The road ran to its end"
grep -q "tessaplan loaded" run/transcript.txt || fail "the plug-in was not loaded from the prefix"
# The settings and the data drive are the run folder's, not the user's.
[ -f run/registry/HKEY_CURRENT_USER.reg ] || fail "the settings are not in the run folder"
[ ! -e "$work/elsewhere/.local" ] || fail "the road wrote into the user's own data folder"
echo "PASSED"
