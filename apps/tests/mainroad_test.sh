#!/usr/bin/env bash
# mainroad_test.sh: the main job's main road, run twice in a fresh folder with standard input
# closed. The first run makes a project for the sample drawing through the scenario's dialogs
# (the loopback portal's project picked, and made from its template), gives its doors pages,
# saves, closes and reopens it; the second run opens the drawing it kept and finds the same
# state. Usage: mainroad_test.sh <main job> <work folder>
set -uo pipefail
job=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED: $*"; exit 1; }

runjob() { (cd "$work" && env VELLUMTIDE_HOME="$work/home" VELLUMTIDE_REGISTRY="$work/registry" "$job" 2>&1 <&-); }
first=$(runjob) || { echo "$first"; fail "the first run"; }
echo "$first"
second=$(runjob) || { echo "$second"; fail "the second run"; }
echo "$second"

expect() { grep -qF -- "$2" <<<"$1" || fail "expected: $2"; }
expect_re() { grep -qE -- "$2" <<<"$1" || fail "expected (pattern): $2"; }
no() { ! grep -qF -- "$2" <<<"$1" || fail "not expected: $2"; }

drawing="$work/home/c/Vellumtide/Drawings/Ground floor.dwg"
expect "$first" "New drawing $drawing with 3 doors:"
expect "$first" "scenario: dialog \"Project Selection\" -> IDOK (option = 1)"
expect "$first" "scenario: dialog \"Project Information\" -> IDOK (ProjName = Harbour offices)"
expect "$first" "scenario: dialog \"Select Entity Assignment Pages\" -> IDOK (page = -1)"
expect_re "$first" "The drawing joined project ([0-9]+) as drawing \\1-[0-9]+\\."
# The project picked from the portal's list is not registered again; it is made from its
# template HO-7.
expect "$first" "The portal got no new dataset of project HO-7 (a project picked from its list is not registered again)."
template=$(sed -n '/^The project was made from the portal.s template HO-7; its worksheets:/,/^scenario: dialog "Select/p' <<<"$first")
expect "$template" "  Worksheet N-DOORS \"Doors\": 1 page(s)"
expect "$template" "    Page 1 (Extern): Mark = D01, Width = 900, Material = , Finish = , Manufacturer = "
expect "$template" "  Worksheet N-WINDOWS \"Windows\": 1 page(s)"
expect "$template" "    Page 1 (Extern): Mark = W01, Glazing = 2, Height = 48"
no "$first" "did not reach the project"
expect "$first" "Added D-101: assigned in 1 worksheet(s)"
expect "$first" "Added D-103: assigned in 1 worksheet(s) (the pages of the door before it)"
# Nothing reaches the database before the save; everything after it.
before=$(sed -n '/^Before the save/,/^Saved the drawing/p' <<<"$first")
expect "$before" "  Worksheet N-DOORS \"Doors\": 1 page(s)"
expect_re "$before" "  Drawing [0-9]+-[0-9]+: no record"
expect_re "$before" "  Assignments of drawing [0-9]+-[0-9]+: 0"
expect "$first" "Saved the drawing; the project has no pending changes."
after=$(sed -n '/^After the save/,/^Closed the drawing/p' <<<"$first")
expect "$after" "  Project "
expect "$after" ": \"Harbour offices\" (HO-7), active system ARCH"
expect "$after" "  Worksheet N-DOORS \"Doors\": 3 page(s)"
expect "$after" "    Page 1 (Extern): Mark = D01, Width = 900, Material = , Finish = , Manufacturer = "
expect "$after" "    Page 2 (EntAsn): Mark = D02, Width = , Material = , Finish = oak, Manufacturer = "
expect "$after" "    Page 3 (EntAsn): Mark = D03, Width = , Material = , Finish = powder, Manufacturer = "
expect_re "$after" "  Drawing [0-9]+-[0-9]+: C:\\\\Vellumtide\\\\Drawings\\\\Ground floor\\.dwg"
expect_re "$after" "  Assignments of drawing [0-9]+-[0-9]+: 3"
expect_re "$after" "    D-101 -> worksheet N-DOORS page 2 \\([0-9-]+\\)"
expect_re "$after" "    D-102 -> worksheet N-DOORS page 3 \\([0-9-]+\\)"
expect_re "$after" "    D-103 -> worksheet N-DOORS page 3 \\([0-9-]+\\)"
expect "$first" "Closed the drawing; 0 project(s) stay open."
expect_re "$first" "Opened again $drawing: attached to project [0-9]+ as drawing [0-9]+-[0-9]+\\."
expect "$first" "  D-103 is assigned"

# The second run makes nothing new: it opens what the first kept.
no "$second" "New drawing"
road2=$(sed '/^UI: the data manager/,$d' <<<"$second") # the user-interface step asks its own
no "$road2" "Project Selection"
expect_re "$second" "Opened the kept drawing $drawing: attached to project [0-9]+ as drawing [0-9]+-[0-9]+\\."
expect "$second" "  D-101 is assigned"
expect "$second" "    Page 3 (EntAsn): Mark = D03, Width = , Material = , Finish = powder, Manufacturer = "
no "$second" "The portal took project"
expect_re "$second" "  Assignments of drawing [0-9]+-[0-9]+: 3"
# A project number the portal has no project of: its template download fails and is closed,
# and nothing of a template is reported; the doors still get pages of the catalogue's worksheet.
scenario=$(dirname "$job")/../share/vellumtide/scenarios/first-run.scenario
mkdir -p "$work/unknown"
# A project typed in, not picked: registered on the portal.
sed 's/^set "Project Information" ProjName = Harbour offices$/set "Project Information" ProjName = Dock sheds\nset "Project Information" ProjNum = NO-SUCH\nset "Project Information" ProjType = Office fit-out\nset "Project Information" ActvSys = ARCH/' \
  "$scenario" > "$work/unknown/unknown.scenario"
grep -qF 'ProjNum = NO-SUCH' "$work/unknown/unknown.scenario" || fail "the scenario's project line was not found"
# A dataset an earlier session of the road's portal accepted is not taken for this session's.
mkdir -p "$work/unknown/home/c/Vellumtide/portal-uploads"
printf '<proj projectNumber="NO-SUCH"/>\n' > "$work/unknown/home/c/Vellumtide/portal-uploads/upload-9-ARCH.xml"
unknown=$(cd "$work/unknown" && env VELLUMTIDE_HOME="$work/unknown/home" VELLUMTIDE_REGISTRY="$work/unknown/registry" \
          "$job" --scenario unknown.scenario 2>&1 <&-) || { echo "$unknown"; fail "the run with an unknown project number"; }
echo "$unknown"
expect "$unknown" "The portal took project NO-SUCH as a new project (upload-1-ARCH.xml)."
[ ! -e "$work/unknown/home/c/Vellumtide/portal-uploads/upload-9-ARCH.xml" ] || fail "an earlier session's dataset was kept"
expect "$unknown" "The portal's template did not reach the project: none of its worksheets was stored."
no "$unknown" "made from the portal's template"
expect "$unknown" "Added D-101: assigned in 1 worksheet(s)"
expect "$unknown" "    Page 1 (EntAsn): Mark = D02, Width = , Material = , Finish = oak, Manufacturer = "
echo PASSED
