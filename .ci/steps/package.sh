#!/usr/bin/env bash
# CI step: the Debian package of the Linux build, held against Debian's own
# checks: lintian with no error and no warning, the desktop entry through
# desktop-file-validate, and each manual page rendered by man without a
# warning. Builds the package as scripts/release.sh does, in build-ci-package
# (kept between runs, so that a rebuild only redoes what changed).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
build=${PACKAGE_BUILD_DIR:-$root/build-ci-package}

bash scripts/deps.sh
bash scripts/deps.sh dpkg-dev lintian desktop-file-utils man-db

# Debian's build flags with all hardening, as scripts/release.sh builds.
deb_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(deb_flag CXXFLAGS) $(deb_flag CPPFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(deb_flag LDFLAGS)" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
rm -rf "$build/dist"
(cd "$build" && cpack -G DEB -B "$build/dist" >/dev/null)
deb=$(find "$build/dist" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "package: no .deb made" >&2; exit 1; }
echo "$deb"

status=0
echo "-- lintian"
lintian --fail-on error,warning --display-info "$deb" || status=1
# The overrides it applied, each with its reason, for the log.
lintian --show-overrides --tags initial-upload-closes-no-bugs "$deb" || true

contents=$build/dist/contents
rm -rf "$contents"
dpkg-deb -x "$deb" "$contents"

echo "-- desktop-file-validate"
for entry in "$contents"/usr/share/applications/*.desktop; do
  [ -e "$entry" ] || continue
  desktop-file-validate "$entry" || status=1
done

echo "-- man"
for program in makedawg dawg dictconv; do
  [ -e "$contents/usr/bin/$program" ] || continue
  page=$contents/usr/share/man/man1/$program.1.gz
  if [ ! -e "$page" ]; then
    echo "no manual page for $program" >&2
    status=1
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ] || ! MANWIDTH=80 man -l "$page" | grep -q "^NAME"; then
    echo "man -l $program.1.gz: ${warnings:-no NAME section}" >&2
    status=1
  else
    echo "$program(1) renders"
  fi
done
exit "$status"
