# Shared by the scripts that drive the Windows build under Wine:
# windows-window.sh, windows-zip.sh, windows-install.sh and
# windows-uninstall.sh, which source it with their own name in script and
# their arguments. It answers --packages, installs what is missing, and gives
# the cross build (shared with scripts/windows.sh), the Wine prefix, a
# display of its own, the work folder of word lists and the keyboard's
# helpers.
#   BUILD_DIR   the cross build: its tree, Wine prefix and Linux reference
#               build (default: build-mingw)
#   WORDLIST    the word list to convert (default: /usr/share/dict/american-english)
#   WORK_DIR    the folder of the word lists and dictionaries (default:
#               BUILD_DIR/window-test); made anew, so it must not exist yet or
#               be one that an earlier run made
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine googletest wamerican cmake
                  ninja-build g++ libgtest-dev xvfb xdotool xclip imagemagick nsis python3)
if [ "${1:-}" = --packages ]; then
  echo "${windows_packages[*]}"
  exit 0
fi
bash "$root/scripts/deps.sh" "${windows_packages[@]}" ||
  { echo "$script: FAILED: could not install ${windows_packages[*]}" >&2; exit 1; }
# Fails unless every program named is there, before anything is built.
require_programs() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null ||
      { echo "$script: FAILED: $program is missing (its package did not install it)" >&2; exit 1; }
  done
}

build=${BUILD_DIR:-$root/build-mingw}
native=$build/linux-reference
jobs=${JOBS:-$(nproc)}
wordlist=${WORDLIST:-/usr/share/dict/american-english}
[ -f "$wordlist" ] || { echo "missing word list $wordlist" >&2; exit 1; }

# Wine and the shell agree on UTF-8 for the names handed over.
export LC_ALL=C.UTF-8
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
program_dir=
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  [ -z "$program_dir" ] || rm -rf "$program_dir"
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "$script: FAILED: $*" >&2
  # What the screen showed, for the log's reader.
  if [ -n "${DISPLAY:-}" ]; then
    timeout 10 import -window root "$build/$script-failure.png" 2>/dev/null &&
      echo "the screen at the failure: $build/$script-failure.png" >&2
  fi
  exit 1
}

# Runs "$@" every tenth of a second until it succeeds, for $1 seconds at
# most; false then.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Builds the targets named in the cross build, with the configuration of
# scripts/windows.sh so that the two share the tree, and makedawg in the
# Linux reference build; finds window_exe, show_texts and linux_tool.
cross_build() {
  echo "Cross-building $* into $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDICTCONV_WINDOW=ON >/dev/null
  cmake --build "$build" --parallel "$jobs" --target "$@" >/dev/null
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_WINDOW=OFF >/dev/null
  cmake --build "$native" --parallel "$jobs" --target makedawg >/dev/null
  window_exe=$(find "$build" -path "$native" -prune -o -type f -name dictconv.exe -print | head -n 1)
  show_texts=$(find "$build" -path "$native" -prune -o -type f -name ShowWindowTexts.exe -print | head -n 1)
  linux_tool=$(find "$native" -type f -name makedawg -perm -u+x | head -n 1)
  [ -n "$linux_tool" ] || fail "no makedawg in $native"
}

# Makes the Wine prefix, if need be, for windows on a display without a
# window manager.
prepare_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 wine wineboot --init >/dev/null 2>&1
    timeout 120 wineserver -w
  fi
  # Wine draws the windows' frames and captions itself and places, sizes and
  # maximises them, as Windows does (there is no window manager on the
  # display), and finds its own fonts (Tahoma, Marlett for the caption
  # buttons), which Debian's fonts-wine holds outside fontconfig's folders:
  # they are shown to it as this run's user fonts.
  for setting in Decorated Managed; do
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$setting" /d N /f >/dev/null 2>&1 ||
      fail "could not set Wine's X11 driver to manage the windows itself"
  done
  # Wine's desktop process, started without a display by the calls above,
  # must be gone before the window starts on Xvfb's.
  timeout 60 wineserver -w || fail "Wine did not stop"
  export XDG_DATA_HOME=$build/window-test-data
  mkdir -p "$XDG_DATA_HOME"
  [ ! -d /usr/share/wine/fonts ] || ln -sfn /usr/share/wine/fonts "$XDG_DATA_HOME/fonts"
}

