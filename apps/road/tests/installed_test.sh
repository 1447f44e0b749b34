#!/usr/bin/env bash
# installed_test.sh: installs the programs into a prefix of their own and runs the road from
# another folder with a relative run folder and standard input closed, bounded in time: it ends
# by itself, and finds the portal, the host, the plug-in and its fixtures in the prefix, and
# nothing in the source or build tree. A settings file of the run folder that cannot be read is
# set aside once and the road goes on from the defaults. Then the prefix's resource module is
# taken away: the road and the widget sample name it and stop.
# Usage: installed_test.sh <cmake> <build folder> <work folder>
set -euo pipefail
cmake=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/prefix" "$work/elsewhere"
fail() { echo "FAILED: $*"; exit 1; }
# The road's bound is a guard against a hang (testing/Guard.h): VT_TEST_GUARD_FACTOR multiplies it.
factor=${VT_TEST_GUARD_FACTOR:-1}
[[ $factor =~ ^[1-9][0-9]*$ ]] || factor=1
guard=$((300 * factor))
road_guard=$((900 * factor))

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
for f in bin/vellumtide-road bin/vellumtide-cad bin/portal-server lib/vellumtide/libtessaplan.so \
         lib/vellumtide/TessaplanEnu.dll lib/vellumtide/libnotarbor.so lib/vellumtide/keynote.png \
         share/vellumtide/road/sample.dwg share/vellumtide/road/check_drawing.py share/vellumtide/road/Keynotes.mdb; do
  [ -e "$work/prefix/$f" ] || fail "no $f in the prefix"
done
cd "$work/elsewhere"
# Settings the run folder already holds, which cannot be read.
mkdir -p run/registry
printf '\x1f\x8b\x08\x00 not settings \x00\x01\n' > run/registry/HKEY_CURRENT_USER.reg
status=0
out=$(env -u VELLUMTIDE_HOME -u VELLUMTIDE_REGISTRY HOME="$work/elsewhere" \
      timeout $road_guard "$work/prefix/bin/vellumtide-road" --out run 2>&1 <&-) || status=$?
echo "$out"
[ "$status" != 124 ] || fail "the installed road did not end within $road_guard s"
[ "$status" = 0 ] || fail "the installed road ended with $status"
expect() { grep -qF -- "$1" <<<"$out" || fail "expected: $1"; }
expect "Run folder $work/elsewhere/run (mode 0700)"
expect "(catalogue $work/prefix/share/vellumtide/portal,"
expect "Copied the sample drawing $work/prefix/share/vellumtide/road/sample.dwg to $work/elsewhere/run/drawings/Road.dwg"
expect "All facts hold in $work/elsewhere/run/drawings/Road.dwg"
expect "The road ran to its end"
expect "a keynote dragged from the keynote tree onto the view, \"MText Circle\" chosen: done"
grep -q "tessaplan loaded" run/transcript.txt || fail "the plug-in was not loaded from the prefix"
# The settings and the data drive are the run folder's, not the user's.
[ -f run/registry/HKEY_CURRENT_USER.reg ] || fail "the settings are not in the run folder"
[ ! -e "$work/elsewhere/.local" ] || fail "the road wrote into the user's own data folder"
[ ! -e "$work/elsewhere/.config" ] || fail "the road wrote into the user's own settings"
# What else the prefix holds, and nothing of the tests.
for f in bin/vellumtide-regsvr bin/vt-widget-sample share/vellumtide/road/data-manager.scenario; do
  [ -e "$work/prefix/$f" ] || fail "no $f in the prefix"
done
if find "$work/prefix" -name '*_tests' -o -name '*_bench' | grep -q .; then fail "test programs installed"; fi
# The data manager's own steps ran from the prefix too.
expect "answers from $work/prefix/share/vellumtide/road/data-manager.scenario"
expect "UI: every step held; "
# The unreadable settings: set aside, said once, fresh settings in their place.
aside=$(ls run/registry/HKEY_CURRENT_USER.reg.unreadable-* 2> /dev/null)
[ -n "$aside" ] || fail "the unreadable settings file was not kept"
[ "$(grep -c "could not be read (it is not a REGEDIT4 settings file)" <<<"$out")" -eq 1 ] || fail "the reset was not said once"
expect "the old file is kept as $work/elsewhere/$aside."
grep -q '^REGEDIT4' run/registry/HKEY_CURRENT_USER.reg || fail "no fresh settings file"

out=$("$work/prefix/bin/vt-widget-sample" --png sample.png 2>&1) || { echo "$out"; fail "the installed widget sample"; }
expect "Painted the widget sample"
[ -s sample.png ] || fail "the widget sample wrote no picture"

# Without its resource module nothing runs, and each says which file is missing.
rm "$work/prefix/share/vellumtide/Tessaplan.rc"
if out=$(timeout $guard "$work/prefix/bin/vellumtide-road" --out again 2>&1 <&-); then
  echo "$out"; fail "the road ran without its resource module"
fi
echo "$out"
expect "The road failed at the step \"what the road needs is installed\": the plug-in's resource module $work/prefix/share/vellumtide/Tessaplan.rc is missing"
if out=$("$work/prefix/bin/vt-widget-sample" --png sample.png 2>&1); then
  echo "$out"; fail "the widget sample ran without its resource module"
fi
expect "cannot load $work/prefix/share/vellumtide/Tessaplan.rc"
echo "PASSED"
