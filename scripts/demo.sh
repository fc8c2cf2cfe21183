#!/usr/bin/env bash
# Runs the helper against the bundled demo desktop, one request per process, as the host does.
set -euo pipefail
cd "$(dirname "$0")/.."
helper=${HELPER:-build/release/native-helper-sim}
export SIMULATED_DESKTOP=tests/desktops/demo.json

ask() {
  echo "> $1"
  printf '%s' "$1" | "$helper" || true
  echo
}

echo "== Permissions and session"
ask '{"operation":"permissions"}'
ask '{"operation":"requestAccessibility"}'

echo "== Dictation (each line is printed as the helper writes it)"
ask '{"operation":"dictate","locale":"en-US"}'
