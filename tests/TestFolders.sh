#!/usr/bin/env bash
# Each test runs in folders of its own (vorenta_test_folder): fresh and empty, the user's
# alone where asked, none shared with a test running at the same time; removed when the test
# passes, kept and named when it fails; the test's status, a death by a signal too, is the
# runner's. And every test CTest lists in the build folder runs through it. A test program
# started by hand makes such folders of its own (PROBE, tests/OwnFolderProbe.cpp).
#
#   TestFolders.sh BUILD_FOLDER LAUNCHER PROBE
set -u
build=$1
launcher=$2
probe_program=$3
source "$(dirname "$0")/../scripts/time-room.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
homes=(TMPDIR XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_DATA_HOME)

# What a test sees: each folder, empty or not, and its mode. Then it writes a file of one name
# in its TMPDIR and, once every probe started beside it has written its own, reads it back.
probe() {
  local id=$1 started=$2 count=$3 name
  echo "folder $VORENTA_TEST_FOLDER"
  for name in "${homes[@]}"; do
    echo "$name ${!name} $(stat -c %a "${!name}") $(ls -A "${!name}" | wc -l)"
  done
  echo "$id" >"$TMPDIR/same-name"
  touch "$started/$id"
  # An idle machine starts them all within a second; the bound is 10 s of one.
  local counted=0 last now
  last=$(number_now)
  until [ "$(ls "$started" | wc -l)" -ge "$count" ]; do
    sleep 0.05
    now=$(number_now)
    counted=$(calc -v c="$counted" -v a="$last" -v b="$now" -v r="$(time_room)" 'BEGIN { printf "%.3f\n", c + (b - a) * 4 / r }')
    last=$now
    calc -v c="$counted" 'BEGIN { exit !(c >= 10) }' && break
  done
  echo "read $(cat "$TMPDIR/same-name")"
}
export -f probe number_now calc time_room
export homes_list="${homes[*]}"

# Four tests at once.
started=$root/started
mkdir "$started"
for id in 1 2 3 4; do
  "$launcher" "$root/tests" bash -c 'homes=($homes_list); probe "$@"' _ "$id" "$started" 4 \
    >"$root/seen.$id" 2>&1 &
done
wait
folders=()
for id in 1 2 3 4; do
  seen=$root/seen.$id
  folder=$(sed -n 's/^folder //p' "$seen")
  folders+=("$folder")
  [[ $folder == "$root/tests/"* ]] || fail "test $id ran in '$folder', not a folder under the root given"
  for name in "${homes[@]}"; do
    read -r _ path mode entries < <(grep "^$name " "$seen")
    [[ $path == "$folder/"* ]] || fail "test $id: $name is '$path', outside its folder $folder"
    [ "${entries:-x}" = 0 ] || fail "test $id: $name held $entries entries at its start"
    [ "$name" != XDG_RUNTIME_DIR ] || [ "$mode" = 700 ] || fail "test $id: XDG_RUNTIME_DIR has mode $mode"
  done
  grep -qx "read $id" "$seen" || fail "test $id read back another's file: $(grep '^read' "$seen")"
  [ ! -e "$folder" ] || fail "test $id passed and its folder $folder is left"
done
[ "$(printf '%s\n' "${folders[@]}" | sort -u | wc -l)" -eq 4 ] || fail "tests side by side shared a folder: ${folders[*]}"

# A failing test: its status, its folder kept and named.
said=$("$launcher" "$root/tests" bash -c 'touch "$TMPDIR/evidence"; exit 3' 2>&1)
got=$?
[ "$got" -eq 3 ] || fail "a test ending with 3 was told as $got"
kept=$(sed -n 's/^vorenta_test_folder: the test.s folder is kept: //p' <<<"$said")
[ -n "$kept" ] && [ -e "$kept/tmp/evidence" ] || fail "a failing test's folder is not kept and named: '$said'"

# A command that cannot be started: the shells' status for it, and the command named.
said=$("$launcher" "$root/tests" "$root/no-such-program" 2>&1)
got=$?
[ "$got" -eq 127 ] || fail "a command that cannot be started was told as $got"
[[ $said == *"cannot start $root/no-such-program"* ]] || fail "a command that cannot be started is not named: '$said'"

# A test dying of a signal: the runner sees that signal (Python gives -N for it), also of one
# the launcher passes on to the test. One Python for both: each start costs a second at load.
python3 - "$launcher" "$root/tests" <<'EOF' || status=1
import subprocess, sys
for name, number in (("SEGV", 11), ("TERM", 15)):
    got = subprocess.run([*sys.argv[1:], "bash", "-c", f"kill -{name} $$"], stderr=subprocess.DEVNULL).returncode
    if got != -number:
        print(f"FAIL: a test dying of SIG{name} was told as {got}")
        sys.exit(1)
EOF

# A test program started by hand, two at once: folders of its own under $TMPDIR, named after
# the program and its process, every home in it; removed as it passes.
hand=$root/hand
mkdir -p "$hand/tmp" "$hand/started"
run_by_hand() { # ID COUNT [NAME=VALUE...]
  exec env -u VORENTA_TEST_FOLDER TMPDIR="$hand/tmp" PROBE_ID="$1" PROBE_STARTED="$hand/started" \
    PROBE_COUNT="$2" "${@:3}" "$probe_program"
}
pids=()
for id in 1 2; do
  run_by_hand $id 2 >"$root/hand.$id" 2>&1 &
  pids+=($!)
