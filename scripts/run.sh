#!/usr/bin/env bash
# run.sh: installs what is missing, builds the programs (not the tests) and runs the main job,
# the road (vellumtide-road), unattended on its embedded defaults: the loopback portal, the CAD
# host with the plug-in on a copy of the sample drawing driven by the road's script and scenario,
# the drawing checker, then the data manager's own steps (the portal steps on a sample project
# and the tour of its windows, each pictured), and a report; all kept in its run folder (default
# $VELLUMTIDE_HOME/road, else ~/.local/share/vellumtide/road; --out DIR for another). It is
# bounded in time, and its exit code is the script's.
set -euo pipefail
usage() {
  echo "usage: scripts/run.sh [--out DIR]"
  echo "  Installs the Debian packages the build needs, builds the programs and runs the main job,"
  echo "  the road, unattended into its run folder (--out DIR), and prints its report."
}
# The arguments are checked before anything is installed or built.
args=("$@")
road=()
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -h|--help) usage; exit 0 ;;
    --out)
      [ $((i + 1)) -lt ${#args[@]} ] && [ -n "${args[i + 1]}" ] || { usage >&2; exit 2; }
      road+=(--out "${args[i + 1]}")
      i=$((i + 1)) ;;
    *) usage >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
VT_PROGRAMS_ONLY=1 "$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
# Standard input is never read; the road runs its programs in its run folder.
exec timeout -k 10 600 "$build/bin/vellumtide-road" "${road[@]}" <&-