# Starts a display of its own and exports DISPLAY. Without -noreset the
# display would start afresh whenever its last client goes (the last Wine
# program of a run), refusing connections meanwhile.
start_display() {
  display_file=$(mktemp)
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  poll 30 test -s "$display_file" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$display_file")
  rm -f "$display_file"
}

# Makes the work folder: the word list as words.txt and in Wörter/, a list of
# millions of lines, and the Linux makedawg's dictionaries of both.
make_work_folder() {
  work=${WORK_DIR:-$build/window-test}
  if [ -n "${WORK_DIR:-}" ] && [ -e "$work" ] && [ ! -e "$work/.windows-window" ] && [ -n "$(ls -A "$work")" ]; then
    fail "$work holds files this script did not make: not taken as its work folder"
  fi
  rm -rf "$work"
  mkdir -p "$work/Wörter"
  touch "$work/.windows-window"
  cp "$wordlist" "$work/words.txt"
  cp "$wordlist" "$work/Wörter/słownik ½.txt"
  # A list of millions of lines: each word with 40 endings of two letters.
  awk '{for (i = 1; i <= 40; i++) print $0 substr("abcdefghijklmnopqrstuvwxyzabcdefghijklmn", i, 1) substr("zyxwvutsrqponmlkjihgfedcba", i % 26 + 1, 1)}' \
    "$wordlist" >"$work/large.txt"
  "$linux_tool" "$wordlist" "$work/linux.DAW" 2>/dev/null >"$work/linux-summary.txt"
  "$linux_tool" -q "$work/large.txt" "$work/large-linux.DAW" 2>/dev/null
}

