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
  out=$(cd "$dir" && "${AS_USER[@]}" env VELLUMTIDE_HOME="$dir/home" VELLUMTIDE_REGISTRY="$dir/registry" "${ENV_ARGS[@]}" \
        "$job" "${JOB_ARGS[@]}" 2>&1 <&-)
  rc=$?
  local ok=1
  if [ "$want" = 0 ] && [ $rc -ne 0 ]; then ok=0; fi
  if [ "$want" != 0 ] && [ $rc -ne "$want" ]; then ok=0; fi
  for line in "$@"; do
    grep -qF -- "$line" <<<"$out" || { ok=0; echo "[$name] missing: $line"; }
  done
  # A sanitized build reports leaks without changing a failing exit code: the report fails the case.
  if grep -qE "ERROR: (Leak|Address)Sanitizer|runtime error:" <<<"$out"; then ok=0; echo "[$name] the sanitizers reported a fault"; fi
  if [ $ok = 0 ]; then
    echo "[$name] FAILED (exit $rc, wanted $want):"; echo "$out" | sed 's/^/    /'; failed=1
  fi
}

w=$work
mkdir -p "$w/files" && touch "$w/files/plain"
# AS_USER: what the job runs under (empty: as it is).
AS_USER=()

ENV_ARGS=(VELLUMTIDE_REGISTRY="$w/files/plain/settings") JOB_ARGS=()
run settings-under-a-file 1 \
  "The settings folder $w/files/plain/settings cannot be written (set by \$VELLUMTIDE_REGISTRY): Not a directory"

ENV_ARGS=(VELLUMTIDE_HOME="$w/files/plain") JOB_ARGS=()
run data-folder-is-a-file 1 "Cannot create the data folder: \"$w/files/plain\" exists but isn't a folder"

# Scenario errors name the file by its full path.
ENV_ARGS=() JOB_ARGS=(--scenario missing.scenario)
run scenario-missing 1 "Cannot read the scenario $w/scenario-missing/missing.scenario: No such file or directory"

mkdir -p "$w/scenario-bad" && printf 'file dialgo "Open" -> offered\n' > "$w/scenario-bad/bad.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario bad.scenario)
run scenario-bad 1 "The scenario $w/scenario-bad/bad.scenario, line 1: unknown kind \"file dialgo\""

mkdir -p "$w/scenario-folder/folder"
ENV_ARGS=() JOB_ARGS=(--scenario folder)
run scenario-folder 1 "Cannot read the scenario $w/scenario-folder/folder: it is a folder, not a scenario file"

# A scenario that cannot be read. Root reads any file, so as root the job runs as an ordinary
# user in a user namespace of its own (root's files are its own there, without root's rights).
mkdir -p "$w/scenario-unreadable" && printf 'file dialog "Open" -> offered\n' > "$w/scenario-unreadable/locked.scenario"
chmod 000 "$w/scenario-unreadable/locked.scenario"
if [ "$(id -u)" != 0 ]; then
  ENV_ARGS=() JOB_ARGS=(--scenario locked.scenario)
  run scenario-unreadable 1 "Cannot read the scenario $w/scenario-unreadable/locked.scenario: Permission denied"
elif unshare -U --map-user=1000 --map-group=1000 true 2> /dev/null; then
  AS_USER=(unshare -U --map-user=1000 --map-group=1000) ENV_ARGS=() JOB_ARGS=(--scenario locked.scenario)
  run scenario-unreadable 1 "Cannot read the scenario $w/scenario-unreadable/locked.scenario: Permission denied"
  AS_USER=()
else
  echo "note: running as root without user namespaces; the unreadable scenario is not tried"
fi
chmod 644 "$w/scenario-unreadable/locked.scenario"

# A set line for a dialog that no rule answers with IDOK, or that the job never fills in.
mkdir -p "$w/scenario-set"
printf 'file dialog "Open/Create" -> offered\nset "Project Information" City = Rome\n' > "$w/scenario-set/unanswered.scenario"
printf 'dialog "Project Informaton" -> IDOK\nset "Project Informaton" City = Rome\n' > "$w/scenario-set/unknown.scenario"
printf 'dialog "Project Information" -> IDOK\nset "Project Information" Town = Rome\n' > "$w/scenario-set/field.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario unanswered.scenario)
run scenario-set 1 "The scenario $w/scenario-set/unanswered.scenario, line 2: set \"Project Information\": no rule dialog \"Project Information\" -> IDOK answers that dialog"
ENV_ARGS=() JOB_ARGS=(--scenario unknown.scenario)
run scenario-set 1 "The scenario $w/scenario-set/unknown.scenario, line 2: set \"Project Informaton\": no dialog the main job fills in has that caption"
ENV_ARGS=() JOB_ARGS=(--scenario field.scenario)
run scenario-set 1 "The scenario $w/scenario-set/field.scenario, line 2: set \"Project Information\": that dialog has no field \"Town\""

