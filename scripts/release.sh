#!/usr/bin/env bash
# Builds the release artefacts into DIST_DIR (default: build-release/dist):
#   <package>_<version>_<arch>.deb              the Linux build, split as Debian splits
#                                               a program (see README, Release artefacts)
#   dictconv-<version>-windows-x86_64.zip       the Windows programs: the window
#                                               (dictconv.exe) and the command-line tools
#   dictconv-<version>-windows-x86_64-setup.exe the same three as a Windows installer
# Programs not yet in the tree are left out; an artefact with nothing in it is
# not made. Exits 1 when nothing at all could be packaged.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${RELEASE_DIR:-$root/build-release}
dist=${DIST_DIR:-$work/dist}
jobs=$(nproc)

# The Linux build's own packages, then what packaging and the cross build add.
bash "$root/scripts/deps.sh"
bash "$root/scripts/deps.sh" dpkg-dev g++-mingw-w64-x86-64-posix
bash "$root/scripts/deps.sh" mingw-w64-tools nsis

rm -rf "$dist"
mkdir -p "$dist"
made=0

# Builds into $1 with the remaining arguments; true when an install puts any
# file in place.
build_and_stage() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  rm -rf "$dir/stage"
  mkdir -p "$dir/stage"
  cmake --install "$dir" --prefix "$dir/stage" >/dev/null
  [ -n "$(find "$dir/stage" -type f -print -quit)" ]
}

echo "== Debian packages of the Linux build"
# Debian's build flags, hardening included (stack protector, fortify, relro,
# bind now), as lintian expects of a package's programs; the build folder
# mapped out of the binaries and every time stamp the last commit's, so that
# the same tree gives the same bytes (.ci/steps/package.sh checks it).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
    date -d "$(sed -n 's/^ -- .*>  //p' "$root/packaging/debian/changelog.in" | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH
deb_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
deb_flags=(-DCMAKE_CXX_FLAGS="$(deb_flag CXXFLAGS) $(deb_flag CPPFLAGS) -ffile-prefix-map=$work/linux=build"
  -DCMAKE_EXE_LINKER_FLAGS="$(deb_flag LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(deb_flag LDFLAGS)"
  -DCMAKE_MODULE_LINKER_FLAGS="$(deb_flag LDFLAGS)" -DPython3_EXECUTABLE=/usr/bin/python3
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON)
if build_and_stage "$work/linux" "${deb_flags[@]}"; then
  (cd "$work/linux" && cpack -G DEB -B "$dist" >/dev/null)
  rm -rf "$dist/_CPack_Packages"
  for deb in "$dist"/*.deb; do
    echo "$deb:"
    dpkg-deb --contents "$deb" | awk '{print "  " $NF}' | grep -v '/$'
  done
  [ -e "$work/linux/stage/bin/dictconv" ] || echo "note: no dictconv in this build: no package of the window"
  made=1
else
  echo "skipped: the Linux build installs nothing yet (no dictconv, makedawg or dawg in the tree)"
fi

echo "== Zip and installer of the Windows programs"
if build_and_stage "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDICTCONV_WINDOW=ON; then
  (cd "$work/windows" && cpack -G ZIP -B "$dist" >/dev/null)
  rm -rf "$dist/_CPack_Packages"
  for zip in "$dist"/*.zip; do
    echo "$zip:"
    cmake -E tar tf "$zip" | sed 's/^/  /' | grep -v '/$'
  done
  if [ -e "$work/windows/stage/dictconv.exe" ]; then
    setup=$(bash "$root/scripts/windows-installer.sh" "$work/windows" "$dist")
    echo "$setup: dictconv.exe, makedawg.exe, dawg.exe, Uninstall.exe"
    rm -rf "$work/windows/installer-stage"
  else
    echo "note: no dictconv.exe in this tree yet: no installer"
  fi
  made=1
else
  echo "skipped: the Windows build installs nothing yet (no makedawg or dawg in the tree)"
fi

if [ "$made" -eq 0 ]; then
  echo "nothing to release" >&2
  exit 1
fi
