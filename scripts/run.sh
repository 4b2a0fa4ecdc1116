#!/usr/bin/env bash
# Builds everything and starts the client. Without a display it starts a virtual one (Xvfb),
# saves a screenshot of the window to screenshots/ubo-remote.png once it is up, and keeps
# running until Ctrl+C.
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

build/bin/ubo-remote &
client=$!
pids+=($client)

if [ "$headless" = 1 ]; then
  mkdir -p screenshots
  shown=0
  for _ in $(seq 200); do
    if xdotool search --onlyvisible --name '^Ubo Remote$' >/dev/null 2>&1; then shown=1; break; fi
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$shown" != 1 ]; then echo "The client did not show its window." >&2; exit 1; fi
  sleep 1
  import -window root screenshots/ubo-remote.png
  echo "Screenshot of the window: screenshots/ubo-remote.png (taken again with: DISPLAY=$DISPLAY import -window root shot.png)"
  echo "Press Ctrl+C to stop."
fi
wait "$client"
