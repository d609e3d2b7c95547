#!/usr/bin/env bash
# Shows again, from the given ctest logs, each test that did not pass and what it printed
# (its last 60 lines), then the list of them: the last lines of the whole run name them.
set -uo pipefail
failed=()
for log in "$@"; do
  [ -f "$log" ] || continue
  while IFS= read -r name; do
    failed+=("$name  ($log)")
  done < <(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" | grep -vE '(Passed|\*\*\*Skipped) +[0-9]' |
    sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+).*/\1/')
done
[ ${#failed[@]} -eq 0 ] && exit 0
for log in "$@"; do
  [ -f "$log" ] || continue
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      if ($0 !~ /(Passed|\*\*\*Skipped) +[0-9]/) { keep = 1; head = $0 }
      next
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { flush(); next }
    keep { lines[n++] = $0 }
    function flush(   i, from) {
      if (!keep) return
      print "---- " head
      from = n > 60 ? n - 60 : 0
      for (i = from; i < n; i++) print lines[i]
      keep = 0; n = 0
    }
    END { flush() }
  ' "$log"
done
echo "Tests that did not pass:"
printf '  %s\n' "${failed[@]}"
