#!/usr/bin/env bash
# Runs dictation_bench on a throwaway desktop with a private PulseAudio, then stops both.
# Usage: bench/dictation_bench.sh <build-dir> [runs]
set -euo pipefail
build=$(cd "${1:?usage: dictation_bench.sh <build-dir> [runs]}" && pwd)
runs=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
state=$(mktemp -d)
trap 'bash "$here/scripts/desktop/audio.sh" stop "$state"; bash "$here/scripts/desktop/stop.sh" "$state"; rm -rf "$state"' EXIT
bash "$here/scripts/desktop/start.sh" "$state"
bash "$here/scripts/desktop/audio.sh" start "$state"
source "$state/env"
source "$state/audio.env"
"$build/bench/dictation_bench" "$runs"
