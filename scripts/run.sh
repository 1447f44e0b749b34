#!/usr/bin/env bash
# run.sh: installs what is missing, builds, and runs the main job on its embedded default.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
exec "$build/apps/vellumtide" "$@"
