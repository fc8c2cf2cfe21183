#!/usr/bin/env bash
# A private, user-mode PulseAudio for tests: a null sink whose monitor is the default source,
# so that a recording played into the sink is what the default microphone hears.
# Nothing of the machine's own audio set-up is read or changed.
# Usage: audio.sh start <state-dir>   writes <state-dir>/audio.env (PULSE_SERVER=...) and
#                                     <state-dir>/audio.pid once the server answers
#        audio.sh stop <state-dir>    stops that server by its pid
set -euo pipefail
command=${1:?usage: audio.sh start|stop <state-dir>}
state=$(cd "${2:?usage: audio.sh start|stop <state-dir>}" && pwd)
audio="$state/pulse"

case "$command" in
start)
  mkdir -p "$audio/runtime" "$audio/state" "$audio/home"
  chmod 0700 "$audio" "$audio/runtime" "$audio/state" "$audio/home"
  socket="$audio/runtime/native"
  cat >"$audio/server.pa" <<PA
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
load-module module-null-sink sink_name=microphone sink_properties=device.description=Microphone
set-default-sink microphone
set-default-source microphone.monitor
PA
  # An empty daemon.conf keeps the machine's own settings out; -n skips the default script.
  : >"$audio/daemon.conf"
  env -i PATH="$PATH" HOME="$audio/home" XDG_RUNTIME_DIR="$audio/runtime" \
    PULSE_RUNTIME_PATH="$audio/runtime" PULSE_STATE_PATH="$audio/state" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disallow-module-loading \
    --use-pid-file=no --log-target=file:"$audio/server.log" --log-level=notice \
    -F "$audio/server.pa" \
    </dev/null >/dev/null 2>&1 &
  pid=$!
  echo "$pid" >"$state/audio.pid"
  echo "export PULSE_SERVER=unix:$socket" >"$state/audio.env"
  # Ready once it answers on its socket; gone early means it refused to start.
  for _ in $(seq 1 500); do
    kill -0 "$pid" 2>/dev/null || { cat "$audio/server.log" >&2; exit 1; }
    PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1 && exit 0
    sleep 0.02
  done
  echo "audio.sh: PulseAudio did not answer" >&2
  kill "$pid"
  exit 1
  ;;
stop)
  [ -f "$state/audio.pid" ] || exit 0
  pid=$(cat "$state/audio.pid")
  kill "$pid" 2>/dev/null || true
  # Waits for it to go, so that its socket and files are gone with it.
  while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  rm -f "$state/audio.pid"
  ;;
*)
  echo "usage: audio.sh start|stop <state-dir>" >&2
  exit 2
  ;;
esac
