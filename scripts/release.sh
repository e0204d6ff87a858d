#!/usr/bin/env bash
# Builds the release artefacts into DIST_DIR (default: build-release/dist):
#   dictconv_<version>.dsc, dictconv_<version>.tar.xz
#                                               the Debian source package
#   <package>_<version>_<arch>.deb              the five Debian packages and their
#                                               -dbgsym packages (see README,
#                                               Release artefacts), with the build's
#                                               .buildinfo and .changes
#   dictconv-<version>-windows-x86_64.zip       the Windows programs: the window
#                                               (dictconv.exe) and the command-line tools
#   dictconv-<version>-windows-x86_64-setup.exe the same three as a Windows installer
# The Debian packages come from dpkg-buildpackage on a clean copy of the tree
# (scripts/debian-build.sh), without the test suite unless DEB_BUILD_OPTIONS
# says otherwise; the Windows ones from a MinGW-w64 cross build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Every path below is the tree's, wherever the script is started from.
cd "$root"
work=${RELEASE_DIR:-$root/build-release}
dist=${DIST_DIR:-$work/dist}
jobs=$(nproc)

bash scripts/deps.sh
bash scripts/deps.sh g++-mingw-w64-x86-64-posix mingw-w64-tools nsis

rm -rf "$dist"
mkdir -p "$dist"

echo "== Debian packages"
changes=$(DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck parallel=$jobs} bash scripts/debian-build.sh "$work/debian")
# The .changes and every file it lists.
cp "$changes" "$dist/"
awk '/^Files:/ { files = 1; next } /^[^ ]/ { files = 0 } files && NF == 5 { print $5 }' "$changes" |
  while read -r file; do cp "$(dirname "$changes")/$file" "$dist/"; done
for deb in "$dist"/*.deb; do
  case $deb in *-dbgsym_*) echo "$deb: debug symbols"; continue ;; esac
  echo "$deb:"
  dpkg-deb --contents "$deb" | awk '{print "  " $NF}' | grep -v '/$'
done
rm -rf "$work/debian/dictconv-"*/

echo "== Zip and installer of the Windows programs"
windows=$work/windows
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDICTCONV_WINDOW=ON >/dev/null
cmake --build "$windows" --parallel "$jobs"
(cd "$windows" && cpack -G ZIP -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"
for zip in "$dist"/*.zip; do
  echo "$zip:"
  cmake -E tar tf "$zip" | sed 's/^/  /' | grep -v '/$'
done
setup=$(bash scripts/windows-installer.sh "$windows" "$dist")
echo "$setup: dictconv.exe, makedawg.exe, dawg.exe, Uninstall.exe"
rm -rf "$windows/installer-stage"
