#!/usr/bin/env bash
# Builds everything and runs every test. Installs what a fresh Debian 12 machine lacks first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh

start=$(date +%s)
bash scripts/build.sh
built=$(date +%s)
# The fuzz targets are built with clang: their sources must keep compiling with it. The check
# is compiler work and the ordinary tests mostly wait (on processes starting, on X, on timers),
# so it runs beside their two passes; the acceptance tests start only once it has ended.
clang_log=build/clang-check.log
bash scripts/clang-check.sh >"$clang_log" 2>&1 &
clang_pid=$!
# The test programs run under the users' locale, ru_RU.UTF-8 (decimal comma, Russian names),
# then the whole suite under C.UTF-8, the folder's default. The acceptance tests (label
# "acceptance") choose their locales themselves (both), so they run in the second pass only,
# after the other tests and one at a time (their lock): a whole program under a loaded X server
# must not share the machine with ctest's other jobs. --timeout is the default limit; the
# acceptance tests have limits of their own.
run_tests() {
  cmake -S . -B build -DVORENTA_TEST_LOCALE="$1" >/dev/null
  echo "Tests under LC_ALL=$1: ${*:2}"
  ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600 "${@:2}"
}
status=0
run_tests ru_RU.UTF-8 -E '^(configure_under_tests_folder)$' -LE '^acceptance$' || status=1
run_tests C.UTF-8 -LE '^acceptance$' || status=1
clang_status=0
wait $clang_pid || clang_status=$?
checked=$(date +%s)
echo "Clang check (ended $((checked - built)) s after the build):"
tail -n 20 "$clang_log"
if [ $clang_status -ne 0 ]; then
  grep -E 'error|FAILED' "$clang_log" | head -n 40
  echo "The clang check failed (exit $clang_status); its whole output: $clang_log"
  status=1
fi
run_tests C.UTF-8 -L '^acceptance$' || status=1
# The tests that run scripts once more on the script engine's general path: every fast path
# off, so that a fault there is not hidden behind a fast path that gets the case right.
echo "Script tests with VORENTA_SCRIPT_FAST_PATHS=0"
VORENTA_SCRIPT_FAST_PATHS=0 ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600 -L '^script$' ||
  status=1
done_at=$(date +%s)
echo "Build time: $((built - start)) s; the two test passes and the clang check beside them: $((checked - built)) s; acceptance and script tests: $((done_at - checked)) s"
exit $status
