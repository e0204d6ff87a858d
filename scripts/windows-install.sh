#!/usr/bin/env bash
# The Windows installer, under Wine and Xvfb. Driven by keyboard, it must
# show LICENSE on its licence page and add its folder to the user's PATH when
# that box is ticked; the window it starts from its last page, and the one
# the Start-menu shortcut starts, must put a dictionary named without a
# folder into the user's Documents. Silently, it must install the programs,
# the shortcut and the Apps & features entry, leave the PATH alone unless
# asked, and leave a PATH too long for it as it is. Every wait is bounded.
# Installs what it needs from Debian's archive when it is missing (MinGW-w64,
# Wine, Xvfb, xdotool, NSIS; "--packages" prints the list).
#   BUILD_DIR, WORDLIST, WORK_DIR   as scripts/windows-wine.sh says
set -euo pipefail
script=windows-install
. "$(dirname "${BASH_SOURCE[0]}")/windows-wine.sh"
require_programs x86_64-w64-mingw32-g++-posix wine wineserver Xvfb xdotool xclip makensis

cross_build dictconv makedawg dawg ShowWindowTexts
[ -n "$show_texts" ] || fail "no ShowWindowTexts.exe in $build"
prepare_wine
start_display
make_work_folder
prepare_installer

# The texts the installer's window shows now, one a line.
setup_texts() { timeout 30 wine "$show_texts" 'Dictionary Converter Setup' 2>/dev/null | tr -d '\r'; }
# Waits up to $2 seconds for the installer's window to show the line $1.
wait_setup_page() {
  poll "$2" window_shows 'Dictionary Converter Setup' "$1" || fail "the installer did not show \"$1\" within $2 s"
}
dictionary_made() { [ -e "$documents/$1" ] || [ -e "$folder/$1" ]; }
no_window() { [ "$(windows_named 'Dictionary Converter')" -eq 0 ]; }
# In the window that $2 started, converts into a dictionary named $1
# without a folder, which must go into the user's Documents, not into
# Program Files; then closes the window.
convert_into_documents() {
  window_id=$(wait_window 'Dictionary Converter' 60) || fail "$2 did not start the window"
  focus_window "$window_id" || fail "the window did not take the keyboard"
  convert_by_keyboard "$work/words.txt" "$1"
  poll 60 dictionary_made "$1" || true
  [ ! -e "$folder/$1" ] || fail "started from $2, a dictionary named without a folder went into Program Files"
  [ -e "$documents/$1" ] || fail "no $1 in Documents after 60 s"
  same_as_linux "$documents/$1" "dictconv.exe from $2, a name without a folder"
  press alt+F4
  poll 60 no_window || fail "the window started from $2 did not close on Alt+F4"
  timeout 60 wineserver -w
}
! command_prompt_makedawg | grep -q '^makedawg' || fail "makedawg is found in a command prompt before the install"
set_user_path "$users_own_path"

echo "== The installer by keyboard: the licence, the PATH, the window from its last page"
(cd "$work" && exec timeout 300 wine "$setup") &
setup_pid=$!
setup_window=$(wait_window 'Dictionary Converter Setup.*' 60) || fail "the installer's window did not appear within 60 s"
wait_setup_page "License Agreement" 30
setup_texts | sed -n '/^MIT License$/,/^SOFTWARE\.$/p' >"$work/licence-page.txt"
cmp -s "$root/LICENSE" "$work/licence-page.txt" ||
  fail "the licence page does not show LICENSE: $(diff "$root/LICENSE" "$work/licence-page.txt" | head -n 5)"
echo "licence page: LICENSE in full"
focus_window "$setup_window" || fail "the installer's window did not take the keyboard"
press Return
wait_setup_page "Choose Components" 30
# The box of the PATH is the second of the list, which has the focus.
press Down space Return
wait_setup_page "Choose Install Location" 30
press Return
wait_setup_page "Completing Dictionary Converter Setup" 120
# Finish, with "Run Dictionary Converter" ticked, starts the window as
# the Start menu does: in its install folder.
press Return
wait "$setup_pid" || fail "the installer ended with exit code $?"
convert_into_documents bare.DAW "the installer's last page"
# The Start menu's shortcut starts it the same way.
(cd "$work" && timeout 60 wine start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Dictionary Converter.lnk') ||
  fail "the Start-menu shortcut did not start"
convert_into_documents shortcut.DAW "the Start menu"
version=$(command_prompt_makedawg)
[[ "$version" == makedawg* ]] || fail "after the install, \"makedawg --version\" in a command prompt gave: $version"
echo "command prompt: $version"
# The next install starts from none.
uninstall

echo "== The installer, silently"
unset DISPLAY
clear_user_path
timeout 120 wine "$setup" /S || fail "the installer failed"
timeout 60 wineserver -w
for program in dictconv.exe makedawg.exe dawg.exe LICENSE.txt Uninstall.exe; do
  [ -f "$folder/$program" ] || fail "the installer put no $program into Program Files"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
timeout 30 wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no Apps & features entry"
! command_prompt_makedawg | grep -q '^makedawg' || fail "the silent install put makedawg into the PATH unasked"
[ -z "$(user_path)" ] || fail "the silent install made a user PATH unasked: $(user_path)"
(cd "$work" && timeout 120 wine 'C:\Program Files\Dictionary Converter\makedawg.exe' -q "$(windows_name "$work/words.txt")" installed.DAW 2>/dev/null) ||
  fail "the installed makedawg.exe failed"
same_as_linux "$work/installed.DAW" "the installed makedawg.exe"
# A PATH longer than the installer can hold is left as it is, not cut.
long_path="C:\\$(printf 'x%.0s' $(seq 1100))"
set_user_path "$long_path"
path_before=$(user_path)
timeout 120 wine "$setup" /S /ADDTOPATH || fail "the installer failed"
timeout 60 wineserver -w
[ "$(user_path)" = "$path_before" ] || fail "the installer changed a PATH of ${#long_path} characters"
uninstall
clear_user_path
echo "installed by keyboard and silently, used: $(basename "$setup")"
