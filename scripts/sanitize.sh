#!/usr/bin/env bash
# Builds with ASan and UBSan (-DVORENTA_SANITIZE=ON) into build-sanitize/ and runs the tests, the
# fuzz corpora's replay included, with leak checks. Slow: several times the ordinary test run, and
# the whole build alone takes most of an hour on a loaded machine. Leaks inside system libraries
# are suppressed by .ci/lsan.supp.
#
#   scripts/sanitize.sh [folder...] [-- ctest arguments...]
#
# With no folder it builds everything and runs the whole suite. With folders (as in the source
# tree, e.g. platform/db gridlib/memtable) it builds only what those folders hold, their test
# programs with what they link, and runs only their tests, one folder after the other:
#   scripts/sanitize.sh platform/db gridlib/grid -- -R Filter
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
folders=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  [ -d "$1" ] || { echo "sanitize.sh: no folder $1 in the source tree" >&2; exit 2; }
  folders+=("${1%/}")
  shift
done
[ "${1:-}" = "--" ] && shift
out=${SANITIZE_BUILD:-build-sanitize}
source "$top/scripts/ccache-env.sh"
[ -f "$out/build.ninja" ] || cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=CI -DVORENTA_SANITIZE=ON >/dev/null

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0:abort_on_error=1
export LSAN_OPTIONS=suppressions="$top/.ci/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Each test of the test programs is held to 1800 s at a room of 4, counted as the load goes
# (tests/TestLimit.cpp); CTest's --timeout is only the hard limit above it.
export VORENTA_TEST_LIMIT=${VORENTA_TEST_LIMIT:-1800}
run_tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "${JOBS:-4}" \
    --timeout $((VORENTA_TEST_LIMIT * 4 + 60)) "${@:2}"
}
if [ ${#folders[@]} -eq 0 ]; then
  cmake --build "$out" -j "${JOBS:-4}"
  run_tests "$out" "$@"
  exit
fi
status=0
for folder in "${folders[@]}"; do
  echo "== $folder"
  cmake --build "$out" -j "${JOBS:-4}" --target "$folder/all"
  run_tests "$out/$folder" "$@" || status=1
done
exit $status
