#!/usr/bin/env bash
# Starts a throwaway desktop for end-to-end tests and the demo: an X server on a free display
# with a window manager, a private session bus with the accessibility bus (accessibility on),
# and a private system bus with a mocked logind that holds one active local session on seat0.
# Writes <state-dir>/env (export lines for the desktop's applications) and <state-dir>/pids
# (what stop.sh ends). Every step waits for its readiness condition, never for a fixed time.
# Usage: start.sh <state-dir>
set -euo pipefail
state=${1:?usage: start.sh <state-dir>}
mkdir -p "$state"
state=$(cd "$state" && pwd)
: >"$state/pids"
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # the system's, which has the gi and dbusmock modules

fail() {
  echo "start.sh: $1 (logs in $state)" >&2
  bash "$here/stop.sh" "$state" || true
  exit 1
}

# Waits up to 30 s for a command to succeed.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + 30))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "$what did not come up"
    sleep 0.05
  done
}

remember() { echo "$1" >>"$state/pids"; }

# Runtime directory of the desktop's applications, private as the real one is.
mkdir -p -m 0700 "$state/runtime"
export XDG_RUNTIME_DIR=$state/runtime
export GSETTINGS_BACKEND=memory
export GDK_BACKEND=x11
export NO_AT_BRIDGE=0
export GTK_A11Y=atspi
export GSK_RENDERER=cairo
export LIBGL_ALWAYS_SOFTWARE=1
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS SESSION_MANAGER

# X server: a free display chosen by the server itself.
rm -f "$state/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp +extension Composite \
  3>"$state/display" >"$state/xvfb.log" 2>&1 &
remember $!
wait_for "Xvfb" test -s "$state/display"
export DISPLAY=:$(head -n1 "$state/display")
wait_for "the X display" xprop -root -display "$DISPLAY" _NET_ROOT_CHECK_NONE

# Session bus.
dbus-daemon --session --nofork --print-address=3 3>"$state/session-bus" \
  >"$state/session-bus.log" 2>&1 &
remember $!
wait_for "the session bus" test -s "$state/session-bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$state/session-bus")

# System bus for the mocked logind (the session configuration: anyone may own any name).
dbus-daemon --session --nofork --print-address=3 3>"$state/system-bus" \
  >"$state/system-bus.log" 2>&1 &
remember $!
wait_for "the system bus" test -s "$state/system-bus"
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$state/system-bus")

# Window manager: ready once it announces itself on the root window.
openbox --sm-disable >"$state/openbox.log" 2>&1 &
remember $!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for "openbox" wm_ready

# Accessibility bus, with accessibility switched on for every toolkit.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$state/at-spi.log" 2>&1 &
remember $!
a11y_ready() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}
wait_for "the accessibility bus" a11y_ready
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
  variant:boolean:true >/dev/null
a11y_enabled() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:IsEnabled |
    grep -q 'boolean true'
}
wait_for "accessibility" a11y_enabled

# logind, mocked: one session "c1" of this user, active, local, on seat0. GetSessionByPID
# answers it for every process and the user's display session is it too.
"$python" -m dbusmock --template logind --system >"$state/logind.log" 2>&1 &
remember $!
logind_ready() {
  dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 \
    org.freedesktop.login1.Manager.CanPowerOff
}
wait_for "logind" logind_ready
mock() {
  dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 \
    org.freedesktop.DBus.Mock."$@" >/dev/null
}
uid=$(id -u)
mock AddSession string:c1 string:seat0 uint32:"$uid" string:"$(id -un)" boolean:true
mock AddMethod string:org.freedesktop.login1.Manager string:GetSessionByPID string:u string:o \
  string:'ret = "/org/freedesktop/login1/session/c1"'
gdbus call --system --dest org.freedesktop.login1 --object-path "/org/freedesktop/login1/user/$uid" \
  --method org.freedesktop.DBus.Properties.Set org.freedesktop.login1.User Display \
  "<('c1', objectpath '/org/freedesktop/login1/session/c1')>" >/dev/null

{
  for name in DISPLAY DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS XDG_RUNTIME_DIR \
    GSETTINGS_BACKEND GDK_BACKEND NO_AT_BRIDGE GTK_A11Y GSK_RENDERER LIBGL_ALWAYS_SOFTWARE; do
    printf "export %s='%s'\n" "$name" "${!name}" # no value holds a quote
  done
} >"$state/env.tmp"
mv "$state/env.tmp" "$state/env"
