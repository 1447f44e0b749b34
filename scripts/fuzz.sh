#!/usr/bin/env bash
# fuzz.sh: builds one fuzz target with clang (address and undefined-behaviour checks, every
# library instrumented for coverage) in a build folder of its own, and runs it for a while.
#
#   scripts/fuzz.sh TARGET [SECONDS]     e.g. scripts/fuzz.sh DxfFile 600
#
# TARGET is the name of a fuzz/<TARGET>_fuzz.cpp file. The run starts from the seeds in that
# folder's fuzz/corpus/<TARGET>/ and keeps the inputs it finds in build-fuzz/corpus/<TARGET>/;
# an input that breaks a check or a sanitizer is written to build-fuzz/artifacts/<TARGET>/ (add
# it to the seeds once the fault is mended, so that every test run replays it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz.sh TARGET [SECONDS]}
target=${target%_fuzz}
seconds=${2:-600}
build=${VT_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${VT_JOBS:-$(nproc)}

source_file=$(cd "$root" && find . -path "./build*" -prune -o -path "*/fuzz/${target}_fuzz.cpp" -print | head -1)
if [ -z "$source_file" ]; then
  echo "fuzz.sh: no fuzz/${target}_fuzz.cpp in the tree" >&2
  exit 2
fi
seeds="$root/$(dirname "$source_file")/corpus/$target"

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
gen=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ]; then
  gen=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target "${target}_fuzz" --parallel "$jobs"

mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
fuzzer=$(find "$build" -type f -name "${target}_fuzz" -perm -u+x | head -1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$target/" "$build/corpus/$target" "$seeds"
