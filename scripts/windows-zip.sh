#!/usr/bin/env bash
# The Windows zip from the cross build (cpack): it must hold dictconv.exe,
# makedawg.exe and dawg.exe, LICENSE.txt (the licence) and README.txt (the
# Windows programs' README, as Windows text). Installs what it needs from Debian's archive when it is missing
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
# The README of the Windows programs, as Windows text: every line ends in
# CR LF; about the window, the tools and the installer, not the Markdown
# README of the source tree.
readme=$unpacked/README.txt
[ -f "$readme" ] || fail "no README.txt in $(basename "$zip")"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "README.txt: $crlf of its $lines lines end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt does not end in CR LF"
for topic in dictconv.exe makedawg.exe dawg.exe setup.exe Documents; do
  grep -qF "$topic" "$readme" || fail "README.txt says nothing of $topic"
done
! grep -q -e '^```' -e '^#' -e '@PROJECT_VERSION@' "$readme" || fail "README.txt is Markdown, or its version is not filled in"
grep -qF "$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")" "$readme" ||
  fail "README.txt names no version of the programs"
echo "$(basename "$zip"): $(cd "$unpacked" && echo *)"
