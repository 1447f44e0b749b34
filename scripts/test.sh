#!/usr/bin/env bash
# test.sh: installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
usage() {
  echo "usage: scripts/test.sh"
  echo "  Installs the Debian packages the build needs, builds every program, test and benchmark"
  echo "  (build-test) and runs every test."
}
# The arguments are checked before anything is installed or built: it takes none.
case ${1-} in
  "") ;;
  -h|--help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
# A test's limit is a guard against a hang, as the waits of the tests themselves are
# (testing/Guard.h): VT_TEST_GUARD_FACTOR, a whole number, multiplies both on a slow machine.
factor=${VT_TEST_GUARD_FACTOR:-1}
[[ $factor =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: VT_TEST_GUARD_FACTOR must be a whole number from 1" >&2; exit 2; }
"$root/scripts/install-deps.sh"
# Tests build without optimisation into a folder of their own: the compile is the bulk of a
# test run, and the programs that run.sh builds keep their release flags.
export VT_BUILD_TYPE=${VT_BUILD_TYPE:-None}
export VT_BUILD_DIR=${VT_BUILD_DIR:-$root/build-test}
# A few test cases per process: most of a short test's time is the start of its process.
export VT_CMAKE_ARGS="-DVT_TEST_BATCHES=${VT_TEST_BATCHES:-ON} ${VT_CMAKE_ARGS:-}"
"$root/scripts/build.sh"
build=$VT_BUILD_DIR
jobs=${VT_JOBS:-$(nproc)}
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout $((600 * factor))
