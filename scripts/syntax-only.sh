#!/usr/bin/env bash
# Compiler launcher of the compile check: a source is parsed and checked but not compiled
# (-fsyntax-only), and its object file is left empty so that ninja sees it done and checks it
# again only when the source or a header it reads changes. Precompiled headers and anything
# else that is not an object file are made as usual. Goes through ccache when it is there.
set -euo pipefail
out=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[i]}" = -o ] && out=${args[i + 1]:-}
done
cache=()
command -v ccache >/dev/null && cache=(ccache)
if [[ "$out" != *.o ]]; then
  exec "${cache[@]}" "$@"
fi
"${cache[@]}" "$@" -fsyntax-only
: >"$out"
