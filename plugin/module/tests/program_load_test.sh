#!/usr/bin/env bash
# program_load_test.sh: the host program vellumtide-cad loads the plug-in module with --load (each
# edition) and runs a script that clicks the master pane, unattended (standard input closed):
# the start-up is announced, the click starts the data manager, whose questions are named and
# cancelled since nobody can answer them, the drawing is saved and the run ends by itself.
set -euo pipefail
program=$1 work=$2
shift 2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "$1"; cat "$2"; exit 1; }
# A run's bound is a guard against a hang (testing/Guard.h): VT_TEST_GUARD_FACTOR multiplies it.
factor=${VT_TEST_GUARD_FACTOR:-1}
[[ $factor =~ ^[1-9][0-9]*$ ]] || factor=1
guard=$((300 * factor))
for spec in "$@"; do
  edition=${spec%%=*} module=${spec#*=}
  dir=$work/$edition && mkdir -p "$dir" && cd "$dir"
  export VELLUMTIDE_HOME=$dir/home VELLUMTIDE_REGISTRY=$dir/registry
  printf 'VTPANE 0 L\nSAVEAS clicked.dwg\n' > click.scr
  flags=()
  [ "$edition" = aec ] && flags=(--aec)
  status=0
  timeout $guard "$program" "${flags[@]}" --load "$module" --script click.scr > transcript.txt 2> questions.txt < /dev/null || status=$?
  [ "$status" = 0 ] || { echo "$edition: exit status $status"; cat questions.txt; fail "transcript:" transcript.txt; }
  if [ "$edition" = aec ]; then
    grep -q 'Tessaplan Version 1.56.19 - Initializing' transcript.txt || fail "$edition: no start-up line" transcript.txt
  else
    grep -q 'Vellumtide Version 1.56.19 for AutoCad - Initializing' transcript.txt || fail "$edition: no start-up line" transcript.txt
  fi
  grep -q 'tessaplan loaded' transcript.txt || fail "$edition: not loaded" transcript.txt
  grep -q 'Button \[L/R\] <L>: L' transcript.txt || fail "$edition: the pane was not clicked" transcript.txt
  # The master pane switched the data manager on: it asks for the project file and the user.
  grep -q '\[Open/Create a project information file\]' questions.txt || fail "$edition: no project-file question" questions.txt
  grep -q '\[User Information\]' questions.txt || fail "$edition: no user question" questions.txt
  grep -q 'Dialog (no terminal to answer it) > cancelled' questions.txt || fail "$edition: dialog not cancelled" questions.txt
  test -s clicked.dwg || fail "$edition: nothing saved" transcript.txt
done
echo ok
