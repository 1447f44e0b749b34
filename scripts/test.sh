#!/usr/bin/env bash
# test.sh: installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${VT_BUILD_DIR:-$root/build}
jobs=${VT_JOBS:-$(nproc)}
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
