#!/usr/bin/env bash
# Drives the Windows window, dictconv.exe, under Wine and Xvfb as a person
# does, by keyboard (xdotool): types the two names, Tabs to Convert and
# presses Space; the dictionary must hold the bytes the Linux makedawg
# writes, for plain names and for names with letters outside the ANSI code
# page. A missing word list must bring up the "Application Error" box, and
# Enter on it must end the program with exit code 1. Then installs the
# Windows installer silently, runs the installed makedawg.exe once and
# uninstalls it. Every wait is bounded. Needs what .ci/steps/windows-window.sh
# installs (MinGW-w64, Wine, Xvfb, xdotool, xmodmap, ImageMagick, NSIS).
#   BUILD_DIR   the cross build, shared with scripts/windows.sh: its tree,
#               Wine prefix and Linux reference build (default: build-mingw)
#   WORDLIST    the word list to convert (default: /usr/share/dict/american-english)
#   SCREENSHOT  where the picture of the window goes (default: BUILD_DIR/windows-window.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-mingw}
native=$build/linux-reference
jobs=${JOBS:-$(nproc)}
wordlist=${WORDLIST:-/usr/share/dict/american-english}
screenshot=${SCREENSHOT:-$build/windows-window.png}
[ -f "$wordlist" ] || { echo "missing word list $wordlist" >&2; exit 1; }

# Wine and the shell agree on UTF-8 for the names handed over.
export LC_ALL=C.UTF-8
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "windows-window: FAILED: $*" >&2
  # What the screen showed, for the log's reader.
  if [ -n "${DISPLAY:-}" ]; then
    timeout 10 import -window root "$build/windows-window-failure.png" 2>/dev/null &&
      echo "the screen at the failure: $build/windows-window-failure.png" >&2
  fi
  exit 1
}

echo "Cross-building dictconv.exe into $build"
# The configuration of scripts/windows.sh, so that the two share the tree.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDICTCONV_WINDOW=ON >/dev/null
cmake --build "$build" --parallel "$jobs" --target dictconv makedawg dawg >/dev/null
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_WINDOW=OFF >/dev/null
cmake --build "$native" --parallel "$jobs" --target makedawg >/dev/null
window_exe=$(find "$build" -path "$native" -prune -o -type f -name dictconv.exe -print | head -n 1)
linux_tool=$(find "$native" -type f -name makedawg -perm -u+x | head -n 1)
[ -n "$window_exe" ] || fail "no dictconv.exe in $build"
[ -n "$linux_tool" ] || fail "no makedawg in $native"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 wine wineboot --init >/dev/null 2>&1
  timeout 120 wineserver -w
fi

# A display of its own: Xvfb picks a free number and tells it on a pipe.
display_file=$(mktemp)
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$display_file")
rm -f "$display_file"

work=$build/window-test
rm -rf "$work"
mkdir -p "$work/Wörter"
cp "$wordlist" "$work/words.txt"
cp "$wordlist" "$work/Wörter/słownik ½.txt"
"$linux_tool" -q "$wordlist" "$work/linux.DAW" 2>/dev/null

# Turns a Linux path into the name Wine's drive Z: gives it.
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

