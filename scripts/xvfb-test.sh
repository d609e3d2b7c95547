#!/usr/bin/env bash
# Runs a command on its own virtual X server: the server picks a free display number itself
# (-displayfd), so tests started side by side never race for one the way xvfb-run -a can.
# Usage: xvfb-test.sh "<screen>" command args...   (screen as "1280x1024x24 -dpi 96")
# The whole of it is held to the test's limit, VORENTA_TEST_LIMIT seconds at a room of 4 (600
# without it), counted as the load goes (scripts/time-room.sh: within_limit).
set -euo pipefail
source "$(dirname "$0")/time-room.sh"
if [[ ${1:-} != --within-limit ]]; then
  within_limit "${VORENTA_TEST_LIMIT:-600}" bash "$0" --within-limit "$@"
  exit
fi
shift
screen=$1
shift
read -r -a screen_args <<<"$screen"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${screen_args[@]}" 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
exec 4<"$fifo"
# An idle machine starts the server in well under a second; the bound is 10 s of such a
# machine, counted as the load goes.
counted=0
last=$(number_now)
display=
while :; do
  # A read that times out keeps what it had read of the line; the rest comes with the next.
  got=0 part=
  read -r -t 1 part <&4 || got=$?
  display+=$part
  [ "$got" -eq 0 ] && break
  now=$(number_now)
  room=$(time_room)
  counted=$(calc -v c="$counted" -v a="$last" -v b="$now" -v r="$room" 'BEGIN { printf "%.3f\n", c + (b - a) / r }')
  last=$now
  # Past 128 the read timed out; below, the server closed its end without a display (it ended).
  if [ "$got" -le 128 ] || calc -v c="$counted" 'BEGIN { exit !(c >= 10) }'; then
    echo "xvfb-test.sh: the X server did not start (room $room, load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    exit 1
  fi
done
[[ $display =~ ^[0-9]+$ ]] || { echo "xvfb-test.sh: the X server gave no display number ('$display')" >&2; exit 1; }
export DISPLAY=":$display"
"$@"
