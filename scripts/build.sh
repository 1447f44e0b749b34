#!/usr/bin/env bash
# build.sh: configures and builds into ${VT_BUILD_DIR:-build} (parallel).
#   VT_BUILD_TYPE     CMake build type (default Release; the tests use None)
#   VT_BUILD_DIR      build folder (default <source>/build)
#   VT_JOBS           parallel compile jobs (default: the number of processors)
#   VT_PROGRAMS_ONLY  1: only the programs and what they ship, no tests and no benchmarks
#   VT_CMAKE_ARGS     further configure arguments, e.g. "-DVT_WERROR=ON" (CI) or "-DVT_SANITIZE=ON"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_BUILD_DIR:-$root/build}
jobs=${VT_JOBS:-$(nproc)}
gen=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ]; then
  gen=(-G Ninja)
fi
# ccache (when installed) makes a second build of the same sources nearly free.
if command -v ccache >/dev/null 2>&1 && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
if [ "${VT_PROGRAMS_ONLY:-0}" = 1 ]; then
  parts=(-DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF)
  target=(--target vt_programs)
else
  parts=(-DVT_BUILD_TESTS=ON -DVT_BUILD_BENCH=ON)
  target=()
fi
read -r -a extra <<< "${VT_CMAKE_ARGS:-}"
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE="${VT_BUILD_TYPE:-Release}" "${parts[@]}" "${extra[@]}"
cmake --build "$build" --parallel "$jobs" "${target[@]}"
