#!/usr/bin/env bash
# Configures and builds.
#
#   bash scripts/build.sh [CMAKE_OPTION...]   the test build in build/: the "CI" build type (light
#                                             optimisation, no debug info), every library, program
#                                             and test; options are used when build/ is first made.
#   bash scripts/build.sh --release [TARGET...]
#                                             the build users run, in build-release/: the Release
#                                             type (-O3, no assertions, one source a compiler
#                                             run), no tests; builds the
#                                             program and the sample database maker, or the
#                                             targets named. The benchmarks build here too
#                                             (scripts/bench.sh), so they time this program.
#
# ccache is keyed on paths relative to the checkout, so a clone in another folder hits the cache.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source "$top/scripts/ccache-env.sh"

if [ "${1:-}" != --release ]; then
  [ -f build/build.ninja ] || cmake -S . -B build -G Ninja "$@" >/dev/null
  cmake --build build
  exit
fi

shift
dir=build-release
# Configured again whenever the folder was made another way: the type and the tests are what
# make this the program users run. Other options (the benchmarks) stay as they were set.
if [ ! -f $dir/build.ninja ] ||
   ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' $dir/CMakeCache.txt ||
   ! grep -qx 'VORENTA_TESTS:BOOL=OFF' $dir/CMakeCache.txt ||
   ! grep -qx 'VORENTA_UNITY_BUILD:BOOL=OFF' $dir/CMakeCache.txt; then
  cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORENTA_TESTS=OFF \
    -DVORENTA_UNITY_BUILD=OFF >/dev/null
fi
if [ $# -eq 0 ]; then
  set -- vorenta vorenta-makedb
fi
cmake --build $dir --target "$@"
