#!/usr/bin/env bash
# Builds the fuzz targets' replay programs, and with them every library they link, with clang
# into build-clang/ (no optimisation, no debug info, through the compiler cache), so that code the
# fuzz build's compiler rejects is noticed by the ordinary test run, not by the next fuzzing.
#
#   scripts/clang-check.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=${CLANG_CHECK_BUILD:-build-clang}
cxx=${CLANGXX:-$(command -v clang++-14 || command -v clang++)}
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
[ -f "$out/build.ninja" ] || cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Check \
  -DCMAKE_CXX_FLAGS_CHECK="-O0 -g0" -DCMAKE_C_FLAGS_CHECK="-O0 -g0" \
  -DCMAKE_C_COMPILER="${cxx/clang++/clang}" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
targets=$(sed -n 's/^vorenta_fuzz(\([A-Za-z0-9]*\) .*/\1_replay/p' fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build "$out" ${JOBS:+-j "$JOBS"} --target $targets
