#!/usr/bin/env bash
# The cost of a snapshot against the size of the application: fresh GTK3 applications of N
# widgets (bench/atspi_scaling_app.py), each measured by bench/atspi_scaling_row.py: the real
# helper's "snapshot" request against a pyatspi walk of the same bounds, interleaved, medians
# of 5; the helper's D-Bus calls per record; the application's CPU use in the second from 1 s
# after a helper request exits. Goals: the helper at least 4x faster than the pyatspi walk on
# every row, at most 4 D-Bus calls per record, the application under 5% CPU.
# Build first (cmake --preset release && cmake --build --preset release).
# Usage: atspi_scaling_compare.sh [build-dir, default build/release] [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-5}
state=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  bash scripts/desktop/stop.sh "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT
bash scripts/desktop/start.sh "$state" >/dev/null
source "$state/env"
probe=tests/desktop/harness/atspi_probe.py
shapes=("boxes 50" "boxes 300" "boxes 30000" "grid 100 100" "treeview 30000" "listbox 3000"
  "listbox 30000")
printf '%-16s %10s %10s %8s %9s %12s %8s\n' tree "helper ms" "pyatspi ms" faster \
  "records" "calls/record" "CPU %"
for shape in "${shapes[@]}"; do
  # shellcheck disable=SC2086 # the shape is the program's words
  /usr/bin/python3 bench/atspi_scaling_app.py $shape >/dev/null 2>&1 &
  app=$!
  # A large application takes a while to build its widgets.
  for _ in $(seq 2400); do /usr/bin/python3 "$probe" registered "$app" && break; sleep 0.05; done
  row=$(/usr/bin/python3 bench/atspi_scaling_row.py "$build" "$app" org.quenlark.Scaling "$runs")
  /usr/bin/python3 - "$shape" "$row" <<'PY'
import json, sys
row = json.loads(sys.argv[2])
print("%-16s %10.1f %10.1f %7.2fx %4d/%-4d %12.2f %8.1f" % (
    sys.argv[1], row["helperMs"], row["pyatspiMs"], row["speedup"], row["helperRecords"],
    row["pyatspiRecords"], row["callsPerRecord"], row["cpuPercentAfterExit"]))
PY
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
done
