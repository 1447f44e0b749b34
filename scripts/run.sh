#!/usr/bin/env bash
# run.sh: installs what is missing, builds the programs (not the tests) and runs the main job
# unattended on its embedded defaults. Arguments go to the main job (--scenario <file>).
set -euo pipefail
usage() {
  echo "usage: scripts/run.sh [--scenario <file>]"
  echo "  Installs the Debian packages the build needs, builds the programs and runs the main job"
  echo "  unattended; the system's dialogs are answered from the scenario (default: the shipped"
  echo "  apps/scenarios/first-run.scenario)."
}
# The arguments are checked before anything is installed or built.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -h|--help) usage; exit 0 ;;
    --scenario) [ $((i + 1)) -lt ${#args[@]} ] || { usage >&2; exit 2; }; i=$((i + 1)) ;;
    *) usage >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
VT_PROGRAMS_ONLY=1 "$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
# The CAD host on its sample script (draw, copy, save, reopen, picture), in a folder of its own
# inside the build folder, made afresh each run and kept for a look at what it drew.
host_work=$build/host-sample
rm -rf "$host_work"
mkdir -p "$host_work"
echo "CAD host sample script in $host_work (sample.dwg and sample.png are kept there):"
(cd "$host_work" && "$build/bin/vellumtide-cad" --script "$build/share/vellumtide/host/sample.scr" <&-)
exec "$build/bin/vellumtide" "$@"
