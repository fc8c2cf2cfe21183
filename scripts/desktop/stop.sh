#!/usr/bin/env bash
# Ends everything start.sh started for a throwaway desktop, by the pids it wrote, and what
# those started in turn (the accessibility bus and registry), then waits until they are gone.
# Usage: stop.sh <state-dir>
set -uo pipefail
state=${1:?usage: stop.sh <state-dir>}
[ -f "$state/pids" ] || exit 0
pids=()
while read -r pid; do
  [ -n "$pid" ] || continue
  # Children first: activated services and the accessibility bus belong to these processes.
  for child in $(pgrep -P "$pid" 2>/dev/null); do
    pids+=($(pgrep -P "$child" 2>/dev/null) "$child")
  done
  pids+=("$pid")
done <"$state/pids"
[ ${#pids[@]} -gt 0 ] || exit 0
kill "${pids[@]}" 2>/dev/null
deadline=$((SECONDS + 10))
while [ $SECONDS -lt $deadline ]; do
  alive=()
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
  [ ${#alive[@]} -eq 0 ] && break
  sleep 0.05
done
for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
: >"$state/pids"
exit 0
