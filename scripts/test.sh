#!/usr/bin/env bash
# Builds everything and runs every test. Installs what a fresh Debian 12 machine lacks first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh

start=$(date +%s)
bash scripts/build.sh
built=$(date +%s)
jobs=$(nproc)
# The time room (scripts/time-room.sh): how much slower than idle the machine is, read from
# the load as each wait goes. Every bound a test waits up to, and every test's own time limit,
# is counted with it while the test runs, so a load that rises after the start still finds
# room: the test programs' tests each 600 s at a room of 4 (tests/TestLimit.cpp), the X tests
# and acceptance tests theirs (scripts/xvfb-test.sh). CTest's --timeout is only the hard limit
# above those, fixed as each test starts: the most 600 s at a room of 4 can take.
source scripts/time-room.sh
timeout=$(calc -v cap="$(room_cap)" 'BEGIN { printf "%d\n", 600 * cap / 4 + 60 }')
echo "Time room $(time_room) now (load $(cut -d' ' -f1-3 /proc/loadavg) on $jobs cores); the tests' hard limit $timeout s"
# The test programs run under the users' locale, ru_RU.UTF-8 (decimal comma, Russian names),
# then the whole suite under C.UTF-8, the folder's default. --timeout is the default limit;
# the acceptance tests have limits of their own.
locale_for_tests() {
  cmake -S . -B build -DVORENTA_TEST_LOCALE="$1" >/dev/null
}
# A pass that finds no test to run fails (--no-tests=error): it has checked nothing. The tests
# are listed as their programs are built (cmake/Vorenta.cmake), so a pass never lists them.
# Each pass's output is kept in build/pass-<name>.log; the tests that failed, and what they
# printed, are shown again at the very end, where a reader of only the last lines sees them.
pass_logs=()
run_pass() {
  local name=$1
  shift
  local log=build/pass-$name.log
  pass_logs+=("$log")
  ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" --timeout "$timeout" "$@" 2>&1 | tee "$log"
}
run_tests() {
  echo "Tests under LC_ALL=$1: ${*:2}"
  run_pass "$1" "${@:2}"
}
# Two kinds of work run beside those two passes, which mostly wait (on processes starting, on X,
# on timers) and use under two of the cores:
# - the acceptance tests (label "acceptance"): each drives the whole program on an X server of
#   its own and chooses its locales itself, so they run once, from their own folder (its own
#   Testing/), and their output is shown when they end;
# - the clang check: the fuzz targets are built with clang, so their sources must keep
#   compiling with it.
locale_for_tests ru_RU.UTF-8
acceptance_log=build/acceptance.log
ctest --test-dir build/app/acceptance --output-on-failure --no-tests=error -j "$jobs" >"$acceptance_log" 2>&1 &
acceptance_pid=$!
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
clang_log=build/clang-check.log
bash scripts/clang-check.sh >"$clang_log" 2>&1 &
clang_pid=$!
status=0
run_tests ru_RU.UTF-8 -E '^(configure_under_tests_folder)$' -LE '^acceptance$' || status=1
locale_for_tests C.UTF-8
run_tests C.UTF-8 -LE '^acceptance$' || status=1
# The tests that run scripts once more on the script engine's general path: every fast path
# off, so that a fault there is not hidden behind a fast path that gets the case right.
echo "Script tests with VORENTA_SCRIPT_FAST_PATHS=0"
VORENTA_SCRIPT_FAST_PATHS=0 run_pass script-general-path -L '^script$' || status=1
# The tests that read database files once more with every page read by itself: no run of pages
# read ahead (VORENTA_READ_AHEAD=0).
echo "Database tests with VORENTA_READ_AHEAD=0"
VORENTA_READ_AHEAD=0 run_pass read-ahead-off \
  -R '^(ADO|ReadAhead|SqlFunctions|SQLiteEditing|DBGridZkSqlite|StoredValues|Orders|PriceList)' \
  -LE '^acceptance$' || status=1
# The tests that open queries once more with every column of no declared type taking its
# field from every row's value (VORENTA_STATEMENT_KINDS=0), the general path of what the
# statement's text tells.
echo "Database tests with VORENTA_STATEMENT_KINDS=0"
VORENTA_STATEMENT_KINDS=0 run_pass statement-kinds-off \
  -R '^(ADO|SqlFunctions|SQLiteEditing|DBGridZkSqlite|StoredValues|Orders|PriceList)' \
  -LE '^acceptance$' || status=1
passed=$(date +%s)
clang_status=0
wait $clang_pid || clang_status=$?
echo "Clang check (ended $(($(date +%s) - built)) s after the build):"
tail -n 20 "$clang_log"
if [ $clang_status -ne 0 ]; then
  grep -E 'error|FAILED' "$clang_log" | head -n 40
  echo "The clang check failed (exit $clang_status); its whole output: $clang_log"
  status=1
fi
acceptance_status=0
wait $acceptance_pid || acceptance_status=$?
echo "Acceptance tests (ended $(($(date +%s) - built)) s after the build):"
cat "$acceptance_log"
[ $acceptance_status -eq 0 ] || status=1
pass_logs+=("$acceptance_log")
done_at=$(date +%s)
echo "Build time: $((built - start)) s; the test passes: $((passed - built)) s; all tests and the clang check: $((done_at - built)) s; time room at the end $(time_room) (load $(cut -d' ' -f1-3 /proc/loadavg))"
bash scripts/failed-tests.sh "${pass_logs[@]}"
exit $status
