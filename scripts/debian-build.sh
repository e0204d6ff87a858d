#!/usr/bin/env bash
# Builds the Debian source package and the binary packages (the -dbgsym
# packages among them) from a clean copy of this tree, as Debian builds them:
#   scripts/debian-build.sh WORK_DIR [DPKG_BUILDPACKAGE_OPTION...]
# The copy is WORK_DIR/dictconv-VERSION: the files that git tracks or would
# add, as they are in the work tree (no build folder, nothing ignored), or
# outside a repository every file but the build folders. Its files and
# folders are made anew under the caller's umask, as a fresh clone would be.
# "dpkg-buildpackage -us -uc" then puts the .dsc, the source tarball, the
# .debs, the .buildinfo and the .changes beside it in WORK_DIR, and the
# script prints the .changes' path. Its log is WORK_DIR/build.log, whose end
# is shown when the build fails.
# What is missing of the packaging tools (scripts/packages/release/debian.txt)
# and of debian/control's build dependencies is installed first.
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES pass on to the build: with
# "nocheck" in either, the test suite is neither built nor run, and its
# build dependencies are not needed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: debian-build.sh WORK_DIR [DPKG_BUILDPACKAGE_OPTION...]" >&2; exit 2; }
mkdir -p "$1"
work=$(cd "$1" && pwd)
shift

bash "$root/scripts/deps.sh" --list "$root/scripts/packages/release/debian.txt"
# nocheck as an option is nocheck as a profile too: the test suite's build
# dependencies are then not checked for.
if [[ " ${DEB_BUILD_OPTIONS:-} ${DEB_BUILD_PROFILES:-} " == *" nocheck "* ]]; then
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
  export DEB_BUILD_PROFILES="${DEB_BUILD_PROFILES:+$DEB_BUILD_PROFILES }nocheck"
fi
# The unmet build dependencies, without their versions: debian/control names
# no alternatives ("a | b"), which this would not take apart.
unmet=$(cd "$root" && dpkg-checkbuilddeps 2>&1 >/dev/null | sed -n 's/.*Unmet build dependencies: //p' |
  sed 's/([^)]*)//g')
if [ -n "$unmet" ]; then
  # shellcheck disable=SC2086  # package names, one a word
  bash "$root/scripts/deps.sh" $unmet
fi

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source=$work/dictconv-$version
rm -rf "$source"
mkdir -p "$source"
# Each file's mode as a clone under the caller's umask would have it: readable
# and writable (and executable where it is in the tree) as far as the umask
# lets, the work tree's own modes left aside.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard --deduplicate |
    while IFS= read -r -d '' file; do [ ! -e "$root/$file" ] || printf '%s\0' "$file"; done |
    tar -C "$root" --null -T - --mode=go+w -cf - | tar -C "$source" --no-same-permissions --no-same-owner -xf -
else
  tar -C "$root" --exclude=./build --exclude='./build-*' --exclude='./obj-*' --exclude=./.cache --mode=go+w -cf - . |
    tar -C "$source" --no-same-permissions --no-same-owner -xf -
fi

echo "dpkg-buildpackage -us -uc${*:+ $*} in $source (DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-})" >&2
if ! (cd "$source" && dpkg-buildpackage -us -uc "$@") >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  echo "debian-build: dpkg-buildpackage failed; its log: $work/build.log" >&2
  exit 1
fi
changes=$(sed -n 's/^ dpkg-genchanges .*-O\(.*\.changes\)$/\1/p' "$work/build.log" | tail -n 1)
changes=$work/$(basename "${changes:-dictconv_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes}")
[ -f "$changes" ] || { echo "debian-build: no .changes in $work" >&2; exit 1; }
echo "$changes"
