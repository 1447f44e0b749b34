#!/usr/bin/env bash
# build-clang.sh: builds with the distribution's clang (Debian 12: clang 14), warnings as errors,
# in a build folder of its own, to prove the sources build with both compilers.
#
#   scripts/build-clang.sh                 every target: programs, tests and benchmarks
#   scripts/build-clang.sh TARGET...       only these targets (CI builds a part of the tree)
#
#   VT_CLANG_BUILD_DIR  build folder (default <source>/build-clang)
#   VT_CLANGXX          the C++ compiler (default clang++-14, else clang++)
#   VT_JOBS             parallel compile jobs (default: the number of processors)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_CLANG_BUILD_DIR:-$root/build-clang}
jobs=${VT_JOBS:-$(nproc)}
cxx=${VT_CLANGXX:-}
if [ -z "$cxx" ]; then
  if command -v clang++-14 >/dev/null 2>&1; then cxx=clang++-14; else cxx=clang++; fi
fi
cc=${cxx/clang++/clang}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "build-clang.sh: $cxx is not installed (scripts/install-deps.sh installs clang)" >&2
  exit 2
fi
gen=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ]; then
  gen=(-G Ninja)
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" "${gen[@]}" "${launcher[@]}" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DVT_WERROR=ON -DVT_BUILD_TESTS=ON -DVT_BUILD_BENCH=ON >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
