#!/usr/bin/env bash
# Prints the time room of the tests: the factor every bound of a test's wait is stretched by
# (a bound is written as what an idle machine needs, with room). It follows the machine: the
# load per core (the larger of the 1- and 5-minute load averages, over the processors), with a
# floor of 4; a value given in VORENTA_TEST_TIME_ROOM is kept as it is.
#
#   room=$(bash scripts/time-room.sh)        or, sourced: time_room (prints it)
#
# scripts/test.sh measures it once at the start of the tests and exports it, so every test of
# the run sees the same room; scripts/xvfb-test.sh measures it when it is run alone.
time_room() {
  local given=${VORENTA_TEST_TIME_ROOM:-}
  if [[ $given =~ ^[0-9]+([.][0-9]+)?$ ]] && awk -v r="$given" 'BEGIN { exit !(r > 0) }'; then
    echo "$given"
    return
  fi
  local one five
  read -r one five _ </proc/loadavg
  awk -v a="$one" -v b="$five" -v cores="$(nproc)" 'BEGIN {
    load = (a > b ? a : b) / cores
    room = load > 4 ? load : 4
    printf "%.1f\n", int(room * 10 + 0.999) / 10   # rounded up to a tenth
  }'
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  time_room
fi
