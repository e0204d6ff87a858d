#!/usr/bin/env bash
# CI step: the Debian packages of the Linux build, held against Debian's own
# checks and installed on this machine:
#   - each package through lintian with no error and no warning;
#   - the command-line tools' package without Qt: what it pulls into a system
#     that has nothing installed, counted by apt;
#   - a plain "cmake --install" without the files only the packages carry;
#   - the desktop entry through desktop-file-validate, the AppStream entry
#     through appstreamcli, each manual page rendered by man without a warning;
#   - all of them installed with apt, the installed programs, a program built
#     against the installed library (pkg-config) and the Python module run,
#     then purged: no package left, no file left;
#   - built a second time in another folder from scratch: the same bytes.
# Builds as scripts/release.sh does, in build-ci-package (kept between runs,
# so that a rebuild only redoes what changed) and build-ci-package-again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
build=${PACKAGE_BUILD_DIR:-$root/build-ci-package}
again=${build}-again
jobs=${JOBS:-$(nproc)}
lock=(-o DPkg::Lock::Timeout=600)

bash scripts/deps.sh
bash scripts/deps.sh dpkg-dev lintian desktop-file-utils man-db appstream pkgconf

# The time stamp of every file in the packages: the last commit's, or
# without a repository the changelog's date.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
    date -d "$(sed -n 's/^ -- .*>  //p' packaging/debian/changelog.in | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH

