#!/usr/bin/env bash
# CI step: the Windows window, dictconv.exe, driven by keyboard under Wine
# and Xvfb (scripts/windows-window.sh), the zip (scripts/windows-zip.sh),
# and the installer installed by keyboard and silently, used
# (scripts/windows-install.sh) and uninstalled (scripts/windows-uninstall.sh).
# Shares the cross build and its Wine prefix with the windows step. Installs its Debian packages when they are
# missing; when they cannot be installed, the step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

# The packages the script itself would install; a failed install fails the step.
source .ci/packages.sh
ci_install_packages windows-window windows-window.sh
ci_require_programs windows-window x86_64-w64-mingw32-g++-posix wine wineserver Xvfb xdotool xclip import convert \
  compare makensis python3

# A program it needs that is not there is named at once, before anything is
# built: here xclip, hidden from the script with every other program left.
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
for program in /usr/local/sbin/* /usr/local/bin/* /usr/sbin/* /usr/bin/* /sbin/* /bin/*; do
  name=${program##*/}
  [ "$name" = xclip ] || [ -e "$tools/$name" ] || ln -s "$program" "$tools/$name"
done
if output=$(PATH=$tools BUILD_DIR="$root/build-ci-mingw" timeout 60 bash scripts/windows-window.sh 2>&1); then
  echo "windows-window: FAILED: the script ran without xclip" >&2
  exit 1
fi
if [[ "$output" != *"xclip is missing"* ]] || [[ "$output" == *Cross-building* ]]; then
  echo "windows-window: FAILED: without xclip the script said: $output" >&2
  exit 1
fi
# Its refusal is what this check expects, not a failure of the step: the log
# says so without the word the script fails with.
echo "without xclip the script stops before building, saying: ${output//FAILED: /}"

# Each script is bounded: the step must never hold CI up.
for part in window zip install uninstall; do
  BUILD_DIR="$root/build-ci-mingw" timeout 600 bash "scripts/windows-$part.sh"
done
