#!/usr/bin/env bash
# Installs what is missing, builds the helper and runs the demo.
# Usage: run-demo.sh [linux|simulated]   (default: linux on Linux, else simulated)
#   linux      the real native-helper on a throwaway desktop with a real GTK application
#   simulated  native-helper-sim against the demo desktop fixture
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-$([ "$(uname -s)" = Linux ] && echo linux || echo simulated)}
bash scripts/install-deps.sh
cmake --preset release >/dev/null
case "$mode" in
  linux)
    cmake --build --preset release --target native-helper native-helper-capture
    bash scripts/demo-linux.sh
    ;;
  simulated)
    cmake --build --preset release --target native-helper-sim
    bash scripts/demo.sh
    ;;
  *)
    echo "usage: run-demo.sh [linux|simulated]" >&2
    exit 2
    ;;
esac
