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

echo "== Running applications"
ask '{"operation":"apps"}'

echo "== Window capture (the editor's window 101)"
request='{"operation":"screenshot","pid":4242,"bundleId":"com.example.Editor","windowId":101}'
echo "> $request"
answer=$(printf '%s' "$request" | "$helper" || true)
printf '%.100s...\n' "$answer"
png=${TMPDIR:-/tmp}/demo-window-101.png
if printf '%s' "$answer" | sed -n 's/.*"base64":"\([^"]*\)".*/\1/p' | base64 -d >"$png" 2>/dev/null &&
  [ -s "$png" ]; then
  echo "saved $png ($(wc -c <"$png") bytes)"
else
  echo "no image in the answer"
fi

echo "== Dictation (each line is printed as the helper writes it)"
ask '{"operation":"dictate","locale":"en-US"}'
