#!/usr/bin/env bash
# Sets up what is missing, builds from scratch and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/deps.sh"
export BUILD_DIR=${BUILD_DIR:-$root/build}
rm -rf "$BUILD_DIR"
bash "$root/scripts/build.sh" "$@"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 900
