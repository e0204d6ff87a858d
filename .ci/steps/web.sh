#!/usr/bin/env bash
# CI step: the WebAssembly module, the npm package and the web page
# (scripts/web.sh --test): the package's tests under Node's test runner and
# the page's in headless Chromium, both against the Linux makedawg and dawg
# of this run's build when it is there. Installs Emscripten, esbuild,
# TypeScript, Chromium, ChromeDriver and Selenium from Debian's archive when
# they are missing; when they cannot be installed, the step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

source .ci/packages.sh
ci_install_packages web web.sh --test

# The programs .ci/run built and tested before the steps, else a build of the step's own.
if [ -x "$root/build-ci/cli/makedawg" ] && [ -x "$root/build-ci/cli/dawg" ]; then
  export MAKEDAWG=$root/build-ci/cli/makedawg
fi
BUILD_DIR="$root/build-ci-web" bash scripts/web.sh --test
