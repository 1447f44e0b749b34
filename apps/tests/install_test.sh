#!/usr/bin/env bash
# install_test.sh: installs the programs into a prefix of their own and runs the main job from
# another folder, with standard input closed and relative data and settings folders; then
# takes the prefix's resource module away to show that nothing is read from the source or
# build tree. Usage: install_test.sh <cmake> <build folder> <work folder>
set -euo pipefail
cmake=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/prefix" "$work/elsewhere"
fail() { echo "FAILED: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
for program in vellumtide vellumtide-regsvr vt-widget-sample; do
  [ -x "$work/prefix/bin/$program" ] || fail "no bin/$program in the prefix"
done
# Only programs and what they ship are installed.
if find "$work/prefix" -name '*_tests' -o -name '*_bench' | grep -q .; then fail "test programs installed"; fi

cd "$work/elsewhere"
out=$(VELLUMTIDE_HOME=home VELLUMTIDE_REGISTRY=./registry "$work/prefix/bin/vellumtide" 2>&1 <&-) || { echo "$out"; fail "the installed main job"; }
echo "$out"
expect() { grep -qF -- "$1" <<<"$out" || fail "expected: $1"; }
expect "Answers come from the scenario $work/prefix/share/vellumtide/scenarios/first-run.scenario"
expect "Data drive C: is $work/elsewhere/home/c (set by \$VELLUMTIDE_HOME)"
expect "Settings are in $work/elsewhere/registry (set by \$VELLUMTIDE_REGISTRY)"
expect "Opened $work/elsewhere/home/c/Vellumtide/Projects.qrvprj (C:\\Vellumtide\\Projects.qrvprj)"
expect "Stored project 1."
[ -f "$work/elsewhere/registry/HKEY_CURRENT_USER.reg" ] || fail "the settings were not written in the relative folder"
out=$("$work/prefix/bin/vt-widget-sample" --png sample.png 2>&1) || { echo "$out"; fail "the installed widget sample"; }
expect "Painted the widget sample"
[ -s sample.png ] || fail "the widget sample wrote no picture"

rm "$work/prefix/share/vellumtide/Tessaplan.rc"
if out=$(VELLUMTIDE_HOME=home VELLUMTIDE_REGISTRY=registry "$work/prefix/bin/vellumtide" 2>&1 <&-); then
  echo "$out"; fail "ran without its resource module"
fi
echo "$out"
expect "Cannot load the resource module $work/prefix/share/vellumtide/Tessaplan.rc"
expect "No such file or directory"
if out=$("$work/prefix/bin/vt-widget-sample" --png sample.png 2>&1); then
  echo "$out"; fail "the widget sample ran without its resource module"
fi
expect "cannot load $work/prefix/share/vellumtide/Tessaplan.rc"
echo "PASSED"
