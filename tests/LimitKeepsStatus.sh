#!/usr/bin/env bash
# A command run within its limit ends with its own status, and nothing is said of it, whenever
# it ends: right away or as the limit's count goes, by exit or by a signal; one held past its
# limit ends with 124, its whole process group with it, also when it ignores the first TERM.
# The commands end at drawn moments (seed VORENTA_LIMIT_STATUS_SEED, printed).
set -u
source "$(dirname "$0")/../scripts/time-room.sh"
seed=${VORENTA_LIMIT_STATUS_SEED:-$RANDOM}
echo "VORENTA_LIMIT_STATUS_SEED=$seed"
RANDOM=$seed
said=$(mktemp)
trap 'rm -f "$said"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

for i in {1..24}; do
  code=$((RANDOM % 4))
  pause=0.$((RANDOM % 3))$((RANDOM % 10))
  case $code in
    3) command=(bash -c "sleep $pause; kill -TERM \$\$") expected=143 ;;
    *) command=(bash -c "sleep $pause; exit $code") expected=$code ;;
  esac
  within_limit 600 "${command[@]}" 2>>"$said"
  got=$?
  [ "$got" -eq "$expected" ] || fail "'${command[*]}' ended with $got, not $expected"
done
[ -s "$said" ] && fail "said: $(head -3 "$said")"

group=$(mktemp -u)
VORENTA_TEST_TIME_ROOM=1 within_limit 1 bash -c "trap '' TERM; sleep 60 & echo \$! >$group; wait" 2>/dev/null
got=$?
[ "$got" -eq 124 ] || fail "a command ignoring TERM past its limit ended with $got, not 124"
# Running: there and not a zombie (a child killed last may not be reaped yet).
running() { local state; { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null && [ "$state" != Z ]; }
if [ -s "$group" ] && running "$(cat "$group")"; then
  fail "the command's child outlived its limit"
  kill "$(cat "$group")"
fi
rm -f "$group"
exit $status