done
hand_folders=()
for id in 1 2; do
  wait "${pids[id - 1]}" || fail "a test program started by hand failed: $(cat "$root/hand.$id")"
  seen=$root/hand.$id
  folder=$(sed -n 's/^folder //p' "$seen")
  hand_folders+=("$folder")
  [[ $folder == "$hand/tmp/$(basename "$probe_program").${pids[id - 1]}."* ]] ||
    fail "a test program started by hand ran in '$folder', not one under TMPDIR named after it and its process"
  for name in "${homes[@]}"; do
    path=$(sed -n "s/^$name //p" "$seen")
    [[ -n $folder && $path == "$folder/"* ]] || fail "started by hand: $name is '$path', outside its folder $folder"
  done
  grep -qx "read $id" "$seen" || fail "started by hand, $id read back another's file: $(grep '^read' "$seen")"
  [ ! -e "$folder" ] || fail "a test program started by hand passed and its folder $folder is left"
done
[ "${hand_folders[0]}" != "${hand_folders[1]}" ] || fail "two test programs started by hand shared a folder"

# Started by hand and failing, or dying of a signal: its folder kept and named, its status the
# program's.
said=$(run_by_hand 3 0 PROBE_FAIL=1 2>&1)
got=$?
[ "$got" -eq 1 ] || fail "a failing test program started by hand ended with $got"
kept=$(sed -n 's/^.*: the test.s folder is kept: //p' <<<"$said")
[ -n "$kept" ] && [ -e "$kept/tmp/same-name" ] || fail "a failing test program's own folder is not kept and named: '$said'"
said=$(ulimit -c 0; run_by_hand 5 0 PROBE_CRASH=1 2>&1)
got=$?
kept=$(sed -n 's/^.*: the test.s folder is kept: //p' <<<"$said")
[ "$got" -eq 139 ] && [ -n "$kept" ] && [ -e "$kept/tmp/same-name" ] ||
  fail "a test program started by hand dying of SIGSEGV ($got) did not keep and name its folder: '$said'"

# Started by hand and ended by SIGTERM or SIGINT (a timeout, Ctrl+C) as it runs: its folder
# kept and named, and the signal its end. Started as a shell starts it in the foreground, where
# SIGINT ends it (a script's background job ignores SIGINT).
python3 - "$probe_program" "$hand" <<'EOF' || status=1
import os, re, signal, subprocess, sys, time
probe, hand = sys.argv[1:]
for sig in (signal.SIGTERM, signal.SIGINT):
    started = f"{hand}/started.{sig.name}"
    os.mkdir(started)
    env = {k: v for k, v in os.environ.items() if k != "VORENTA_TEST_FOLDER"}
    env.update(TMPDIR=f"{hand}/tmp", PROBE_ID=sig.name, PROBE_STARTED=started, PROBE_COUNT="2")
    run = subprocess.Popen([probe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    # It marks once it has written in its folder, then waits for a second probe that never comes.
    while not os.listdir(started) and run.poll() is None:
        time.sleep(0.01)
    run.send_signal(sig)
    _, said = run.communicate()
    kept = re.search(r"^\S+: the test's folder is kept: (.*)$", said, re.M)
    if run.returncode != -sig or not kept or not os.path.exists(f"{kept[1]}/tmp/same-name"):
        print(f"FAIL: a test program started by hand and ended by {sig.name} was told as "
              f"{run.returncode} and did not keep and name its folder: {said!r}")
        sys.exit(1)
EOF

# Under the launcher the launcher's folder serves: none of its own inside it.
said=$(PROBE_ID=4 PROBE_STARTED="$hand/started" PROBE_COUNT=0 "$launcher" "$root/tests" "$probe_program" 2>&1)
tmp=$(sed -n 's/^TMPDIR //p' <<<"$said")
[ "$(dirname "$(dirname "$tmp")")" = "$root/tests" ] || fail "under the launcher a test program made folders of its own: '$tmp'"

# Every test of the build: its command starts with the runner, its root in the build folder
# (the markers of a program that lists no test, which fail by themselves, aside).
ctest --test-dir "$build" --show-only=json-v1 >"$root/tests.json" || fail "ctest cannot list the tests"
python3 - "$root/tests.json" "$launcher" "$build/test-tmp" <<'EOF' || status=1
import json, os, sys
tests = json.load(open(sys.argv[1]))["tests"]
launcher, root = os.path.realpath(sys.argv[2]), os.path.realpath(sys.argv[3])
bypass = [t["name"] for t in tests
          if not t["name"].endswith("_lists_no_test")
          and [os.path.realpath(a) for a in t.get("command", [])[0:2]] != [launcher, root]]
print(f"{len(tests)} tests listed; {len(bypass)} without folders of their own")
if bypass:
    print("FAIL: " + ", ".join(bypass[:20]))
    sys.exit(1)
EOF
exit $status
