#!/usr/bin/env bash
# stress-tests.sh: runs the tests of built test folders again and again while the machine is
# loaded, and reports every test that failed at least once, with its failure lines. A test that
# fails only now and then depends on timing (a wait for an event that may have passed, a fixed
# sleep, an order it assumes); this finds it.
#
#   scripts/stress-tests.sh [options] BUILD_DIR...
#
#   --runs N      runs of the tests in each build folder, one after the other (default 5)
#   --load N      processes of load: busy loops at the lowest priority (nice 19), spread over
#                 every processor (default twice the number of processors; 0: none)
#   -R REGEX      only the CTest tests whose names match (as ctest -R), e.g. 'vt_ui_tests'
#   --jobs N      tests run at once (ctest --parallel; default VT_JOBS, else the processors)
#   --timeout S   the limit of one CTest test in seconds (default 600 times VT_TEST_GUARD_FACTOR,
#                 as scripts/test.sh)
#   --out DIR     where the logs and the report go (default stress-<UTC time> in the first
#                 build folder)
#
# Nothing is built: build the folders first, e.g. the sanitizer build as CI makes it and a
# RelWithDebInfo build:
#   VT_BUILD_DIR=$PWD/build-asan VT_BUILD_TYPE=None VT_CMAKE_ARGS="-DVT_SANITIZE=ON -DVT_BUILD_BENCH=OFF \
#     -DVT_TEST_BATCHES=ON" scripts/build.sh
#   VT_BUILD_DIR=$PWD/build-rel VT_BUILD_TYPE=RelWithDebInfo VT_CMAKE_ARGS="-DVT_BUILD_BENCH=OFF \
#     -DVT_TEST_BATCHES=ON" scripts/build.sh
#   scripts/stress-tests.sh build-asan build-rel
#
# The load starts before the first run and is stopped at the end, also when the script is
# interrupted or fails. Each run's ctest output is kept (run-<build>-<n>.log) with the load
# averages seen during it; report.txt lists the runs (times, load, tests, failures) and every
# test that failed, in which runs, with its failure lines. Exit code 0 when no test failed, 1
# when one did, 2 on a usage error.
# The whole script is one block, read before it runs: editing the file (a checkout, a rebase)
# during a run of hours does not change the lines the run goes on to read.
{
set -euo pipefail
usage() {
  sed -n '/^#   scripts\/stress-tests.sh \[/,/^#   --out/p' "$0" | sed 's/^# \{0,1\}//'
  echo "  (more at the top of $0)"
}
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
cpus=$(nproc)
load=$((2 * cpus))
regex=""
jobs=${VT_JOBS:-$cpus}
timeout=$((600 * ${VT_TEST_GUARD_FACTOR:-1}))
out=""
builds=()
number() { [[ ${2-} =~ ^[0-9]+$ ]] || { echo "stress-tests: $1 needs a number" >&2; usage >&2; exit 2; }; }
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    --runs) number "$1" "${2-}"; runs=$2; shift 2 ;;
    --load) number "$1" "${2-}"; load=$2; shift 2 ;;
    --jobs) number "$1" "${2-}"; jobs=$2; shift 2 ;;
    --timeout) number "$1" "${2-}"; timeout=$2; shift 2 ;;
    -R) [ -n "${2-}" ] || { usage >&2; exit 2; }; regex=$2; shift 2 ;;
    --out) [ -n "${2-}" ] || { usage >&2; exit 2; }; out=$2; shift 2 ;;
    -*) echo "stress-tests: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) builds+=("$1"); shift ;;
  esac
