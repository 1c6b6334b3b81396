#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its embedded databases.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A build folder made here is built as the tests' full run builds it (sources in unity batches),
# the configuration every change is checked in; an existing folder keeps its own settings.
build_dir="${QEL_BUILD_DIR:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  scripts/build.sh -DCMAKE_UNITY_BUILD=ON
else
  scripts/build.sh
fi
exec "$build_dir/bin/qel" "$@"