ENV_ARGS=() JOB_ARGS=(--scenerio x)
run unknown-option 2 "usage: vellumtide [--scenario <file>]"

# The dialog answered with another file: that file is the one opened and reported.
mkdir -p "$w/other-file" && printf 'file dialog "Open/Create" -> mine/projects\n' > "$w/other-file/other.scenario"
mkdir -p "$w/other-file/mine"
ENV_ARGS=() JOB_ARGS=(--scenario other.scenario)
run other-file 0 "scenario: file dialog \"Open/Create a project information file\" -> $w/other-file/mine/projects" \
  "Opened $w/other-file/mine/projects.qrvprj" "Stored project 1."

# A cancelled dialog is the user's answer: nothing is opened or made, and the job ends there.
mkdir -p "$w/cancelled" && printf 'file dialog "Open/Create" -> cancel\n' > "$w/cancelled/cancel.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario cancel.scenario)
run cancelled 0 "scenario: file dialog \"Open/Create a project information file\" -> cancel" \
  "No project database was chosen (its file dialog was cancelled): nothing was opened or made"
[ -e "$w/cancelled/home/c/Vellumtide/Projects.qrvprj" ] && { echo "[cancelled] FAILED: a database was made"; failed=1; }

# An empty scenario: every prompt gets its default, and the output says so.
mkdir -p "$w/empty-scenario" && : > "$w/empty-scenario/empty.scenario"
ENV_ARGS=() JOB_ARGS=(--scenario empty.scenario)
run empty-scenario 0 "-> cancel (not in the scenario: the default)" "No project database was chosen"

# A damaged project database is refused, named and left as it was.
mkdir -p "$w/damaged-database/home/c/Vellumtide"
printf 'not a database\n' > "$w/damaged-database/home/c/Vellumtide/Projects.qrvprj"
ENV_ARGS=() JOB_ARGS=()
run damaged-database 1 "CTree error 13 opening \"$w/damaged-database/home/c/Vellumtide/Projects.qrvprj (C:\\Vellumtide\\Projects.qrvprj)\": the file is not a Vellumtide database, or it is damaged"
[ "$(cat "$w/damaged-database/home/c/Vellumtide/Projects.qrvprj")" = "not a database" ] ||
  { echo "[damaged-database] FAILED: the file was changed"; failed=1; }

# The settings name a user the portal does not know: the job stops after its mapping file and
# sample project are opened, and closes them (a sanitized build reports what is left open).
mkdir -p "$w/unknown-user/registry"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QRV\\LUMO\\Preferences]\n"UserID"="nobody"\n"PortalUser"="qrv-portal"\n' \
  > "$w/unknown-user/registry/HKEY_CURRENT_USER.reg"
ENV_ARGS=() JOB_ARGS=()
run unknown-user 1 "Stored project 1." "discovery found no active system for the user \"nobody\""

# A kept drawing that is damaged: the reader's reason, or the assignments that point at
# entities the drawing lost; the drawing is kept as it is.
d=$w/damaged-drawing
mkdir -p "$d"
(cd "$d" && VELLUMTIDE_HOME="$d/home" VELLUMTIDE_REGISTRY="$d/registry" "$job" > first.log 2>&1 <&-) ||
  { cat "$d/first.log"; echo "[damaged-drawing] FAILED: the first run"; failed=1; }
drawing="$d/home/c/Vellumtide/Drawings/Ground floor.dwg"
cp "$drawing" "$d/whole.dwg"
head -n -3 "$d/whole.dwg" > "$drawing" # the last door cut off at a line's end
ENV_ARGS=() JOB_ARGS=()
run damaged-drawing 1 "The drawing $drawing lacks entities that the project database still assigns" "  D-103 -> worksheet N-DOORS page 3"
head -c 40 "$d/whole.dwg" > "$drawing" # cut inside a line
run damaged-drawing 1 "The drawing $drawing could not be read: line 3 is cut short (the file ends inside it)"
printf '\x89PNG\r\n\x1a\n\x00garbage' > "$drawing"
run damaged-drawing 1 "The drawing $drawing could not be read: line 1 is not a record of a drawing: \"\\x89PNG\\x0d\""
[ "$(head -c 4 "$drawing" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || { echo "[damaged-drawing] FAILED: the drawing was made over"; failed=1; }

[ $failed = 0 ] && echo PASSED
exit $failed
