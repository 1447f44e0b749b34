#!/usr/bin/env bash
# program_test.sh: runs vellumtide-cad on the sample script in a fresh folder and compares its
# transcript with the golden one; the drawing it saved is read back and the view written as PNG.
set -euo pipefail
program=$1 script=$2 golden=$3 work=$4 checker=${5:-}
rm -rf "$work" && mkdir -p "$work" && cd "$work"
export VELLUMTIDE_HOME=$work/home VELLUMTIDE_REGISTRY=$work/registry
"$program" --script "$script" > transcript.txt
diff -u "$golden" transcript.txt
test -s sample.dwg
if [ -n "$checker" ] && /usr/bin/python3 -c 'import ezdxf' 2>/dev/null; then
  /usr/bin/python3 "$checker" read sample.dwg > audit.txt
  grep -qx 'ERRORS 0' audit.txt || { cat audit.txt; exit 1; }
  test "$(grep -c '^ENTITY Model LINE' audit.txt)" = 8
fi
head -c 8 sample.png | od -An -c | grep -q 'P   N   G'
# A missing script and a missing application end with an error.
if "$program" --script "$work/none.scr" > /dev/null 2>&1; then echo "missing script accepted"; exit 1; fi
if "$program" --load "$work/libnone.so" --script "$script" > /dev/null 2>&1; then echo "missing library accepted"; exit 1; fi
# A script that ends with unsaved changes in two drawings: the save questions find no answer, so
# each drawing's changes are kept in a copy, the transcript says where, and the exit status is 3.
printf 'LINE 0,0 1,1 \nNEW\nLINE 0,0 2,2 \n' > unsaved.scr
status=0
"$program" --script unsaved.scr > unsaved.txt 2> unsaved.err || status=$?
test "$status" = 3 || { echo "unsaved changes: exit status $status"; cat unsaved.txt; exit 1; }
test "$(grep -c 'were not saved: the question found no answer. They are kept in' unsaved.txt)" = 2 || { cat unsaved.txt; exit 1; }
grep -q 'changes not saved: Drawing1.dwg' unsaved.err
test "$(find "$work/home" -name 'Drawing*.sv$' | wc -l)" = 2
echo ok
