#!/usr/bin/env bash
# A command's load-following limit counts the same under every locale: under ru_RU.UTF-8 the
# shell's clock has a decimal comma, and a count read as text once ended every command after
# seven counted seconds, whatever its limit. Floor 1: at idle a second counts about four.
set -u
source "$(dirname "$0")/../scripts/time-room.sh"
status=0
for locale in ru_RU.UTF-8 C.UTF-8; do
  export LC_ALL=$locale
  VORENTA_TEST_TIME_ROOM=1 within_limit 600 sleep 2 || { echo "FAIL: a 2 s command ended under $locale"; status=1; }
  VORENTA_TEST_TIME_ROOM=1 within_limit 1 sleep 60
  [ $? -eq 124 ] || { echo "FAIL: a command past its limit ran on under $locale"; status=1; }
  room=$(time_room)
  [[ $room =~ ^[0-9]+[.][0-9]$ ]] || { echo "FAIL: the room '$room' under $locale"; status=1; }
done
exit $status
