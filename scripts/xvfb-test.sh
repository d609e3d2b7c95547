#!/usr/bin/env bash
# Runs a command on its own virtual X server: the server picks a free display number itself
# (-displayfd), so tests started side by side never race for one the way xvfb-run -a can.
# Usage: xvfb-test.sh "<screen>" command args...   (screen as "1280x1024x24 -dpi 96")
# The command sees the time room (scripts/time-room.sh) in VORENTA_TEST_TIME_ROOM: the one the
# whole run measured (scripts/test.sh), or measured here when run alone.
set -euo pipefail
source "$(dirname "$0")/time-room.sh"
VORENTA_TEST_TIME_ROOM=$(time_room)
export VORENTA_TEST_TIME_ROOM
screen=$1
shift
read -r -a screen_args <<<"$screen"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${screen_args[@]}" 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
# An idle machine starts the server in well under a second; the bound is 10 s of such a
# machine, stretched by the room.
limit=$(awk -v r="$VORENTA_TEST_TIME_ROOM" 'BEGIN { printf "%d\n", 10 * r + 0.5 }')
if ! read -r -t "$limit" display <"$fifo"; then
  echo "xvfb-test.sh: the X server did not start in $limit s (time room $VORENTA_TEST_TIME_ROOM)" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
