#!/usr/bin/env bash
# Snapshot of gtk3-widget-factory through AT-SPI against a pyatspi walk of the same bounds, in
# one throwaway desktop: the real helper's "snapshot" request (whole processes), the helper's
# walk in process with its D-Bus calls and rounds per record, and the pyatspi walk (one fresh
# process per run); then one snapshot of the application stopped (SIGSTOP).
# Build first (cmake --preset release && cmake --build --preset release).
# Usage: atspi_snapshot_compare.sh [build-dir, default build/release] [runs, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-15}
state=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill -CONT "$app" 2>/dev/null && kill "$app" 2>/dev/null || true
  bash scripts/desktop/stop.sh "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT
bash scripts/desktop/start.sh "$state" >/dev/null
source "$state/env"
gtk3-widget-factory >/dev/null 2>&1 &
app=$!
probe=tests/desktop/harness/atspi_probe.py
for _ in $(seq 600); do /usr/bin/python3 "$probe" registered "$app" && break; sleep 0.05; done
bundle=
for _ in $(seq 600); do
  bundle=$(echo '{"operation": "apps"}' | "$build/native-helper" |
    /usr/bin/python3 -c "import json,sys; print(next((a['bundleId'] for a in json.load(sys.stdin)['apps'] if a['pid'] == $app), ''))")
  [ -n "$bundle" ] && break
  sleep 0.05
done
echo "helper:  $("$build/bench/atspi_snapshot_bench" "$app" "$bundle" "$runs")"
echo "pyatspi: $(/usr/bin/python3 bench/atspi_pyatspi_walk.py "$app" "$runs")"
kill -STOP "$app"
echo "stopped: $(echo "{\"operation\": \"snapshot\", \"pid\": $app, \"bundleId\": \"$bundle\"}" |
  /usr/bin/python3 -c '
import json, subprocess, sys, time
start = time.monotonic()
out = subprocess.run([sys.argv[1]], input=sys.stdin.read(), capture_output=True, text=True).stdout
print(json.dumps({"ms": round((time.monotonic() - start) * 1000, 1),
                  "records": len(json.loads(out).get("elements", []))}))' "$build/native-helper")"
kill -CONT "$app"
