#!/usr/bin/env bash
# Each test runs in folders of its own (vorenta_test_folder): fresh and empty, the user's
# alone where asked, none shared with a test running at the same time; removed when the test
# passes, kept and named when it fails; the test's status, a death by a signal too, is the
# runner's. And every test CTest lists in the build folder runs through it.
#
#   TestFolders.sh BUILD_FOLDER LAUNCHER
set -u
build=$1
launcher=$2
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
# the launcher passes on to the test.
for signal in SEGV:11 TERM:15; do
  got=$(python3 -c 'import subprocess, sys; print(subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL).returncode)' \
    "$launcher" "$root/tests" bash -c "kill -${signal%:*} \$\$")
  [ "$got" = "-${signal#*:}" ] || fail "a test dying of SIG${signal%:*} was told as $got"
done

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
