#!/usr/bin/env bash
# Installs what is missing, builds, starts a Firebird server on 127.0.0.1 for the
# server-mode tests, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir="${QEL_BUILD_DIR:-build}"
# A build folder made here serves full test runs: no debug information (build type CI) and
# sources compiled in unity batches, half the compile work of a developer's build, with the
# benches, whose tests check that a missed target fails them; an existing folder keeps its own
# settings.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-CI}" scripts/build.sh -DCMAKE_UNITY_BUILD=ON -DQEL_BUILD_BENCH=ON
else
  scripts/build.sh
fi

if server_env=$(scripts/start-test-server.sh); then
  eval "export ${server_env//$'\n'/; export }"
  # The run's status stays the tests' status, whatever stopping the server meets.
  trap 'status=$?; scripts/stop-test-server.sh "$QEL_TEST_SERVER_PID" "$QEL_TEST_SERVER_ROOT"; exit $status' EXIT
  echo "Firebird-Server für die Tests auf $QEL_TEST_SERVER"
else
  echo "Kein Firebird-Server: die Server-Tests werden übersprungen."
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600