# Builds the packages in $1 into $1/dist with Debian's build flags, all
# hardening on, as scripts/release.sh builds, the Python module for Debian's
# python3; the build folder's name is mapped out of the binaries and the
# programs are linked as installed (no run path into the build), so that
# another folder gives the same bytes.
build_packages() {
  local dir=$1
  deb_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(deb_flag CXXFLAGS) $(deb_flag CPPFLAGS) -ffile-prefix-map=$dir=build" \
    -DCMAKE_EXE_LINKER_FLAGS="$(deb_flag LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(deb_flag LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(deb_flag LDFLAGS)" -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  rm -rf "$dir/dist"
  (cd "$dir" && cpack -G DEB -B "$dir/dist" >/dev/null)
  rm -rf "$dir/dist/_CPack_Packages"
}

status=0
fail() {
  echo "package: $*" >&2
  status=1
}

build_packages "$build"
mapfile -t debs < <(find "$build/dist" -maxdepth 1 -name '*.deb' | sort)
[ ${#debs[@]} -gt 0 ] || { echo "package: no .deb made" >&2; exit 1; }
names=()
for deb in "${debs[@]}"; do
  names+=("$(dpkg-deb -f "$deb" Package)")
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done
# Every package, also those of parts built only when their Debian packages
# are there (the window: Qt; the Python module: pybind11).
for wanted in libdictconv1 libdictconv-dev dictconv-tools dictconv python3-dictconv; do
  printf '%s\n' "${names[@]}" | grep -qx "$wanted" || fail "no package $wanted was made"
done

echo "-- lintian"
for deb in "${debs[@]}"; do
  lintian --fail-on error,warning --display-info "$deb" || fail "lintian: $(basename "$deb")"
  # The overrides it applied, each with its reason, for the log.
  lintian --show-overrides --tags initial-upload-closes-no-bugs "$deb" || true
done

echo "-- what each package pulls into an empty system"
# Each package with those of the others it depends on, counted apart.
empty=$build/dist/empty-status
: >"$empty"
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  local_debs=()
  local_names=()
  for other in "${debs[@]}"; do
    other_name=$(dpkg-deb -f "$other" Package)
    if [ "$other" != "$deb" ] && dpkg-deb -f "$deb" Depends | grep -qE "(^|, )$other_name( |,|$)"; then
      local_debs+=("$other")
      local_names+=("$other_name")
    fi
  done
  if ! pulled=$(apt-get install --simulate -o Dir::State::status="$empty" -o APT::Install-Recommends=false \
      "$deb" "${local_debs[@]}" 2>&1); then
    printf '%s\n' "$pulled" >&2
    fail "apt cannot resolve $(basename "$deb")"
    continue
  fi
  pulled=$(awk '/^Inst / { print $2 }' <<<"$pulled" | grep -vxF -e "$name" "${local_names[@]/#/-e}" || true)
  echo "$name: $(grep -c . <<<"$pulled") packages from the archive${local_names[*]:+, and ${local_names[*]}}"
  if [ "$name" = dictconv-tools ] && grep -q '^libqt' <<<"$pulled"; then
    fail "dictconv-tools pulls in Qt: $(grep '^libqt' <<<"$pulled" | tr '\n' ' ')"
  fi
done

echo "-- a plain cmake --install"
# What only a Debian package carries stays out of an install into a prefix.
plain=$build/dist/plain
rm -rf "$plain"
cmake --install "$build" --prefix "$plain" >/dev/null
debian_only=$(cd "$plain" && find . -path '*/lintian/*' -o -name changelog.Debian.gz -o -path './share/doc/*/copyright')
if [ -n "$debian_only" ]; then
  fail "cmake --install puts the Debian package's own files in place: $debian_only"
else
  echo "no Debian-only file among its $(find "$plain" -type f | wc -l) files"
fi
rm -rf "$plain"

contents=$build/dist/contents
rm -rf "$contents"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$contents"
done

echo "-- desktop-file-validate, appstreamcli validate"
for entry in "$contents"/usr/share/applications/*.desktop; do
  [ -e "$entry" ] || continue
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
done
for entry in "$contents"/usr/share/metainfo/*.xml; do
  [ -e "$entry" ] || continue
  appstreamcli validate --no-net --pedantic "$entry" || fail "appstreamcli validate $(basename "$entry")"
done

echo "-- man"
for program in makedawg dawg dictconv; do
  [ -e "$contents/usr/bin/$program" ] || continue
  page=$contents/usr/share/man/man1/$program.1.gz
  if [ ! -e "$page" ]; then
    fail "no manual page for $program"
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ] || ! MANWIDTH=80 man -l "$page" | grep -q "^NAME"; then
    fail "man -l $program.1.gz: ${warnings:-no NAME section}"
  else
    echo "$program(1) renders"
  fi
done

echo "-- install, use, purge"
# What a previous run may have left is purged first, so that the packages
# just built are the ones installed.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
leftover=()
for name in "${names[@]}"; do installed "$name" && leftover+=("$name"); done
[ ${#leftover[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get purge "${lock[@]}" -y -qq "${leftover[@]}" >/dev/null
# The files of the packages, and their folders that are not there yet: all of
# them must be gone after the purge.
files=$build/dist/files
: >"$files"
for deb in "${debs[@]}"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | sed '/^$/d' | while read -r path; do
    [ -e "$path" ] || printf '%s\n' "$path"
  done >>"$files"
done
if DEBIAN_FRONTEND=noninteractive apt-get install "${lock[@]}" -y -qq --no-install-recommends "${debs[@]}" >/dev/null; then
  for name in "${names[@]}"; do installed "$name" || fail "$name is not installed"; done
  words=$build/dist/words.txt
  printf 'cat\ncats\ndog\n' >"$words"
  if [ -x /usr/bin/makedawg ]; then
    /usr/bin/makedawg --version || fail "makedawg --version"
    /usr/bin/makedawg -q "$words" "$build/dist/words.DAW" || fail "the installed makedawg"
    [ "$(/usr/bin/dawg has "$build/dist/words.DAW" cats dog)" = "$(printf 'cats\tyes\ndog\tyes')" ] ||
      fail "the installed dawg"
  fi
  if installed libdictconv-dev; then
    cat >"$build/dist/consumer.cpp" <<'EOF'
#include <dictconv/DictConv.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const dictconv::TDictionary dictionary = dictconv::TDictionary::Open(argv[1]);
    std::cout << "libdictconv " << dictconv::LibraryVersion() << ": " << dictconv::Words(dictionary).size()
              << " words\n";
    return dictconv::Has(dictionary, "Cats") && !dictconv::Has(dictionary, "cow") ? 0 : 1;
}
EOF
    # shellcheck disable=SC2046  # pkg-config's flags are words
    g++ -std=c++20 -o "$build/dist/consumer" "$build/dist/consumer.cpp" $(pkg-config --cflags --libs dictconv) &&
      "$build/dist/consumer" "$build/dist/words.DAW" || fail "a program built against the installed library"
  fi
  if installed python3-dictconv; then
    # -I: the installed module alone, whatever PYTHONPATH says.
    (cd / && /usr/bin/python3 -I -c '
import sys, dictconv
d = dictconv.Dictionary.open(sys.argv[1])
assert dictconv.__file__.startswith("/usr/lib/python3/dist-packages/"), dictconv.__file__
assert d.words() == ["cat", "cats", "dog"] and d.root.follow("dog").ends_word, d.words()
assert bytes(d) == dictconv.build(["dog", "cats", "cat"])
print("dictconv", dictconv.__version__, "from", dictconv.__file__, "opens", d)' "$build/dist/words.DAW") ||
      fail "the installed Python module"
  fi
  DEBIAN_FRONTEND=noninteractive apt-get purge "${lock[@]}" -y -qq "${names[@]}" >/dev/null || fail "apt-get purge"
else
  fail "apt-get install of the packages"
fi
for name in "${names[@]}"; do
  if dpkg -L "$name" >/dev/null 2>&1; then fail "$name is still known to dpkg after the purge"; fi
done
while read -r path; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done <"$files"
[ "$status" -ne 0 ] || echo "installed, used and purged: ${names[*]}"

echo "-- the same bytes from a second build"
rm -rf "$again"
build_packages "$again"
for deb in "${debs[@]}"; do
  if cmp -s "$deb" "$again/dist/$(basename "$deb")"; then
    echo "$(basename "$deb"): the same bytes"
  else
    fail "$(basename "$deb") differs from the second build's"
  fi
done
[ "$(find "$again/dist" -maxdepth 1 -name '*.deb' | wc -l)" -eq ${#debs[@]} ] || fail "the second build made other packages"
rm -rf "$again"
exit "$status"
