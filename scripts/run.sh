#!/usr/bin/env bash
# run.sh: installs what is missing, builds the programs (not the tests) and runs the main job
# unattended on its embedded defaults:
#  1. the road (vellumtide-road): the loopback portal, the CAD host with the plug-in on a copy of
#     the sample drawing driven by the road's script and scenario, the drawing checker and a
#     report, all kept in its run folder (default $VELLUMTIDE_HOME/road, else
#     ~/.local/share/vellumtide/road; --out DIR for another);
#  2. the data manager's own job (vellumtide): the project database, the portal steps and the
#     data manager's windows (--scenario <file> answers its dialogs).
# Each is bounded in time; the first that fails ends the run with its exit code.
set -euo pipefail
usage() {
  echo "usage: scripts/run.sh [--out DIR] [--scenario <file>]"
  echo "  Installs the Debian packages the build needs, builds the programs and runs the main job"
  echo "  unattended: the road into its run folder (--out DIR), then the data manager's job, whose"
  echo "  dialogs are answered from the scenario (default: the shipped"
  echo "  apps/scenarios/first-run.scenario)."
}
# The arguments are checked before anything is installed or built.
args=("$@")
road=() job=()
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -h|--help) usage; exit 0 ;;
    --scenario|--out)
      [ $((i + 1)) -lt ${#args[@]} ] || { usage >&2; exit 2; }
      if [ "${args[i]}" = --out ]; then road+=(--out "${args[i + 1]}"); else job+=(--scenario "${args[i + 1]}"); fi
      i=$((i + 1)) ;;
    *) usage >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
VT_PROGRAMS_ONLY=1 "$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
# Standard input is never read; the road runs its programs in its run folder.
timeout -k 10 600 "$build/bin/vellumtide-road" "${road[@]}" <&-
exec timeout -k 10 600 "$build/bin/vellumtide" "${job[@]}" <&-
