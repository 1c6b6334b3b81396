#!/usr/bin/env bash
# Configures and builds the program, its template databases and its tests into ./build.
# A new build folder gets the build type $CMAKE_BUILD_TYPE (RelWithDebInfo unless set); an
# existing one keeps its own unless $CMAKE_BUILD_TYPE is set.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QEL_BUILD_DIR:-build}"
options=()
if [ -n "${CMAKE_BUILD_TYPE:-}" ] || [ ! -f "$build_dir/CMakeCache.txt" ]; then
  options+=("-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo}")
fi
cmake -S . -B "$build_dir" -G Ninja "${options[@]}" "$@"
cmake --build "$build_dir" --parallel
