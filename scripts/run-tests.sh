#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Usage: run-tests.sh [debug|sanitize|release]   (default: debug)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
