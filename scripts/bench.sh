#!/usr/bin/env bash
# Builds the benchmarks of bench/ in the build users run (build-release/, see scripts/build.sh):
# every benchmark program, or the ones named. Needs `bash scripts/deps.sh --dev` first (Google
# Benchmark, Lua, Duktape, KReport, cairo). The programs are then in build-release/bench/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ ! -f build-release/CMakeCache.txt ] ||
   ! grep -qx 'VORENTA_BENCH:BOOL=ON' build-release/CMakeCache.txt; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORENTA_TESTS=OFF \
    -DVORENTA_BENCH=ON >/dev/null
fi
if [ $# -eq 0 ]; then
  set -- vorenta_benchmarks
fi
exec bash scripts/build.sh --release "$@"
