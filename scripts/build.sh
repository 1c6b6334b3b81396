#!/usr/bin/env bash
# Configures and builds the program, its template databases and its tests into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QEL_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir" --parallel
