#!/usr/bin/env bash
# errors_test.sh: the main job's messages for what a user gets wrong, and the file it reports
# after the project database dialog. Each case runs the job in a fresh folder with standard
# input closed and looks for the lines it must print. Usage: errors_test.sh <main job> <work folder>
set -uo pipefail
job=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
failed=0

# run <case> <want exit 0|1|2> <lines...>: runs $job with the environment and arguments set in
# ENV_ARGS / JOB_ARGS from the case's folder.
run() {
  local name=$1 want=$2
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir"
  local out rc
  out=$(cd "$dir" && env VELLUMTIDE_HOME="$dir/home" VELLUMTIDE_REGISTRY="$dir/registry" "${ENV_ARGS[@]}" \
        "$job" "${JOB_ARGS[@]}" 2>&1 <&-)
  rc=$?
  local ok=1
  if [ "$want" = 0 ] && [ $rc -ne 0 ]; then ok=0; fi
  if [ "$want" != 0 ] && [ $rc -ne "$want" ]; then ok=0; fi
  for line in "$@"; do
    grep -qF -- "$line" <<<"$out" || { ok=0; echo "[$name] missing: $line"; }
  done
  if [ $ok = 0 ]; then
    echo "[$name] FAILED (exit $rc, wanted $want):"; echo "$out" | sed 's/^/    /'; failed=1
  fi
}

w=$work
mkdir -p "$w/files" && touch "$w/files/plain"

ENV_ARGS=(VELLUMTIDE_REGISTRY="$w/files/plain/settings") JOB_ARGS=()
run settings-under-a-file 1 \
  "The settings folder $w/files/plain/settings cannot be written (set by \$VELLUMTIDE_REGISTRY): Not a directory"

ENV_ARGS=(VELLUMTIDE_HOME="$w/files/plain") JOB_ARGS=()
run data-folder-is-a-file 1 "Cannot create the data folder: \"$w/files/plain\" exists but isn't a folder"

ENV_ARGS=() JOB_ARGS=(--scenario missing.scenario)
run scenario-missing 1 "Cannot read the scenario missing.scenario: No such file or directory"

mkdir -p "$w/scenario-bad" && printf 'file dialgo "Open" -> offered\n' > "$w/scenario-bad/bad.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario bad.scenario)
run scenario-bad 1 "The scenario bad.scenario, line 1: unknown kind \"file dialgo\""

ENV_ARGS=() JOB_ARGS=(--scenerio x)
run unknown-option 2 "usage: vellumtide [--scenario <file>]"

# The dialog answered with another file: that file is the one opened and reported.
mkdir -p "$w/other-file" && printf 'file dialog "Open/Create" -> mine/projects\n' > "$w/other-file/other.scenario"
mkdir -p "$w/other-file/mine"
ENV_ARGS=() JOB_ARGS=(--scenario other.scenario)
run other-file 0 "scenario: file dialog \"Open/Create a project information file\" -> $w/other-file/mine/projects" \
  "Opened $w/other-file/mine/projects.qrvprj" "Stored project 1."

# A cancelled dialog leaves the name it offered, and no question is left unanswered.
mkdir -p "$w/cancelled" && printf 'file dialog "Open/Create" -> cancel\n' > "$w/cancelled/cancel.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario cancel.scenario)
run cancelled 0 "scenario: file dialog \"Open/Create a project information file\" -> cancel" \
  "Opened $w/cancelled/home/c/Vellumtide/Projects.qrvprj (C:\\Vellumtide\\Projects.qrvprj)"

# An empty scenario: every prompt gets its default, and the output says so.
mkdir -p "$w/empty-scenario" && : > "$w/empty-scenario/empty.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario empty.scenario)
run empty-scenario 0 "-> cancel (not in the scenario: the default)" "Stored project 1."

[ $failed = 0 ] && echo PASSED
exit $failed
