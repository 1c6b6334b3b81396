#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its embedded databases.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${QEL_BUILD_DIR:-build}/bin/qel" "$@"
