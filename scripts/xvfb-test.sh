#!/usr/bin/env bash
# Runs a command on its own virtual X server: the server picks a free display number itself
# (-displayfd), so tests started side by side never race for one the way xvfb-run -a can.
# Usage: xvfb-test.sh "<screen>" command args...   (screen as "1280x1024x24 -dpi 96")
set -euo pipefail
screen=$1
shift
read -r -a screen_args <<<"$screen"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${screen_args[@]}" 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
if ! read -r -t 30 display <"$fifo"; then
  echo "xvfb-test.sh: the X server did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