# Turns a Linux path into the name Wine's drive Z: gives it; a name without
# a folder stays as it is.
windows_name() {
  case $1 in
    /*) printf 'Z:%s' "${1//\//\\}" ;;
    *) printf '%s' "$1" ;;
  esac
}

# The ids of the windows captioned $1 (a pattern of the whole caption), one
# a line, nothing when there are none. A window that goes while xdotool
# looks at it, such as one of a program just ended, ends the search with an
# X error: it is then made again, for a minute at most.
windows_captioned() {
  local found
  for _ in $(seq 600); do
    if found=$(xdotool search --name "^$1\$" 2>&1); then
      printf '%s\n' "$found"
      return 0
    fi
    [[ $found == *"X Error"* ]] || return 0
    sleep 0.1
  done
  return 1
}
# How many windows are captioned $1: the window, and its question while open.
windows_named() { windows_captioned "$1" | sed '/^$/d' | wc -l; }
# Waits up to $2 seconds for a window captioned $1 and prints the first's id.
wait_window() {
  local deadline=$((SECONDS + $2)) found
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(windows_captioned "$1" | head -n 1)
    [ -z "$found" ] || { printf '%s\n' "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
# Gives the window $1 the keyboard, waiting for it a minute at most. A
# window not mapped yet refuses the focus (an X error): it is asked again.
focus_window() { poll 60 timeout 10 xdotool windowfocus --sync "$1" >/dev/null 2>&1; }
# True while a window of the program without a caption is shown: a popup
# such as the system menu.
popup_open() {
  local window name
  for window in $(xdotool search --onlyvisible --class 'dictconv\.exe' 2>/dev/null); do
    name=$(xdotool getwindowname "$window" 2>/dev/null) && [ -z "$name" ] && return 0
  done
  return 1
}
# The texts the window captioned $1 (or starting so) shows now, one a line.
window_texts() { timeout 30 wine "$show_texts" "$1" 2>/dev/null | tr -d '\r'; }
# True when the window captioned $1 shows the line $2.
window_shows() { window_texts "$1" | grep -qxF -- "$2"; }

window_pid=
window_id=
# Starts the window in $work, with the arguments given, and waits (60 s at
# most) until it is shown and has the keyboard.
start_window() {
  (cd "$work" && exec timeout 180 wine "$window_exe" "$@") &
  window_pid=$!
  window_id=$(wait_window 'Dictionary Converter' 60) || fail "the window did not appear within 60 s"
  focus_window "$window_id" || fail "the window did not take the keyboard"
}
clipboard_holds() { [ "$(timeout 10 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
# Enters $1 into the field that has the focus, its text selected: typed
# when it is ASCII; otherwise pasted (Ctrl+V) from the X clipboard, which
# Wine hands over as UTF-16 text, once the clipboard holds it, and kept
# there until the window shows it. Letters outside ASCII typed through
# xdotool reach Wine only now and then: it binds them to keys on the fly.
enter_text() {
  if LC_ALL=C grep -q '^[ -~]*$' <<<"$1"; then
    timeout 60 xdotool type --delay 15 -- "$1"
    return
  fi
  printf '%s' "$1" | timeout 120 xclip -selection clipboard -quiet -i >/dev/null 2>&1 &
  local clip=$!
  poll 60 clipboard_holds "$1" || fail "the X clipboard did not take \"$1\""
  press ctrl+v
  poll 60 window_shows 'Dictionary Converter' "$1" || fail "the pasted \"$1\" did not reach the field"
  kill "$clip" 2>/dev/null || true
  wait "$clip" 2>/dev/null || true
}
press() { timeout 60 xdotool key --delay 60 "$@"; }
# Waits up to $2 seconds for the file $1.
wait_file() {
  poll "$2" test -e "$1" || fail "no $1 after $2 s"
}
# Waits for the window's program to end; its exit code goes into $code.
window_exit() {
  code=0
  wait "$window_pid" || code=$?
  [ "$code" -ne 124 ] || fail "the window did not end within its time"
}
# Converts by keyboard: the focus in the word list field, its text selected.
convert_by_keyboard() {
  enter_text "$(windows_name "$1")"
  press Tab Tab
  enter_text "$(windows_name "$2")"
  press Tab Tab space
}
# Compares the dictionary $1, written by $2, with the Linux makedawg's ($3,
# by default that of the word list).
same_as_linux() {
  cmp -s "${3:-$work/linux.DAW}" "$1" || fail "$1 differs from the Linux makedawg's dictionary"
  echo "identical: $1 ($(stat -c %s "$1") bytes, $2)"
}


# The install folder of the installer, and its entry in Apps & features.
folder="$WINEPREFIX/drive_c/Program Files/Dictionary Converter"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DictionaryConverter'
# Makes the installer (scripts/windows-installer.sh), its path in setup, and
# readies the prefix for it: what an earlier run left installed goes, and the
# user's Documents folder, in documents, is the prefix's own and empty.
prepare_installer() {
  setup=$(bash "$root/scripts/windows-installer.sh" "$build" "$build/installer")
  # What an earlier run left installed in the prefix goes first.
  if [ -f "$folder/Uninstall.exe" ]; then
    timeout 120 wine 'C:\Program Files\Dictionary Converter\Uninstall.exe' /S || true
    timeout 60 wineserver -w || true
  fi
  rm -rf "$folder"
  # The user's Documents folder: a folder of the prefix's own, not the
  # Linux home that Wine links it to.
  documents=$(timeout 60 wine cmd /c 'echo %USERPROFILE%' | tr -d '\r')\\Documents
  documents=$(timeout 60 winepath -u "$documents")
  [ -n "$documents" ] || fail "Wine names no Documents folder"
  [ ! -L "$documents" ] || rm "$documents"
  rm -rf "$documents"
  mkdir "$documents"
}
# Runs the uninstaller silently and waits until it is done: it goes on from
# a copy of itself.
uninstall() {
  timeout 120 wine 'C:\Program Files\Dictionary Converter\Uninstall.exe' /S || fail "the uninstaller failed"
  timeout 60 wineserver -w
}
# Runs makedawg as a command prompt the user opens would: by its name alone.
command_prompt_makedawg() { (cd "$work" && timeout 60 wine cmd /c makedawg --version 2>/dev/null | tr -d '\r'); }
# The user's PATH, as the registry holds it.
user_path() { timeout 30 wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | grep -i 'Path'; }
# Sets the user's PATH to $1, as a user has it: entries of their own.
set_user_path() {
  timeout 30 wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1 ||
    fail "could not set the user's PATH"
}
# Takes the user's PATH away.
clear_user_path() { timeout 30 wine reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true; }
# A user's PATH with entries of their own, one to expand.
users_own_path='C:\Mine;%USERPROFILE%\bin'
# The Start menu's shortcut.
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dictionary Converter.lnk"
