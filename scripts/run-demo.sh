#!/usr/bin/env bash
# Installs what is missing, builds the helper and runs the demo against the demo desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target native-helper-sim
bash scripts/demo.sh
