#!/usr/bin/env bash
# What each transport to an application leaves in it: gtk3-widget-factory and
# gtk4-widget-factory, one fresh instance per transport, each asked 2,000 snapshot requests
# (in-process walks, each connecting afresh as one helper request does) through the bus
# daemon or over the application's own socket; before and after, the application's memory
# (Rss and Pss from /proc/<pid>/smaps_rollup), the median of 5 walks through that transport,
# and the median of 5 real helper "snapshot" requests (whole processes). The requests run for
# all instances at once; the measurements are taken one instance at a time. An application
# that offers no socket of its own (GetApplicationBusAddress) has no peer-to-peer row.
# Build first (cmake --preset release && cmake --build --preset release).
# Usage: atspi_transport_compare.sh [build-dir, default build/release] [requests, default 2000]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
requests=${2:-2000}
bench=$build/bench/atspi_transport_bench
state=$(mktemp -d)
apps=()
cleanup() {
  for pid in "${apps[@]}"; do kill "$pid" 2>/dev/null || true; done
  bash scripts/desktop/stop.sh "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT
bash scripts/desktop/start.sh "$state" >/dev/null
source "$state/env"
a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress | tr -d ' ')
probe=tests/desktop/harness/atspi_probe.py

# The bus name of the application pid on the accessibility bus.
bus_name_of() {
  /usr/bin/python3 - "$1" "$a11y" <<'PY'
import subprocess, sys
pid, address = sys.argv[1], sys.argv[2]
def call(dest, path, method, *args):
    return subprocess.run(["gdbus", "call", "--address", address, "--dest", dest,
                           "--object-path", path, "--method", method, *args],
                          capture_output=True, text=True).stdout
names = call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
             "org.a11y.atspi.Accessible.GetChildren")
for name in {part.split("'")[1] for part in names.split("(")[2:] if "'" in part}:
    owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
    if owner.strip() == f"(uint32 {pid},)":
        print(name)
PY
}

# Whether the application on that bus name offers a socket of its own.
offers_socket() {
  gdbus call --address "$a11y" --dest "$1" --object-path /org/a11y/atspi/accessible/root \
    --method org.a11y.atspi.Application.GetApplicationBusAddress >/dev/null 2>&1
}

memory_of() {
  awk '/^Rss:/ {r=$2} /^Pss:/ {p=$2} END {printf "%d %d", r, p}' "/proc/$1/smaps_rollup"
}

# Starts one instance; prints its pid once it is on the registry.
start_app() {
  "$1" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 600); do /usr/bin/python3 "$probe" registered "$pid" && break; sleep 0.05; done
  echo "$pid"
}

declare -A pid_of bundle_of transport_of before_mem before_walk before_helper
rows=()
for app in gtk3-widget-factory gtk4-widget-factory; do
  for transport in peer bus; do
    pid=$(start_app "$app")
    apps+=("$pid")
    if [ "$transport" = peer ] && ! offers_socket "$(bus_name_of "$pid")"; then
      echo "$app offers no socket of its own: no peer-to-peer row"
      kill "$pid"
      continue
    fi
    row="$app $transport"
    rows+=("$row")
    pid_of[$row]=$pid
    transport_of[$row]=$transport
    [ "$app" = gtk3-widget-factory ] && bundle_of[$row]=org.gtk.WidgetFactory ||
      bundle_of[$row]=org.gtk.WidgetFactory4
  done
done

walk_ms() { "$bench" "$1" "$2" measure 5 | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["walkMs"])'; }
helper_ms() {
  echo "{\"operation\": \"snapshot\", \"pid\": $1, \"bundleId\": \"$2\"}" >"$state/request.json"
  /usr/bin/python3 - "$build/native-helper" "$state/request.json" <<'PY'
import statistics, subprocess, sys, time
times = []
for _ in range(5):
    with open(sys.argv[2]) as request:
        start = time.monotonic()
        subprocess.run([sys.argv[1]], stdin=request, stdout=subprocess.DEVNULL, check=True)
        times.append((time.monotonic() - start) * 1000)
print(round(statistics.median(times), 1))
PY
}

# The first snapshot of a fresh application makes its accessible objects: one walk first.
for row in "${rows[@]}"; do
  pid=${pid_of[$row]}
  "$bench" "$pid" "${transport_of[$row]}" measure 1 >/dev/null
  before_walk[$row]=$(walk_ms "$pid" "${transport_of[$row]}")
  before_helper[$row]=$(helper_ms "$pid" "${bundle_of[$row]}")
  before_mem[$row]=$(memory_of "$pid")
done

loads=()
for row in "${rows[@]}"; do
  "$bench" "${pid_of[$row]}" "${transport_of[$row]}" load "$requests" >"$state/load.${pid_of[$row]}" &
  loads+=($!)
done
for load in "${loads[@]}"; do wait "$load"; done

printf '%-30s %16s %16s %18s %18s %18s\n' "application, transport" "Rss KB" "Pss KB" \
  "walk ms" "helper ms" "$requests requests"
for row in "${rows[@]}"; do
  pid=${pid_of[$row]}
  after_walk=$(walk_ms "$pid" "${transport_of[$row]}")
  after_helper=$(helper_ms "$pid" "${bundle_of[$row]}")
  read -r rss_before pss_before <<<"${before_mem[$row]}"
  read -r rss_after pss_after <<<"$(memory_of "$pid")"
  seconds=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["seconds"])' \
    "$state/load.$pid")
  printf '%-30s %7d -> %6d %7d -> %6d %8s -> %7s %8s -> %7s %16s s\n' "$row" \
    "$rss_before" "$rss_after" "$pss_before" "$pss_after" "${before_walk[$row]}" "$after_walk" \
    "${before_helper[$row]}" "$after_helper" "$seconds"
done
