#!/usr/bin/env bash
# CI step: the real program under Xvfb (tests/window/x11/WindowUnderX.sh through
# CTest): installs Xvfb, Openbox, xprop, xdotool, ImageMagick, D-Bus, AT-SPI
# and python3-dbus when they are missing, and runs the test in the build the
# main tests used (BUILD_DIR, default build-ci), building the window there if
# need be.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
build=${BUILD_DIR:-$root/build-ci}

packages=(xvfb openbox x11-utils xdotool imagemagick dbus-daemon at-spi2-core python3-dbus)
bash scripts/deps.sh "${packages[@]}"

if [ ! -x "$build/window/dictconv" ]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DDICTCONV_WINDOW=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target dictconv makedawg
cd "$build"
ctest -R '^WindowUnderX$' --output-on-failure --no-tests=error | tee window-x11.log
if grep -q "Skipped" window-x11.log; then
  echo "window-x11: the test was skipped although its tools are installed"
  exit 1
fi
