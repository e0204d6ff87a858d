#!/usr/bin/env bash
# The Windows zip from the cross build (cpack): it must hold dictconv.exe,
# makedawg.exe and dawg.exe, LICENSE.txt (the licence) and README.txt (the
# README). Installs what it needs from Debian's archive when it is missing
# ("--packages" prints the list).
#   BUILD_DIR   as scripts/windows-wine.sh says
set -euo pipefail
script=windows-zip
. "$(dirname "${BASH_SOURCE[0]}")/windows-wine.sh"
require_programs x86_64-w64-mingw32-g++-posix cpack

cross_build dictconv makedawg dawg
echo "== The zip: the programs, the licence and the README"
(cd "$build" && cpack -G ZIP -B "$build/zip" >/dev/null) || fail "cpack could not make the zip"
zip=$(find "$build/zip" -maxdepth 1 -name '*.zip' | head -n 1)
rm -rf "$build/zip/unpacked"
mkdir -p "$build/zip/unpacked"
(cd "$build/zip/unpacked" && cmake -E tar xf "$zip")
unpacked=$(find "$build/zip/unpacked" -mindepth 1 -maxdepth 1 -type d | head -n 1)
for program in dictconv.exe makedawg.exe dawg.exe; do
  [ -f "$unpacked/$program" ] || fail "no $program in $(basename "$zip")"
done
cmp -s "$root/LICENSE" "$unpacked/LICENSE.txt" || fail "no LICENSE.txt, the licence, in $(basename "$zip")"
cmp -s "$root/README.md" "$unpacked/README.txt" || fail "no README.txt, the README, in $(basename "$zip")"
echo "$(basename "$zip"): $(cd "$unpacked" && echo *)"
