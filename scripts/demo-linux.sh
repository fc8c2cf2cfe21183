#!/usr/bin/env bash
# Runs the real native-helper on a throwaway Linux desktop against a real GTK application
# (gtk3-widget-factory), one request per process, as the host does: permissions, the running
# applications, a snapshot, a setValue and a press that change the application, and a
# screenshot saved as a PNG file.
# Usage: demo-linux.sh [x11|wayland]   (default: x11)
#   x11      Xvfb with openbox
#   wayland  weston's headless backend with no X display: the application a native Wayland
#            client, its frame standing for its window; weston lets nothing capture it
set -euo pipefail
cd "$(dirname "$0")/.."
desktop=${1:-x11}
case "$desktop" in
  x11) start=start.sh what="Xvfb, openbox" ;;
  wayland) start=weston-start.sh what="weston's headless Wayland backend, no X display" ;;
  *)
    echo "usage: demo-linux.sh [x11|wayland]" >&2
    exit 2
    ;;
esac
helper=${HELPER:-build/release/native-helper}
python=/usr/bin/python3
state=$(mktemp -d)
app_pid=
cleanup() {
  set +e # every step runs, whatever the one before gave
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  bash scripts/desktop/stop.sh "$state"
  rm -rf "$state"
}
trap cleanup EXIT

echo "== Starting a throwaway desktop ($what, session and accessibility buses, logind)"
bash "scripts/desktop/$start" "$state"
source "$state/env"
echo "display ${DISPLAY:-none}, Wayland display ${WAYLAND_DISPLAY:-none}"

gtk3-widget-factory >"$state/app.log" 2>&1 &
app_pid=$!
deadline=$((SECONDS + 30))
until "$python" tests/desktop/harness/atspi_probe.py showing "$app_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { echo "gtk3-widget-factory did not start"; exit 1; }
  sleep 0.1
done

ask() {
  echo "> $1" >&2
  printf '%s' "$1" | "$helper" || true
}
show() { printf '%.400s\n\n' "$1"; }
# Reads JSON on standard input and prints what the Python expression gives for it (as "d").
json() { "$python" -c "import json,sys; d=json.load(sys.stdin); print($1)"; }

echo "== Permissions and session"
show "$(ask '{"operation":"permissions"}')"

echo "== Running applications"
show "$(ask '{"operation":"apps"}')"
bundle=$(ask '{"operation":"apps"}' 2>/dev/null |
  json "next(a['bundleId'] for a in d['apps'] if a['pid'] == $app_pid)")
target="\"pid\":$app_pid,\"bundleId\":\"$bundle\""

echo "== Snapshot of $bundle (pid $app_pid)"
snapshot=$(ask "{\"operation\":\"snapshot\",$target}")
printf '%s' "$snapshot" | json "'%d element records, windows %s' % (len(d['elements']), d['windows'])"
printf '%s' "$snapshot" |
  json "'\n'.join([json.dumps(e) for e in d['elements'] if e['role'] in ('AXTextField', 'AXCheckBox')][:6])"
echo

# The first text field that holds "entry" and the first toggle button, named back by their
# records: path, window title, role, title (and the value hash for setValue).
field=$(printf '%s' "$snapshot" |
  json "json.dumps(next(e for e in d['elements'] if e['role'] == 'AXTextField' and e['value'] == 'entry'))")
toggle=$(printf '%s' "$snapshot" |
  json "json.dumps(next(e for e in d['elements'] if e['title'] == 'togglebutton' and e['press']))")
request_for() { # operation, record, extra keys
  printf '%s' "$2" | json "json.dumps(dict({'operation': '$1', 'pid': $app_pid, 'bundleId': '$bundle',
    'path': d['path'], 'expectedWindow': d['windowTitle'], 'role': d['role'], 'title': d['title']}, **$3))"
}

echo "== setValue on the entry, with its record's path and valueHash"
show "$(ask "$(request_for setValue "$field" "{'text': 'Written by the helper.', 'expectedValueHash': d['valueHash']}")")"

echo "== press on the first toggle button"
show "$(ask "$(request_for press "$toggle" "{}")")"

echo "== A fresh snapshot shows the new text"
ask "{\"operation\":\"snapshot\",$target}" |
  json "[e['value'] for e in d['elements'] if e['role'] == 'AXTextField'][:6]"
echo

echo "== Screenshot of the application's window (the entry and the pressed toggle show)"
window=$(printf '%s' "$snapshot" | json "d['windows'][0]['id']")
answer=$(ask "{\"operation\":\"screenshot\",$target,\"windowId\":$window}")
png=${TMPDIR:-/tmp}/demo-linux-window-$window.png
if printf '%s' "$answer" | json "d.get('base64', '')" | base64 -d >"$png" 2>/dev/null && [ -s "$png" ]; then
  echo "saved $png ($(wc -c <"$png") bytes, $(file -b "$png" 2>/dev/null || echo PNG))"
else
  echo "no image in the answer: $(printf '%.200s' "$answer")"
fi
