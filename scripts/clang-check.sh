#!/usr/bin/env bash
# Checks with clang every source the fuzz targets' replay programs are made of, so that code
# the fuzz build's compiler rejects is noticed by the ordinary test run, not by the next
# fuzzing. The sources are parsed and checked, not compiled (scripts/syntax-only.sh), with the
# common standard headers precompiled per library, in build-clang/; ninja checks again only
# what changed since the last check.
#
#   scripts/clang-check.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=${CLANG_CHECK_BUILD:-build-clang}
cxx=${CLANGXX:-$(command -v clang++-14 || command -v clang++)}
source "$top/scripts/ccache-env.sh"
# Each source is checked on its own (no batches), so that it is seen to include what it uses.
# A folder configured the older way (compiled objects, no precompiled headers, batches) is made
# anew.
if [ ! -f "$out/build.ninja" ] || ! grep -qx 'VORENTA_PRECOMPILED_STD:BOOL=ON' "$out/CMakeCache.txt" ||
   ! grep -qx 'VORENTA_UNITY_BUILD:BOOL=OFF' "$out/CMakeCache.txt"; then
  rm -rf "$out"
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Check \
    -DCMAKE_CXX_FLAGS_CHECK="-O0 -g0" -DCMAKE_C_FLAGS_CHECK="-O0 -g0" \
    -DCMAKE_C_COMPILER="${cxx/clang++/clang}" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$top/scripts/syntax-only.sh" \
    -DVORENTA_PRECOMPILED_STD=ON -DVORENTA_UNITY_BUILD=OFF >/dev/null
fi
replays=$(sed -n 's/^vorenta_fuzz(\([A-Za-z0-9]*\) .*/fuzz\/\1_replay/p' fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
objects=$(ninja -C "$out" -t inputs $replays | grep '\.o$')
# shellcheck disable=SC2086
cmake --build "$out" ${JOBS:+-j "$JOBS"} --target $objects
