#!/usr/bin/env bash
# CI step: the Debian packages, built as Debian builds them and held against
# Debian's own checks, then installed on this machine:
#   - dpkg-buildpackage -us -uc (scripts/debian-build.sh) on a clean copy of
#     the tree under umask 0002, as a developer whose files are group-writable
#     builds: the source package, the five packages and their -dbgsym
#     packages, every folder in them 0755;
#   - lintian on all of them with no error and no warning (--pedantic and
#     --info tags shown);
#   - the command-line tools' package without Qt: what each package pulls into
#     a system that has nothing installed, counted by apt;
#   - the desktop entry through desktop-file-validate, the AppStream entry
#     through appstreamcli, each manual page rendered by man without a warning;
#   - all of them installed with apt: the installed programs, the consumer
#     project (find_package, dictconv_add_dictionary with the installed
#     makedawg), the example of libdictconv-dev, a program built with
#     pkg-config's flags and the Python module run; without dictconv-tools,
#     dictconv_add_dictionary names that package; then purged: no package
#     left, no file left;
#   - built a second time from another copy at another path: the same bytes.
# The test suite has steps of its own (.ci/run): the packages are built
# with DEB_BUILD_OPTIONS=nocheck. Builds in build-ci-package.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
build=${PACKAGE_BUILD_DIR:-$root/build-ci-package}
jobs=${JOBS:-$(nproc)}
lock=(-o DPkg::Lock::Timeout=600)

status=0
fail() {
  echo "package: $*" >&2
  status=1
}

