#!/usr/bin/env bash
# Makes the Windows installer from a cross build with Debian's makensis:
# installs the build (cmake --install) into a stage folder, then packs the
# three programs and the licence with packaging/windows/dictconv.nsi. Prints the installer's path.
#   scripts/windows-installer.sh BUILD_DIR [OUTPUT_DIR]
# The build must hold dictconv.exe, makedawg.exe and dawg.exe (built).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?usage: windows-installer.sh BUILD_DIR [OUTPUT_DIR]}" && pwd)
out=${2:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
stage=$build/installer-stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
for program in dictconv.exe makedawg.exe dawg.exe LICENSE.txt; do
  [ -f "$stage/$program" ] || { echo "no $program in the install of $build" >&2; exit 1; }
done
setup=$out/dictconv-$version-windows-x86_64-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
  -DICON="$root/packaging/icons/dictconv.ico" "$root/packaging/windows/dictconv.nsi" >&2
echo "$setup"