done
if [ ${#builds[@]} -eq 0 ] || [ "$runs" -lt 1 ] || [ "$jobs" -lt 1 ]; then
  usage >&2
  exit 2
fi
for b in "${builds[@]}"; do
  if [ ! -f "$b/CTestTestfile.cmake" ]; then
    echo "stress-tests: $b holds no built tests (no CTestTestfile.cmake)" >&2
    exit 2
  fi
done
if [ -z "$out" ]; then
  out="${builds[0]}/stress-$(date -u +%Y%m%d-%H%M%S)"
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# As CI runs the sanitizer build: leaks fail, undefined behaviour stops the test.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

workers=()
sampler=""
tests=""
stop_load() {
  local pid
  for pid in "${workers[@]}" $sampler; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${workers[@]}" $sampler; do
    wait "$pid" 2>/dev/null || true
  done
  workers=()
  sampler=""
}
# Interrupted (Ctrl-C) or ended: the running tests (ctest and what it started, a process group
# of their own) and the load are stopped.
stop_tests() {
  if [ -n "$tests" ]; then
    kill -TERM -- "-$tests" 2>/dev/null || kill -TERM "$tests" 2>/dev/null || true
    wait "$tests" 2>/dev/null || true
    # Until the tests it ran are gone too (10 s at most; then they are killed).
    local i
    for ((i = 0; i < 100; i++)); do
      kill -0 -- "-$tests" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$tests" 2>/dev/null || true
    tests=""
  fi
}
trap 'stop_tests; stop_load' EXIT
trap 'echo "stress-tests: interrupted" >&2; exit 130' INT
trap 'echo "stress-tests: terminated" >&2; exit 143' TERM
# A closed terminal or output (e.g. piped into a program that ended) ends the run the same way.
trap 'exit 129' HUP
trap 'exit 141' PIPE

# The load: busy loops at nice 19, worker i on processor i modulo the processors (where
# taskset is there), so every processor is kept busy while the tests come first.
: > "$out/load.pids"
for ((i = 0; i < load; i++)); do
  pin=()
  if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c $((i % cpus)))
  fi
  "${pin[@]}" nice -n 19 sh -c 'while :; do :; done' &
  workers+=("$!")
  echo "$!" >> "$out/load.pids"
done

# The load averages, once every 30 seconds, into the current run's file.
current="$out/current.load"
: > "$current"
(
  pause=""
  trap '[ -n "$pause" ] && kill "$pause" 2>/dev/null; exit 0' TERM
  while :; do
    target=$(cat "$out/current.target" 2>/dev/null || true)
    if [ -n "$target" ]; then
      echo "$(date -u +%H:%M:%S) $(cut -d' ' -f1-3 /proc/loadavg)" >> "$target"
    fi
    sleep 30 &
    pause=$!
    wait "$pause" || true
  done
) &
sampler=$!

echo "stress-tests: ${#builds[@]} build folder(s), $runs run(s) each, load $load on $cpus processors," \
  "${jobs} tests at once${regex:+, tests matching $regex}; logs in $out"
failed=0
index=0
for b in "${builds[@]}"; do
  name=$(basename "$(cd "$b" && pwd)")
  for ((n = 1; n <= runs; n++)); do
    index=$((index + 1))
    log="$out/run-$name-$n.log"
    loadfile="$out/run-$name-$n.load"
    echo "$(date -u +%H:%M:%S) $(cut -d' ' -f1-3 /proc/loadavg)" > "$loadfile"
    echo "$loadfile" > "$out/current.target"
    start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
    echo "stress-tests: $name run $n of $runs, started $start"
    args=(--test-dir "$b" --output-on-failure --parallel "$jobs" --timeout "$timeout")
    [ -n "$regex" ] && args+=(-R "$regex")
    rc=0
    # In the background, so that a signal is handled at once; setsid gives ctest and its
    # tests a process group of their own to stop.
    if command -v setsid >/dev/null 2>&1; then
      setsid ctest "${args[@]}" > "$log" 2>&1 < /dev/null &
    else
      ctest "${args[@]}" > "$log" 2>&1 < /dev/null &
    fi
    tests=$!
    wait "$tests" || rc=$?
    tests=""
    : > "$out/current.target"
    echo "$(date -u +%H:%M:%S) $(cut -d' ' -f1-3 /proc/loadavg)" >> "$loadfile"
    end=$(date -u +%Y-%m-%dT%H:%M:%SZ)
    # The cases run: those named in the batches' filters, or one per CTest test.
    listing=$(ctest --test-dir "$b" -N -V ${regex:+-R "$regex"} 2>/dev/null || true)
    printf '%s\n' "build=$b" "name=$name" "run=$n" "start=$start" "end=$end" "rc=$rc" > "$out/run-$name-$n.info"
    printf '%s\n' "$listing" > "$out/run-$name-$n.listing"
    [ "$rc" -eq 0 ] || failed=1
    python3 "$root/scripts/stress_report.py" --one "$out/run-$name-$n"
  done
done
rm -f "$out/current.target" "$current"
stop_load
python3 "$root/scripts/stress_report.py" "$out" | tee "$out/report.txt" || true
exit "$failed"
}
