#!/usr/bin/env bash
# The Windows installer's uninstaller, under Wine, silently: after an install
# that added its folder to the user's PATH, it must take the programs, the
# folder, the Start-menu shortcut and the Apps & features entry, give the
# PATH back as it was, and leave the user's dictionaries in Documents; a
# file the user put into the install folder, and a PATH too long for it,
# it must leave as they are. Every wait is bounded. Installs what it needs
# from Debian's archive when it is missing (MinGW-w64, Wine, NSIS;
# "--packages" prints the list).
#   BUILD_DIR, WORDLIST, WORK_DIR   as scripts/windows-wine.sh says
set -euo pipefail
script=windows-uninstall
. "$(dirname "${BASH_SOURCE[0]}")/windows-wine.sh"
require_programs x86_64-w64-mingw32-g++-posix wine wineserver makensis
unset DISPLAY

cross_build dictconv makedawg dawg
prepare_wine
make_work_folder
prepare_installer
# Says what of the install is left after the uninstall.
expect_gone() {
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu shortcut"
  ! timeout 30 wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left the Apps & features entry"
  ! command_prompt_makedawg | grep -q '^makedawg' || fail "makedawg is still found in a command prompt after the uninstall"
}

echo "== After an install that added its folder to the PATH"
set_user_path "$users_own_path"
path_before=$(user_path)
timeout 120 wine "$setup" /S /ADDTOPATH || fail "the installer failed"
timeout 60 wineserver -w
command_prompt_makedawg | grep -q '^makedawg' || fail "the install did not put makedawg into the PATH"
cp "$work/linux.DAW" "$documents/mine.DAW"
uninstall
[ ! -e "$folder" ] || fail "the uninstaller left $folder: $(ls -A "$folder")"
expect_gone
[ "$(user_path)" = "$path_before" ] || fail "the user's PATH was $path_before, after the uninstall it is $(user_path)"
[ -e "$documents/mine.DAW" ] || fail "the uninstaller took the user's dictionary from Documents"
echo "uninstalled: the PATH as before, the user's dictionaries kept"

echo "== A file of the user's in the install folder, and a PATH too long for the installer"
long_path="C:\\$(printf 'x%.0s' $(seq 1100))"
set_user_path "$long_path"
path_before=$(user_path)
timeout 120 wine "$setup" /S /ADDTOPATH || fail "the installer failed"
timeout 60 wineserver -w
# A file the user put into the folder is not the uninstaller's to take.
echo mine >"$folder/mine.txt"
uninstall
[ "$(ls -A "$folder")" = mine.txt ] || fail "the uninstaller left or took other than the user's file: $(ls -A "$folder")"
[ "$(user_path)" = "$path_before" ] || fail "the uninstaller changed a PATH of ${#long_path} characters"
rm -rf "$folder"
expect_gone
clear_user_path
echo "uninstalled: only what was installed taken: $(basename "$setup")"
