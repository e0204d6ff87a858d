#!/usr/bin/env bash
# CI step: the Windows window, dictconv.exe, driven by keyboard under Wine
# and Xvfb, and the Windows installer installed, used and uninstalled
# silently (scripts/windows-window.sh). Shares the cross build and its Wine
# prefix with the windows step. Installs its Debian packages when they are
# missing; when they cannot be installed, the step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine googletest wamerican cmake ninja-build g++
          libgtest-dev xvfb xdotool xclip imagemagick nsis)
if ! bash scripts/deps.sh "${packages[@]}"; then
  echo "windows-window: could not install ${packages[*]}" >&2
  exit 1
fi
for program in x86_64-w64-mingw32-g++-posix wine wineserver Xvfb xdotool xclip import makensis; do
  if ! command -v "$program" >/dev/null; then
    echo "windows-window: $program is not available although its package is installed" >&2
    exit 1
  fi
done

# The whole step is bounded: it must never hold CI up.
BUILD_DIR="$root/build-ci-mingw" timeout 600 bash scripts/windows-window.sh
