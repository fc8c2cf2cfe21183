#!/usr/bin/env bash
# Runs every fuzz target for a long while and reports the executions in all.
# Usage: bench/fuzz.sh [seconds per target] [workers per target]   (default: 600 s, 4 workers)
# New inputs go to build/fuzz/corpus/<target>, findings to build/fuzz/findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-4}
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
total=0
for target in request walker window_list; do
  corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  rm -f "$findings"/fuzz-*.log
  status=0
  (cd "$findings" && "$OLDPWD/build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
    -jobs="$workers" -workers="$workers" -print_final_stats=1 \
    "$OLDPWD/$corpus" "$OLDPWD/fuzz/corpus/$target" >/dev/null 2>&1) || status=$?
  runs=$(cat "$findings"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
    awk '{s += $1} END {print s + 0}')
  total=$((total + runs))
  echo "$target: $runs executions in ${seconds} s on $workers workers, status $status"
  if ls "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-* >/dev/null 2>&1; then
    echo "$target: findings in $findings"
    exit 1
  fi
done
echo "all targets: $total executions, no finding"
