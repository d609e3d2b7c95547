#!/usr/bin/env bash
# The time room of the tests: how many times longer than an idle machine the machine needs now.
# Every bound a test waits up to, and every test's own time limit, is written as what an idle
# machine needs (with room) and counted in idle-equivalent time: each moment waited counts as
# that moment over the room at that moment, read from the load as the wait goes, so a load
# that rises after a run began still finds room. The room is the load per core (the larger of
# the 1- and 5-minute load averages over the processors), at least the floor, 4 or the
# VORENTA_TEST_TIME_ROOM given, and at most 16 (or the floor, when larger): a wait that hangs
# still ends, after at most that many times its bound. The same rule is kept by the C++ tests'
# (platform/rtl/tests/TimeRoom.h) and the acceptance tests' (app/acceptance/xsession.py) waits.
#
#   room=$(bash scripts/time-room.sh)        the room now; or, sourced: time_room
#   within_limit SECONDS COMMAND...          (sourced) runs COMMAND, ended when it has taken
#                                            SECONDS at a room of 4 (SECONDS/4 idle-equivalent)
#   bash scripts/time-room.sh --within-limit COMMAND...
#                                            the same, for VORENTA_TEST_LIMIT seconds (600)
# Figures are read and written with a decimal point whatever the locale: under ru_RU.UTF-8,
# bash gives EPOCHREALTIME with a comma, and awk compares a comma figure as text ("7,0" >= "600").
number_now() { local t=$EPOCHREALTIME; echo "${t/,/.}"; }
calc() { LC_ALL=C awk "$@"; }

time_room() {
  local floor=${VORENTA_TEST_TIME_ROOM:-}
  if ! [[ $floor =~ ^[0-9]+([.][0-9]+)?$ ]] || ! calc -v r="$floor" 'BEGIN { exit !(r > 0) }'; then
    floor=4
  fi
  local one five
  read -r one five _ </proc/loadavg
  calc -v a="$one" -v b="$five" -v cores="$(nproc --all)" -v floor="$floor" 'BEGIN {
    load = (a > b ? a : b) / cores
    cap = floor > 16 ? floor : 16
    room = load > floor ? load : floor
    room = room < cap ? room : cap
    printf "%.1f\n", int(room * 10 + 0.999) / 10   # rounded up to a tenth
  }'
}

# The largest room a wait counts with: a limit of SECONDS at a room of 4 ends after at most
# SECONDS * room_cap / 4 real seconds, so a test runner's hard limit above that never cuts a
# test the load-following one would let run.
room_cap() {
  calc -v r="${VORENTA_TEST_TIME_ROOM:-4}" 'BEGIN { r = r + 0; print (r > 16 ? r : 16) }'
}

# The command runs in a process group of its own, ended whole (its X server, the program it
# started), also when this shell is ended by a hard limit. This shell only waits for it; the
# limit is counted by a watcher beside it, which ends it and exits 124 (a TERM asked of it
# then is ignored, so its word is never lost). A command that ended before its watcher ended
# it keeps its own status, whatever the watcher does after. Waiting for one process by its id
# is all this shell does while the command runs: a `wait -n` over the command and a timer
# beside command substitutions could take a substitution's child for a job of its own
# ("wait_for: no record of process") and lose a status.
within_limit() {
  local limit=$1
  shift
  setsid "$@" &
  local pid=$! watcher status=0 watched=0
  limit_watcher "$limit" "$pid" "$*" &
  watcher=$!
  trap 'kill -TERM -- -'"$pid"' 2>/dev/null; kill -TERM '"$watcher"' 2>/dev/null' EXIT
  wait "$pid" || status=$?
  kill -TERM "$watcher" 2>/dev/null || true
  wait "$watcher" || watched=$?
  trap - EXIT
  [ "$watched" -eq 124 ] && return 124
  return "$status"
}

# Counts the command's time as the load goes, a second at a time, and ends its process group
# once LIMIT seconds at a room of 4 have passed; runs until then or until it is ended.
limit_watcher() {
  local limit=$1 pid=$2 what=$3 counted=0 room next last now
  room=$(time_room)
  last=$(number_now)
  while :; do
    # Its own descriptors elsewhere: a sleep left behind when the watcher is ended holds no
    # output of the test open.
    sleep 1 </dev/null >/dev/null 2>&1
    now=$(number_now)
    # A stretch counts over the larger of the rooms read at its two ends, as the waits do.
    next=$(time_room)
    counted=$(calc -v c="$counted" -v a="$last" -v b="$now" -v r="$room" -v n="$next" \
      'BEGIN { if (n > r) r = n; printf "%.3f\n", c + (b - a) * 4 / r }')
    last=$now
    room=$next
    if calc -v c="$counted" -v l="$limit" 'BEGIN { exit !(c >= l) }'; then
      trap '' TERM
      echo "within_limit: $what ran past its limit of $limit s at a room of 4 (the room now $room," \
        "load $(cut -d' ' -f1-3 /proc/loadavg)); ended" >&2
      kill -TERM -- -"$pid" 2>/dev/null || true
      for _ in {1..20}; do
        kill -0 -- -"$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL -- -"$pid" 2>/dev/null || true
      exit 124
    fi
  done
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  if [[ ${1:-} == --within-limit ]]; then
    shift
    within_limit "${VORENTA_TEST_LIMIT:-600}" "$@"
  else
    time_room
  fi
fi