# The letters outside ASCII in the names get keys of their own before Wine
# starts, so that Wine knows them from its start: xdotool would otherwise
# remap a key for each such letter while it types, which Wine may miss.
declare -A keysyms=([ö]=odiaeresis [ł]=lstroke [½]=onehalf)
free_keys=($(xmodmap -pke | awk '$1 == "keycode" && NF == 3 {print $2}' | head -n ${#keysyms[@]}))
[ ${#free_keys[@]} -eq ${#keysyms[@]} ] || fail "no free key codes for the letters outside ASCII"
mapping=()
for letter in "${!keysyms[@]}"; do
  mapping+=(-e "keycode ${free_keys[${#mapping[@]} / 2]} = ${keysyms[$letter]}")
done
xmodmap "${mapping[@]}"

window_pid=
window_id=
# Starts the window in $work and waits (60 s at most) until it is shown and has the keyboard.
start_window() {
  (cd "$work" && exec timeout 180 wine "$window_exe") &
  window_pid=$!
  window_id=$(timeout 60 xdotool search --sync --name '^Dictionary Converter$' | head -n 1) ||
    fail "the window did not appear within 60 s"
  timeout 10 xdotool windowfocus --sync "$window_id" || fail "the window did not take the keyboard"
}
# Types $1 into the control that has the focus: runs of ASCII as they are,
# each other letter as a press of its own key, with a pause after it.
type_text() {
  local text=$1 run="" letter i
  for ((i = 0; i < ${#text}; i++)); do
    letter=${text:i:1}
    if [ -n "${keysyms[$letter]:-}" ]; then
      [ -z "$run" ] || timeout 60 xdotool type --delay 15 -- "$run"
      run=""
      timeout 10 xdotool key "${keysyms[$letter]}"
      sleep 0.1
    else
      run+=$letter
    fi
  done
  [ -z "$run" ] || timeout 60 xdotool type --delay 15 -- "$run"
}
press() { timeout 10 xdotool key --delay 60 "$@"; }
# Waits up to $2 seconds for the file $1.
wait_file() {
  for _ in $(seq $(($2 * 10))); do [ -e "$1" ] && return 0; sleep 0.1; done
  fail "no $1 after $2 s"
}
# Waits for the window's program to end; its exit code goes into $code.
window_exit() {
  code=0
  wait "$window_pid" || code=$?
  [ "$code" -ne 124 ] || fail "the window did not end within its time"
}
# Converts by keyboard: the focus in the word list field, its text selected.
convert_by_keyboard() {
  type_text "$(windows_name "$1")"
  press Tab Tab
  type_text "$(windows_name "$2")"
  press Tab Tab space
}
same_as_linux() {
  cmp -s "$work/linux.DAW" "$1" || fail "$1 differs from the Linux makedawg's dictionary"
  echo "identical: $1 ($(stat -c %s "$1") bytes, dictconv.exe by keyboard)"
}

echo "== The window converts, driven by keyboard"
start_window
convert_by_keyboard "$work/words.txt" "$work/words.DAW"
wait_file "$work/words.DAW" 90
same_as_linux "$work/words.DAW"
# The end of the run shown: "Conversion complete." on the status bar.
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window_id")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot"
echo "screenshot: $screenshot"

echo "== Names with letters outside the ANSI code page"
# Tab from Convert wraps around to the word list field and selects its text.
press Tab
convert_by_keyboard "$work/Wörter/słownik ½.txt" "$work/Wörter/słownik ½.DAW"
wait_file "$work/Wörter/słownik ½.DAW" 90
same_as_linux "$work/Wörter/słownik ½.DAW"
sleep 0.5
press alt+F4
window_exit
[ "$code" -eq 0 ] || fail "the window ended with exit code $code after Alt+F4, not 0"
echo "Alt+F4: exit code 0"

echo "== A missing word list: the error box, then exit code 1"
start_window
convert_by_keyboard "$work/Wörter/fehlt ½.txt" "$work/fehlt.DAW"
box=$(timeout 60 xdotool search --sync --name '^Application Error$' | head -n 1) ||
  fail "no \"Application Error\" box within 60 s"
timeout 10 xdotool windowfocus --sync "$box" || fail "the error box did not take the keyboard"
press Return
window_exit
[ "$code" -eq 1 ] || fail "the window ended with exit code $code after the error box, not 1"
[ ! -e "$work/fehlt.DAW" ] || fail "a dictionary was left behind by the failed conversion"
echo "error box, Enter: exit code 1"

echo "== The installer, silently"
setup=$(bash "$root/scripts/windows-installer.sh" "$build" "$build/installer")
folder="$WINEPREFIX/drive_c/Program Files/Dictionary Converter"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DictionaryConverter'
unset DISPLAY
timeout 120 wine "$setup" /S || fail "the installer failed"
timeout 60 wineserver -w
for program in dictconv.exe makedawg.exe dawg.exe Uninstall.exe; do
  [ -f "$folder/$program" ] || fail "the installer put no $program into Program Files"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dictionary Converter.lnk" ] ||
  fail "no Start-menu shortcut"
timeout 30 wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no Apps & features entry"
(cd "$work" && timeout 120 wine 'C:\Program Files\Dictionary Converter\makedawg.exe' -q "$(windows_name "$work/words.txt")" installed.DAW 2>/dev/null) ||
  fail "the installed makedawg.exe failed"
same_as_linux "$work/installed.DAW"
timeout 120 wine 'C:\Program Files\Dictionary Converter\Uninstall.exe' /S || fail "the uninstaller failed"
# The uninstaller goes on from a copy of itself; wait until it is done.
timeout 60 wineserver -w
[ ! -e "$folder" ] || fail "the uninstaller left $folder"
! timeout 30 wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left the Apps & features entry"
echo "installed, used and uninstalled: $(basename "$setup")"
