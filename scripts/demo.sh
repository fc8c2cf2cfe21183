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

echo "== Snapshot of the demo editor (one element record per line)"
snapshot_request='{"operation":"snapshot","pid":4242,"bundleId":"com.example.Editor"}'
echo "> $snapshot_request"
snapshot=$(printf '%s' "$snapshot_request" | "$helper" || true)
printf '%s\n' "$snapshot" |
  sed -e 's/\[{"path"/[\n  {"path"/' -e 's/},{"path"/},\n  {"path"/g' -e 's/\],"windows"/],\n "windows"/'
echo

# The text area's record names it back: its path, window, role, title and value hash.
record=$(printf '%s' "$snapshot" | grep -o '{"path":[^}]*"role":"AXTextArea"[^}]*}')
field() { printf '%s' "$record" | sed "s/.*\"$1\":\\($2\\).*/\\1/"; }
set_request=$(printf '{"operation":"setValue","pid":4242,"bundleId":"com.example.Editor","path":%s,"expectedWindow":%s,"role":%s,"title":%s,"text":"Written by the helper.","expectedValueHash":%s}' \
  "$(field path '\[[^]]*\]')" "$(field windowTitle '"[^"]*"')" "$(field role '"[^"]*"')" \
  "$(field title '"[^"]*"')" "$(field valueHash '"[0-9a-f]*"')")

echo "== setValue on the text area, with its record's path and valueHash"
ask "$set_request"

# Each run starts from the machine's state in its desktop file; the editor now holds the new
# text, so the demo goes on with a copy of the desktop that shows it.
edited=$(mktemp)
trap 'rm -f "$edited"' EXIT
sed 's/"Hello from the demo desktop."/"Written by the helper."/' tests/desktops/demo.json >"$edited"
echo "== The same request again: the field changed after review"
SIMULATED_DESKTOP=$edited ask "$set_request"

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
