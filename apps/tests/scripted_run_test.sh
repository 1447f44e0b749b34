#!/usr/bin/env bash
# scripted_run_test.sh: the main job as CI runs it: standard input closed, a fresh data folder
# and registry, bounded in time. It must end by itself, with status 0, having asked each of the
# data manager's questions once: a dialog asked again after its answer (the run never ends
# unattended) fails here, not only in CI.
# Usage: scripted_run_test.sh <main job> <work folder> [<seconds>]
set -uo pipefail
job=$1 work=$2 bound=${3:-300}
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED: $*"; exit 1; }

out=$(cd "$work" && env VELLUMTIDE_HOME="$work/home" VELLUMTIDE_REGISTRY="$work/registry" \
        timeout "$bound" "$job" 2>&1 <&-)
rc=$?
echo "$out" | head -c 200000
[ $rc -ne 124 ] || fail "the main job did not end within $bound s (a question asked again and again?)"
[ $rc -eq 0 ] || fail "the main job ended with status $rc"

count() { grep -cF -- "$2" <<<"$1"; }
once() {
  local n
  n=$(count "$out" "$1")
  [ "$n" -eq 1 ] || fail "expected once, found $n times: $1"
}
once 'scenario: dialog "Project Selection" -> IDOK (option = 1)'
once 'scenario: dialog "Project Information" -> IDOK (ProjName = Harbour offices)'
grep -qE "^The drawing joined project [0-9]+ as drawing [0-9]+-[0-9]+\.$" <<<"$out" || fail "the drawing joined no project"
! grep -qF "its script left it open" <<<"$out" || fail "a dialog was left open by its answer"
# The job's last words: it went all the way.
grep -qF "Portal: stopped the loopback portal of the main road" <<<"$out" || fail "the main road did not run to its end"
echo "PASSED: the main job ended by itself (status 0) and asked each question once"
