#!/usr/bin/env bash
# CI step: the Windows build, its tests and the byte-identity check under Wine
# (scripts/windows.sh). Installs MinGW-w64 and Wine from Debian's archive when
# they are missing; when they cannot be installed, the step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

# The packages the script itself would install; a failed install fails the step.
source .ci/packages.sh
ci_install_packages windows windows.sh
ci_require_programs windows x86_64-w64-mingw32-g++-posix wine wineserver python3

BUILD_DIR="$root/build-ci-mingw" bash scripts/windows.sh