bash scripts/deps.sh --list scripts/packages/release/debian.txt
# The package's version is the program's: debian/changelog's first entry
# comes with each release.
version=$(dpkg-parsechangelog -S Version)
project_version=$(sed -n 's/^project(DictionaryConverter VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ "$version" = "$project_version" ] ||
  fail "debian/changelog's version $version is not the program's ($project_version in CMakeLists.txt)"

rm -rf "$build"
mkdir -p "$build"
umask 0002
export DEB_BUILD_OPTIONS="nocheck parallel=$jobs"
changes=$(bash scripts/debian-build.sh "$build/first")
mapfile -t debs < <(find "$build/first" -maxdepth 1 -name '*.deb' | sort)
[ ${#debs[@]} -gt 0 ] || { echo "package: no .deb made" >&2; exit 1; }
names=()
for deb in "${debs[@]}"; do
  names+=("$(dpkg-deb -f "$deb" Package)")
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done
for wanted in libdictconv1 libdictconv-dev dictconv-tools dictconv python3-dictconv \
    libdictconv1-dbgsym dictconv-tools-dbgsym dictconv-dbgsym python3-dictconv-dbgsym; do
  printf '%s\n' "${names[@]}" | grep -qx "$wanted" || fail "no package $wanted was made"
done
for made in dsc tar.xz buildinfo; do
  [ -n "$(find "$build/first" -maxdepth 1 -name "*.$made" -print -quit)" ] || fail "no .$made was made"
done
# The packages apart from their debug symbols, for what follows.
mapfile -t debs < <(printf '%s\n' "${debs[@]}" | grep -v -- '-dbgsym_')
names=()
for deb in "${debs[@]}"; do names+=("$(dpkg-deb -f "$deb" Package)"); done

echo "-- folders 0755 though built under umask 0002"
for deb in "$build"/first/*.deb; do
  odd=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $NF }')
  [ -z "$odd" ] || fail "$(basename "$deb") has folders that are not 0755: $odd"
done
[ "$status" -ne 0 ] || echo "every folder of every package is 0755"

echo "-- lintian"
# The source package and every binary package of the .changes, together (a
# -dbgsym package's documentation is its package's).
lintian --fail-on error,warning --pedantic --display-info --display-experimental --show-overrides "$changes" ||
  fail "lintian: $(basename "$changes")"

echo "-- what each package pulls into an empty system"
# Each package with those of the others it depends on, counted apart.
empty=$build/empty-status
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

contents=$build/contents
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
files=$build/files
: >"$files"
for deb in "${debs[@]}"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | sed '/^$/d' | while read -r path; do
    [ -e "$path" ] || printf '%s\n' "$path"
  done >>"$files"
done
use=$build/use
mkdir -p "$use"
if DEBIAN_FRONTEND=noninteractive apt-get install "${lock[@]}" -y -qq --no-install-recommends "${debs[@]}" >/dev/null; then
  for name in "${names[@]}"; do installed "$name" || fail "$name is not installed"; done
  words=$use/words.txt
  printf 'cat\ncats\ndog\n' >"$words"
  /usr/bin/makedawg --version || fail "makedawg --version"
  /usr/bin/makedawg -q "$words" "$use/words.DAW" || fail "the installed makedawg"
  [ "$(/usr/bin/dawg has "$use/words.DAW" cats dog)" = "$(printf 'cats\tyes\ndog\tyes')" ] ||
    fail "the installed dawg"

  # The consumer project of the tests, against the installed files alone.
  printf 'cat\ncats\ndog\nDogs\n' >"$use/consumer-words.txt"
  if cmake -S tests/library/consumer/project -B "$use/consumer" -G Ninja -DCONSUMER_MODE=package -DCONSUMER_LETTERS=act \
       -DCONSUMER_WORD_LIST="$use/consumer-words.txt" -DCONSUMER_README="$root/README.md" >/dev/null &&
     cmake --build "$use/consumer" >/dev/null; then
    printed=$("$use/consumer/consumer" cat Cow || true)
    [ "$printed" = "$(cat tests/library/consumer/ConsumerOutput.txt; printf 'version %s' "$version")" ] ||
      fail "the consumer project built against the installed library printed: $printed"
    [ "$("$use/consumer/rackwords" "$use/consumer/dictionaries/letters.DAW" 'tca?')" = cat ] ||
      fail "the consumer's dictionary made with LETTERS by the installed makedawg"
  else
    fail "the consumer project against the installed library"
  fi

  # The example of libdictconv-dev, as a user copies it out.
  example=/usr/share/doc/libdictconv-dev/examples/rackwords
  cp -r "$example" "$use/example"
  if cmake -S "$use/example" -B "$use/example/build" -G Ninja >/dev/null &&
     cmake --build "$use/example/build" >/dev/null; then
    [ "$("$use/example/build/rackwords" "$use/example/build/words.DAW" 'tca?')" = "$(printf 'act\ncat\ncats\ntaco')" ] ||
      fail "the example of libdictconv-dev"
  else
    fail "the example of libdictconv-dev does not build"
  fi

  cat >"$use/pkgconfig.cpp" <<'EOF'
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
  # shellcheck disable=SC2046,SC2015  # pkg-config's flags are words; either failing fails
  g++ -std=c++20 -o "$use/pkgconfig" "$use/pkgconfig.cpp" $(pkg-config --cflags --libs dictconv) &&
    "$use/pkgconfig" "$use/words.DAW" || fail "a program built with pkg-config's flags"

  # -I: the installed module alone, whatever PYTHONPATH says.
  (cd / && /usr/bin/python3 -I -c '
import os, sys, dictconv
d = dictconv.Dictionary.open(sys.argv[1])
assert dictconv.__file__.startswith("/usr/lib/python3/dist-packages/"), dictconv.__file__
assert list(d.words()) == ["cat", "cats", "dog"] and d.root.follow("dog").ends_word, list(d.words())
assert bytes(d) == dictconv.build(["dog", "cats", "cat"])
folder = os.path.dirname(dictconv.__file__)
assert all(os.path.exists(os.path.join(folder, f)) for f in ("py.typed", "_dictconv.pyi")), os.listdir(folder)
print("dictconv", dictconv.__version__, "from", dictconv.__file__, "opens", d)' "$use/words.DAW") ||
    fail "the installed Python module"

  # libdictconv-dev only recommends the tools: without them the library
  # builds, and dictconv_add_dictionary says which package it needs.
  DEBIAN_FRONTEND=noninteractive apt-get remove "${lock[@]}" -y -qq dictconv-tools >/dev/null ||
    fail "apt-get remove dictconv-tools"
  if installed libdictconv-dev && ! installed dictconv-tools; then
    if configured=$(cmake -S "$use/example" -B "$use/example/without-tools" -G Ninja 2>&1); then
      fail "the example configures without dictconv-tools"
    elif ! grep -q "install the package dictconv-tools" <<<"$configured"; then
      printf '%s\n' "$configured" >&2
      fail "without dictconv-tools, dictconv_add_dictionary does not name the package"
    else
      echo "without dictconv-tools: $(tr -s ' \n' '  ' <<<"$configured" | grep -o 'dictconv_add_dictionary: [^.]*dictconv-tools')"
    fi
  else
    fail "libdictconv-dev went with dictconv-tools"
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

echo "-- the same bytes from a second build at another path"
# Another copy, deeper and by another name; binary packages only.
bash scripts/debian-build.sh "$build/second/at/another/path" -b >/dev/null
for deb in "$build"/first/*.deb; do
  again=$build/second/at/another/path/$(basename "$deb")
  if cmp -s "$deb" "$again"; then
    echo "$(basename "$deb"): the same bytes"
  else
    fail "$(basename "$deb") differs from the second build's"
    if command -v diffoscope >/dev/null; then diffoscope --text - "$deb" "$again" | head -n 200 || true; fi
  fi
done
[ "$(find "$build/second/at/another/path" -maxdepth 1 -name '*.deb' | wc -l)" -eq \
  "$(find "$build/first" -maxdepth 1 -name '*.deb' | wc -l)" ] || fail "the second build made other packages"
rm -rf "$build/second" "$build/first/dictconv-"*/obj-* "$contents"
exit "$status"
