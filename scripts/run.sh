#!/usr/bin/env bash
# Builds everything, starts two ubo-recorders on loopback, lists them in the client's
# Configuration (passwords in the keyring, never in the file) and starts the client, reachable by
# screen readers and UI automation over AT-SPI. Without a display it starts a virtual one (Xvfb),
# saves a screenshot of the window to screenshots/ubo-remote.png and its accessibility tree to
# screenshots/ubo-remote-atspi.txt once it is up, and keeps running until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  # Xvfb picks a free display number itself and writes it to the file descriptor.
  numberfile=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$numberfile" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$numberfile" ] && break; sleep 0.1; done
  if [ ! -s "$numberfile" ]; then echo "Xvfb did not start." >&2; exit 1; fi
  export DISPLAY=":$(head -n1 "$numberfile")"
  rm -f "$numberfile"
  echo "No display found: running on the virtual display $DISPLAY."
fi

# The recorder passwords live in the desktop keyring. Without a reachable Secret Service (no desktop,
# or a desktop without one) a private session bus with its own keyring serves this run.
has_secrets() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 1
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && return 0
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListActivatableNames \
    2>/dev/null | grep -q org.freedesktop.secrets
}
own_bus=0
if ! has_secrets; then
  own_bus=1
  demo=$(pwd)/build/demo
  mkdir -p "$demo/keyring-data" "$demo/runtime"
  chmod 700 "$demo/runtime"
  export XDG_DATA_HOME="$demo/keyring-data" XDG_RUNTIME_DIR="$demo/runtime"
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
  pids+=($(echo "$bus" | sed -n 2p))
  printf 'ubo-remote-demo' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  echo "No desktop keyring found: using a private one for this run."
fi

# Screen readers and UI automation read the window through AT-SPI, on the accessibility bus that
# at-spi-bus-launcher (name org.a11y.Bus on the session bus) hands out. A desktop session runs one;
# a session bus of our own gets one here, with accessibility on, as on a desktop whose screen
# reader is on. It is given the display only when that display is ours: it may publish its
# address on the display's root window, and a desktop's own must stay there.
a11y_launcher=/usr/libexec/at-spi-bus-launcher
has_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q 'boolean true'
}
if ! has_name org.a11y.Bus; then
  if [ "$own_bus" = 0 ]; then
    # Someone else's session bus: let it start its own launcher, as a desktop does.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 || true
  fi
  if ! has_name org.a11y.Bus; then
    if [ "$headless" = 1 ]; then
      "$a11y_launcher" --launch-immediately --a11y=1 >build/demo-a11y-bus.log 2>&1 &
    else
      env -u DISPLAY "$a11y_launcher" --launch-immediately --a11y=1 >build/demo-a11y-bus.log 2>&1 &
    fi
    pids+=($!)
    for _ in $(seq 100); do has_name org.a11y.Bus && break; sleep 0.1; done
  fi
fi
if ! has_name org.a11y.Bus; then
  echo "No accessibility bus could be started: screen readers will not reach the client." >&2
fi
# Qt 6.4 looks at the accessibility switch (org.a11y.Status) only once, when it finds the bus
# launcher, and ignores later changes: a screen reader or an inspector started after the client
# would find nothing. This makes the client join the accessibility bus whatever the switch says.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
atspi_reader="DISPLAY=$DISPLAY DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS' /usr/bin/python3 scripts/atspi-tree.py"

# Two recorders on loopback: a 16-camera one and a 4-camera one.
build/bin/ubo-recorder --port 7016 --name "Ubo Server 16" >build/demo-recorder-16.log 2>&1 &
pids+=($!)
build/bin/ubo-recorder --port 7004 --name "Ubo Server 4" --model 13 >build/demo-recorder-4.log 2>&1 &
pids+=($!)
printf '%s\n' "Ubo Server 16,127.0.0.1,7016,ADMIN,1234" "Ubo Server 4,127.0.0.1,7004,ADMIN,1234" |
  build/bin/ubo-seed-servers build/bin/Configuration
echo "Recorders: \"Ubo Server 16\" on 127.0.0.1:7016 and \"Ubo Server 4\" on 127.0.0.1:7004 (ADMIN, 1234)."

build/bin/ubo-remote &
client=$!
pids+=($client)

if [ "$headless" = 1 ]; then
  mkdir -p screenshots
  shown=0
  for _ in $(seq 200); do
    # The splash has the same title; the main window is the one of 1024 x 768.
    for w in $(xdotool search --onlyvisible --name '^Ubo Remote$' 2>/dev/null); do
      if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 1024x768'; then shown=1; fi
    done
    [ "$shown" = 1 ] && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$shown" != 1 ]; then echo "The client did not show its window." >&2; exit 1; fi
  sleep 1
  import -window root screenshots/ubo-remote.png
  echo "Screenshot of the window: screenshots/ubo-remote.png (taken again with: DISPLAY=$DISPLAY import -window root shot.png)"
  if eval "$atspi_reader --pid $client --wait 20" >screenshots/ubo-remote-atspi.txt; then
    echo "The window as screen readers read it (AT-SPI): screenshots/ubo-remote-atspi.txt"
  else
    echo "The client could not be read over AT-SPI." >&2
  fi
fi
echo "Read the window over AT-SPI with: $atspi_reader"
if [ "$headless" = 1 ]; then echo "Press Ctrl+C to stop."; fi
wait "$client"
