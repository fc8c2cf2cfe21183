#!/usr/bin/env bash
# The snapshot on one application of each family (GTK 3, GTK 4, Qt 6, Firefox ESR, Chromium,
# LibreOffice), each started fresh: the helper against a pyatspi walk of the same bounds and
# children, interleaved, with D-Bus calls per record and the application's own processor time
# (bench/atspi_family_compare.py); then LibreOffice Calc's memory across requests whose paths go
# through its sheet (bench/atspi_calc_memory.py). Goals: at least 4x faster than pyatspi on
# every family (medians of 5), Calc's memory unchanged within 5%.
# Build first (cmake --preset release && cmake --build --preset release).
# Usage: atspi_family_compare.sh [build-dir, default build/release] [runs, default 5] [family ...]
#   (families: gtk3 gtk4 qt firefox chromium libreoffice; naming any leaves Calc out)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
runs=${2:-5}
shift $(($# > 2 ? 2 : $#))
state=$(mktemp -d)
cleanup() {
  bash scripts/desktop/stop.sh "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT
bash scripts/desktop/start.sh "$state" >/dev/null
source "$state/env"
mkdir "$state/work"
/usr/bin/python3 bench/atspi_family_compare.py "$build" "$state/work" "$runs" "$@"
if [ $# -eq 0 ]; then
  /usr/bin/python3 bench/atspi_calc_memory.py "$build" "$state/work"
fi
