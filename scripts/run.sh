#!/usr/bin/env bash
# run.sh: installs what is missing, builds the programs (not the tests) and runs the main job
# unattended on its embedded defaults. Arguments go to the main job (--scenario <file>).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
VT_PROGRAMS_ONLY=1 "$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
# The CAD host on its sample script (draw, copy, save, reopen, picture), in a folder of its own.
host_work=$(mktemp -d)
echo "CAD host sample script in $host_work:"
(cd "$host_work" && "$build/bin/vellumtide-cad" --script "$build/share/vellumtide/host/sample.scr")
exec "$build/bin/vellumtide" "$@"
