#!/usr/bin/env bash
# CI step: the Windows build, its tests and the byte-identity check under Wine
# (scripts/windows.sh). Installs MinGW-w64 and Wine from Debian's archive when
# they are missing; when they cannot be installed, the step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

# The packages the script itself would install; a failed install fails the step.
read -r -a packages <<<"$(bash scripts/windows.sh --packages)"
if ! bash scripts/deps.sh "${packages[@]}"; then
  echo "windows: could not install ${packages[*]}" >&2
  exit 1
fi
for program in x86_64-w64-mingw32-g++-posix wine wineserver python3; do
  if ! command -v "$program" >/dev/null; then
    echo "windows: $program is not available although its package is installed" >&2
    exit 1
  fi
done

BUILD_DIR="$root/build-ci-mingw" bash scripts/windows.sh
