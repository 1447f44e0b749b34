#!/usr/bin/env bash
# run.sh: installs what is missing, builds the programs (not the tests) and runs the main job
# unattended on its embedded defaults. Arguments go to the main job (--scenario <file>).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
VT_PROGRAMS_ONLY=1 "$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
exec "$build/bin/vellumtide" "$@"
