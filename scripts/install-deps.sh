#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the demo need.
# Non-interactive and idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config clang-format
  # ubo-remote and kiln
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libjpeg62-turbo-dev
  fonts-liberation
  # recorder passwords in the desktop's Secret Service, and a private keyring for the tests
  qtkeychain-qt6-dev gnome-keyring dbus-daemon dbus-bin
  # qvdvrsdk and ubo-recorder (Debian's libavcodec links libx264, the recorder's H.264 encoder)
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  # qvdvrsdk's checksums of backup files (libcrypto)
  libssl-dev
  # kiln's burn back end and the disc checks
  libisoburn-dev libisofs-dev libburn-dev xorriso
  # tests and benchmarks (ffmpeg is the live benchmarks' yardstick; perf profiles them)
  libgtest-dev libgmock-dev googletest libbenchmark-dev ffmpeg linux-perf
  xvfb xauth x11-utils xdotool imagemagick
  # the accessibility bus (AT-SPI) and a reader of it, for the demo and the end-to-end tests
  at-spi2-core python3-pyatspi
  # sound: libpulse for the client, and a private PulseAudio server with its tools for the tests
  libpulse-dev pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
