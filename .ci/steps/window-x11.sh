#!/usr/bin/env bash
# CI step: the real program under Xvfb (tests/x11/WindowUnderX.sh through
# CTest): installs Xvfb, xdotool, ImageMagick, D-Bus, AT-SPI and python3-dbus
# when they are missing, and runs the test in the build the main tests used
# (BUILD_DIR, default build-ci), building the window there if need be.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
build=${BUILD_DIR:-$root/build-ci}

packages=(xvfb xdotool imagemagick dbus-daemon at-spi2-core python3-dbus)
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -x "$build/window/dictconv" ]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DDICTCONV_WINDOW=ON >/dev/null
fi
# Configure again: the test is only defined once the window is built.
cmake "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target dictconv ConvertDriver
cd "$build"
ctest -R '^WindowUnderX$' --output-on-failure --no-tests=error | tee window-x11.log
if grep -q "Skipped" window-x11.log; then
  echo "window-x11: the test was skipped although its tools are installed"
  exit 1
fi
