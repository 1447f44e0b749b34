#!/usr/bin/env bash
# build.sh: configures and builds everything into ${VT_BUILD_DIR:-build} (parallel).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_BUILD_DIR:-$root/build}
jobs=${VT_JOBS:-$(nproc)}
gen=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ]; then
  gen=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=${VT_BUILD_TYPE:-Release}
cmake --build "$build" --parallel "$jobs"
