#!/usr/bin/env bash
# Drives the Windows window, dictconv.exe, under Wine and Xvfb as a person
# does, by keyboard (xdotool). The view's in-process tests run on the
# display first. Maximised (Alt+Space, X), the window must be drawn anew:
# its Select buttons as before at their new places, its status bar without
# a mark at its old width. Then it types the two names (pastes those with
# letters outside ASCII), Tabs to Convert and presses Space; the dictionary
# must hold the bytes the Linux makedawg writes, for plain names, for names
# with letters outside the ANSI code page, for a list in UTF-16 and for a
# list of millions of lines. A missing word list must bring up the "Application Error" box, and
# Enter on it must end the program with exit code 1. Alt+F4 pressed as a
# conversion starts brings up the stop question; the run's end must take it
# away, leaving the window with the summary, or the error box alone when
# the run fails. Started with a word list named in its own folder, the window
# must show it by its full name and the derived dictionary name; --version
# and an unknown option must be answered in a message box (exit codes 0, 2). The zip must hold the programs, LICENSE.txt and
# README.txt. The installer, driven by keyboard, must show LICENSE on its
# licence page and add its folder to the user's PATH when that box is
# ticked; the window it starts from its last page, and the one the
# Start-menu shortcut starts, must put a dictionary named without a folder
# into the user's Documents; after the uninstall makedawg is gone from the
# PATH and the install folder is gone. Silently, the installer must leave
# the PATH alone and its uninstaller must take only what it installed. Every wait is bounded. Installs what it needs from
# Debian's archive when it is missing (MinGW-w64, Wine, Xvfb, xdotool,
# xclip, ImageMagick, NSIS; "--packages" prints the list).
#   BUILD_DIR   the cross build, shared with scripts/windows.sh: its tree,
#               Wine prefix and Linux reference build (default: build-mingw)
#   WORDLIST    the word list to convert (default: /usr/share/dict/american-english)
#   SCREENSHOT  where the picture of the window goes (default: BUILD_DIR/windows-window.png)
#   WORK_DIR    the folder of the word lists and dictionaries, whose names the
#               picture shows (default: BUILD_DIR/window-test); made anew, so
#               it must not exist yet or be one that an earlier run made
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine googletest wamerican cmake ninja-build g++
          libgtest-dev xvfb xdotool xclip imagemagick nsis python3)
if [ "${1:-}" = --packages ]; then
  echo "${packages[*]}"
  exit 0
fi
bash "$root/scripts/deps.sh" "${packages[@]}" ||
  { echo "windows-window: FAILED: could not install ${packages[*]}" >&2; exit 1; }
for program in x86_64-w64-mingw32-g++-posix wine wineserver Xvfb xdotool xclip import convert compare makensis iconv \
  python3; do
  command -v "$program" >/dev/null ||
    { echo "windows-window: FAILED: $program is missing (its package did not install it)" >&2; exit 1; }
done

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
program_dir=
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  [ -z "$program_dir" ] || rm -rf "$program_dir"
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

echo "Cross-building dictconv.exe into $build"
# The configuration of scripts/windows.sh, so that the two share the tree.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDICTCONV_WINDOW=ON >/dev/null
cmake --build "$build" --parallel "$jobs" --target dictconv makedawg dawg Win32ViewTest ShowWindowTexts >/dev/null
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_WINDOW=OFF >/dev/null
cmake --build "$native" --parallel "$jobs" --target makedawg >/dev/null
window_exe=$(find "$build" -path "$native" -prune -o -type f -name dictconv.exe -print | head -n 1)
linux_tool=$(find "$native" -type f -name makedawg -perm -u+x | head -n 1)
show_texts=$(find "$build" -path "$native" -prune -o -type f -name ShowWindowTexts.exe -print | head -n 1)
[ -n "$window_exe" ] || fail "no dictconv.exe in $build"
[ -n "$show_texts" ] || fail "no ShowWindowTexts.exe in $build"
[ -n "$linux_tool" ] || fail "no makedawg in $native"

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

# A display of its own: Xvfb picks a free number and tells it on a pipe.
# Without -noreset it would start afresh whenever its last client goes (the
# last Wine program of a run), refusing connections meanwhile.
display_file=$(mktemp)
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
poll 30 test -s "$display_file" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$display_file")
rm -f "$display_file"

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

# Turns a Linux path into the name Wine's drive Z: gives it; a name without
# a folder stays as it is.
windows_name() {
  case $1 in
    /*) printf 'Z:%s' "${1//\//\\}" ;;
    *) printf '%s' "$1" ;;
  esac
}

# The ids of the windows captioned $1 (a whole caption), one a line,
# nothing when there are none. A window that goes while xdotool looks at it,
# such as one of a program just ended, ends the search with an X error: it
# is then made again, for a minute at most.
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
# Opens the window's system menu (Alt+Space) and, once it shows, picks the
# entry of the letter $1.
system_menu() {
  press alt+space
  poll 60 popup_open || fail "Alt+Space opened no system menu"
  press "$1"
}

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
# The texts the window captioned $1 shows now, one a line.
window_texts() { timeout 30 wine "$show_texts" "$1" 2>/dev/null | tr -d '\r'; }
# True when the window captioned $1 shows the line $2.
window_shows() { window_texts "$1" | grep -qxF -- "$2"; }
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

echo "== The window in-process: drops, tab stops, places, status texts, long names, summary, dialogs, stop question"
# Skipped without a display in scripts/windows.sh; here they must run.
# Only a test that Wine dropped is run once more, named in the log (see
# scripts/wine-ctest.py).
(cd "$build" && DICTCONV_REQUIRE_DISPLAY=1 timeout 300 python3 "$root/scripts/wine-ctest.py" windows-window \
  -R '^(TWin32ViewTest|Win32Drops/|Win32StopQuestion/)' --no-tests=error --parallel 2 --timeout 120 \
  --output-on-failure) || fail "the in-process tests of the window failed"

# The window's client area on the screen, in the shell variables client_x,
# client_y, client_width and client_height; frame and caption are those of
# the window at its first size, the design's client size at 96 dpi.
design_width=423
design_height=212
client_place() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window_id")"
  if [ -z "${frame:-}" ]; then
    frame=$(((WIDTH - design_width) / 2))
    caption=$((HEIGHT - design_height - frame))
  fi
  client_x=$((X + frame))
  client_y=$((Y + caption))
  client_width=$((WIDTH - 2 * frame))
  client_height=$((HEIGHT - caption - frame))
}
# Cuts the rectangle $2 x $3 at $4, $5 of the client area out of the
# screenshot $1 into $6.
client_crop() {
  convert "$1" -crop "${2}x${3}+$((client_x + $4))+$((client_y + $5))" +repage "$6"
}
# True when the pictures $1 and $2 are the same, pixel for pixel.
same_picture() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}
# Takes a screenshot of the display into $1 once the picture has settled:
# two taken a tenth of a second apart are the same (a minute at most).
settled_screenshot() {
  local previous=$work/previous-screen.png deadline=$((SECONDS + 60))
  import -window root "$previous" || return 1
  while :; do
    sleep 0.1
    import -window root "$1" || return 1
    same_picture "$previous" "$1" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    mv "$1" "$previous"
  done
}
# Waits up to 60 s until the window's client area is $1 pixels wide.
client_is() {
  client_place
  if [ "$1" = wider ]; then [ "$client_width" -gt "$design_width" ]; else [ "$1" = "$client_width" ]; fi
}
wait_client_width() {
  poll 60 client_is "$1" || fail "the window's client area is $client_width pixels wide, not $1"
}

echo "== Maximised by keyboard (Alt+Space, X), the window is drawn anew"
start_window
client_place
settled_screenshot "$work/normal.png" || fail "the window's picture did not settle"
client_crop "$work/normal.png" 57 17 320 26 "$work/select-normal.png"
client_crop "$work/normal.png" 57 17 320 56 "$work/select2-normal.png"
system_menu x
wait_client_width wider
# The Select buttons keep to the right edge: each looks as it did. The
# status bar's one panel spans it: nothing marks its old right end. Both
# are looked for until the window has been drawn anew, a minute at most.
select_buttons_as_before() {
  client_crop "$work/maximised.png" 57 17 $((client_width - design_width + 320)) 26 "$work/select-maximised.png"
  client_crop "$work/maximised.png" 57 17 $((client_width - design_width + 320)) 56 "$work/select2-maximised.png"
  same_picture "$work/select-normal.png" "$work/select-maximised.png" &&
    same_picture "$work/select2-normal.png" "$work/select2-maximised.png"
}
status_bar_spans() {
  bar_top=$((client_height - 17 + 3))
  client_crop "$work/maximised.png" 24 11 $((design_width - 12)) "$bar_top" "$work/bar-old-end.png"
  client_crop "$work/maximised.png" 24 11 $((design_width + 100)) "$bar_top" "$work/bar-further.png"
  same_picture "$work/bar-old-end.png" "$work/bar-further.png"
}
drawn_anew() { import -window root "$work/maximised.png" && select_buttons_as_before && status_bar_spans; }
if ! poll 60 drawn_anew; then
  select_buttons_as_before || fail "maximised, the Select buttons are not drawn as before ($work/maximised.png)"
  fail "maximised, the status bar still shows its old width ($work/maximised.png)"
fi
system_menu r
wait_client_width "$design_width"
echo "maximised: the Select buttons and the status bar drawn at their new places"

echo "== The window converts, driven by keyboard"
convert_by_keyboard "$work/words.txt" "$work/words.DAW"
wait_file "$work/words.DAW" 90
same_as_linux "$work/words.DAW" "dictconv.exe by keyboard"
# The end of the run shown: "Conversion complete." on the status bar, and
# under it the summary makedawg prints: where the dictionary went, in full,
# and what it holds.
figure() { awk -v label="$1" '$1 == label {print $2}' "$work/linux-summary.txt"; }
summary="Words: $(figure Words:), Duplicates: $(figure Duplicates:), Records: $(figure Records:), Bytes: $(figure Bytes:)"
poll 60 window_shows 'Dictionary Converter' "$summary" || true
texts=$(window_texts 'Dictionary Converter')
grep -qxF "Conversion complete." <<<"$texts" || fail "the status does not read \"Conversion complete.\": $texts"
grep -qxF "Wrote $(windows_name "$work/words.DAW")" <<<"$texts" || fail "the window does not say where the dictionary went: $texts"
grep -qxF "$summary" <<<"$texts" || fail "the window does not show \"$summary\": $texts"
grep -q '^Warning: [0-9]* words hold bytes outside "a"-"z"; the first is line [0-9]*: ' <<<"$texts" ||
  fail "the window does not warn about words with bytes outside a-z: $texts"
echo "summary: $summary"
settled_screenshot "$work/summary.png" || fail "the window's picture did not settle"
eval "$(xdotool getwindowgeometry --shell "$window_id")"
convert "$work/summary.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot"
echo "screenshot: $screenshot"

echo "== Names with letters outside the ANSI code page"
# Tab from Convert wraps around to the word list field and selects its text.
press Tab
convert_by_keyboard "$work/Wörter/słownik ½.txt" "$work/Wörter/słownik ½.DAW"
wait_file "$work/Wörter/słownik ½.DAW" 90
same_as_linux "$work/Wörter/słownik ½.DAW" "dictconv.exe by keyboard, the names pasted"

echo "== A list saved as Notepad's \"Unicode\": UTF-16 with its byte-order mark, CR LF"
{ printf '\377\376' && sed 's/$/\r/' "$work/words.txt" | iconv -f UTF-8 -t UTF-16LE; } >"$work/unicode.txt"
press Tab
convert_by_keyboard "$work/unicode.txt" "$work/unicode.DAW"
wait_file "$work/unicode.DAW" 90
same_as_linux "$work/unicode.DAW" "dictconv.exe by keyboard, the list in UTF-16"

echo "== A list of $(wc -l <"$work/large.txt") lines, and Alt+F4 at its end"
# Tens of thousands of status texts reach the window; it must still end
# promptly once the dictionary is written, nothing left waiting behind.
press Tab
convert_by_keyboard "$work/large.txt" "$work/large.DAW"
wait_file "$work/large.DAW" 120
same_as_linux "$work/large.DAW" "dictconv.exe by keyboard" "$work/large-linux.DAW"
# The run's end handled: the summary names the new dictionary.
poll 120 window_shows 'Dictionary Converter' "Wrote $(windows_name "$work/large.DAW")" ||
  fail "the window did not show the end of the run on $work/large.txt"
press alt+F4
closed_after=$SECONDS
window_exit
[ "$code" -eq 0 ] || fail "the window ended with exit code $code after Alt+F4, not 0"
echo "Alt+F4: exit code 0 after $((SECONDS - closed_after)) s"

echo "== A missing word list (Alt+D, Enter): the error box, then exit code 1"
start_window
# This time Alt+D goes to the dictionary field, and Enter there presses Convert.
enter_text "$(windows_name "$work/Wörter/fehlt ½.txt")"
press alt+d
enter_text "$(windows_name "$work/fehlt.DAW")"
press Return
box=$(wait_window 'Application Error' 60) || fail "no \"Application Error\" box within 60 s"
focus_window "$box" || fail "the error box did not take the keyboard"
press Return
window_exit
[ "$code" -eq 1 ] || fail "the window ended with exit code $code after the error box, not 1"
[ ! -e "$work/fehlt.DAW" ] || fail "a dictionary was left behind by the failed conversion"
echo "error box, Enter: exit code 1"

echo "== The command line: a word list named, --version, an unknown option"
# Named without a folder in the program's own folder, which the window
# leaves for Documents, the word list is still the one in the program's
# folder: a copy of the program, outside the build tree where the script
# looks for it.
program_dir=$(mktemp -d)
cp "$window_exe" "$program_dir/dictconv.exe"
cp "$wordlist" "$program_dir/list.txt"
(cd "$program_dir" && exec timeout 180 wine dictconv.exe list.txt) &
window_pid=$!
window_id=$(wait_window 'Dictionary Converter' 60) || fail "started with a word list, the window did not appear within 60 s"
focus_window "$window_id" || fail "the window did not take the keyboard"
texts=$(window_texts 'Dictionary Converter')
grep -qxF "$(windows_name "$program_dir/list.txt")" <<<"$texts" &&
  grep -qxF "$(windows_name "$program_dir/list.DAW")" <<<"$texts" ||
  fail "started with list.txt in its folder, the window shows: $texts"
press alt+F4
window_exit
[ "$code" -eq 0 ] || fail "the window started with a word list ended with exit code $code after Alt+F4, not 0"
echo "dictconv.exe list.txt in its folder: $(windows_name "$program_dir/list.txt") and list.DAW in the fields"
# The answers come in a message box captioned as the window, closed by Enter.
answer_box() {
  start_window "$@"
  texts=$(window_texts 'Dictionary Converter')
  press Return
  window_exit
}
window_version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
answer_box --version
grep -qxF "dictconv (Dictionary Converter) $window_version" <<<"$texts" || fail "dictconv.exe --version shows: $texts"
[ "$code" -eq 0 ] || fail "dictconv.exe --version ended with exit code $code, not 0"
echo "dictconv.exe --version: dictconv (Dictionary Converter) $window_version, exit code 0"
answer_box --bogus
grep -qxF "dictconv: unrecognized option '--bogus'" <<<"$texts" || fail "dictconv.exe --bogus shows: $texts"
[ "$code" -eq 2 ] || fail "dictconv.exe --bogus ended with exit code $code, not 2"
echo "dictconv.exe --bogus: the usage error, exit code 2"

echo "== Alt+F4 while a conversion runs: the run's end takes the question away"
# Converts $1 into $2 by keyboard and presses Alt+F4 at once: the question
# "A conversion is running. Stop it and quit?" comes up and is left open.
# Alt+F4 follows Convert's key by 30 ms in the window's own queue, while the
# run of millions of lines lasts seconds. (A word list through a named pipe
# would hold the run for as long as the test likes, but Wine ends a read of
# a pipe opened as a file now and then as if the list ended.)
convert_and_close() {
  start_window
  enter_text "$(windows_name "$1")"
  press Tab Tab
  enter_text "$(windows_name "$2")"
  press Tab Tab
  timeout 60 xdotool key --delay 30 space alt+F4
}
one_window() { [ "$(windows_named 'Dictionary Converter')" -eq 1 ]; }
convert_and_close "$work/large.txt" "$work/question.DAW"
wait_file "$work/question.DAW" 120
poll 60 one_window || true
case $(windows_named 'Dictionary Converter') in
  0) fail "the window closed on Alt+F4 during the conversion without asking" ;;
  1) ;;
  *) fail "the question stayed open after the conversion had ended" ;;
esac
poll 60 window_shows 'Dictionary Converter' "Wrote $(windows_name "$work/question.DAW")" ||
  fail "no summary after the question went"
press alt+F4
window_exit
[ "$code" -eq 0 ] || fail "the window ended with exit code $code, not 0"
echo "completed: the question gone with the run, the summary shown, Alt+F4 then closes"
(cat "$work/large.txt" && printf 'bad\001line\n') >"$work/bad.txt"
convert_and_close "$work/bad.txt" "$work/bad.DAW"
box=$(wait_window 'Application Error' 120) || fail "no \"Application Error\" box within 120 s"
poll 60 one_window || fail "the question stands beside the error box"
[ -n "$(windows_captioned 'Application Error')" ] || fail "the error box went with the question"
focus_window "$box" || fail "the error box did not take the keyboard"
press Return
window_exit
[ "$code" -eq 1 ] || fail "the window ended with exit code $code after the error box, not 1"
echo "failed: the error box alone, Enter: exit code 1"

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

setup=$(bash "$root/scripts/windows-installer.sh" "$build" "$build/installer")
folder="$WINEPREFIX/drive_c/Program Files/Dictionary Converter"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DictionaryConverter'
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
# The texts the installer's window shows now, one a line.
setup_texts() { timeout 30 wine "$show_texts" 'Dictionary Converter Setup' 2>/dev/null | tr -d '\r'; }
# Waits up to $2 seconds for the installer's window to show the line $1.
wait_setup_page() {
  poll "$2" window_shows 'Dictionary Converter Setup' "$1" || fail "the installer did not show \"$1\" within $2 s"
}
# Runs makedawg as a command prompt the user opens would: by its name alone.
command_prompt_makedawg() { (cd "$work" && timeout 60 wine cmd /c makedawg --version 2>/dev/null | tr -d '\r'); }
! command_prompt_makedawg | grep -q '^makedawg' || fail "makedawg is found in a command prompt before the install"
# The user's PATH as a user has it: entries of their own, one to expand.
user_path() { timeout 30 wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | grep -i 'Path'; }
timeout 30 wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\Mine;%USERPROFILE%\bin' /f >/dev/null 2>&1 ||
  fail "could not set the user's PATH"
path_before=$(user_path)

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
window_id=$(wait_window 'Dictionary Converter' 60) || fail "the installer's last page did not start the window"
focus_window "$window_id" || fail "the window did not take the keyboard"
# A dictionary name without a folder: it goes into the user's Documents.
convert_by_keyboard "$work/words.txt" bare.DAW
dictionary_made() { [ -e "$documents/$1" ] || [ -e "$folder/$1" ]; }
poll 60 dictionary_made bare.DAW || true
[ ! -e "$folder/bare.DAW" ] || fail "a dictionary named without a folder went into Program Files"
[ -e "$documents/bare.DAW" ] || fail "no bare.DAW in Documents after 60 s"
same_as_linux "$documents/bare.DAW" "dictconv.exe from the installer's last page, a name without a folder"
press alt+F4
no_window() { [ "$(windows_named 'Dictionary Converter')" -eq 0 ]; }
poll 60 no_window || fail "the window did not close on Alt+F4"
timeout 60 wineserver -w
# The Start menu's shortcut starts it the same way.
(cd "$work" && timeout 60 wine start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Dictionary Converter.lnk') ||
  fail "the Start-menu shortcut did not start"
window_id=$(wait_window 'Dictionary Converter' 60) || fail "the Start-menu shortcut did not start the window"
focus_window "$window_id" || fail "the window did not take the keyboard"
convert_by_keyboard "$work/words.txt" shortcut.DAW
poll 60 dictionary_made shortcut.DAW || true
[ ! -e "$folder/shortcut.DAW" ] || fail "started from the Start menu, a dictionary named without a folder went into Program Files"
same_as_linux "$documents/shortcut.DAW" "dictconv.exe from the Start menu, a name without a folder"
press alt+F4
timeout 60 wineserver -w
version=$(command_prompt_makedawg)
[[ "$version" == makedawg* ]] || fail "after the install, \"makedawg --version\" in a command prompt gave: $version"
echo "command prompt: $version"
timeout 120 wine 'C:\Program Files\Dictionary Converter\Uninstall.exe' /S || fail "the uninstaller failed"
# The uninstaller goes on from a copy of itself; wait until it is done.
timeout 60 wineserver -w
[ ! -e "$folder" ] || fail "the uninstaller left $folder: $(ls -A "$folder")"
! command_prompt_makedawg | grep -q '^makedawg' || fail "makedawg is still found in a command prompt after the uninstall"
[ "$(user_path)" = "$path_before" ] || fail "the user's PATH was $path_before, after the uninstall it is $(user_path)"
[ -e "$documents/bare.DAW" ] || fail "the uninstaller took the user's dictionary from Documents"
echo "installed by keyboard, used, uninstalled: the PATH as before, the user's dictionaries kept"

echo "== The installer, silently"
unset DISPLAY
timeout 30 wine reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true
timeout 120 wine "$setup" /S || fail "the installer failed"
timeout 60 wineserver -w
for program in dictconv.exe makedawg.exe dawg.exe LICENSE.txt Uninstall.exe; do
  [ -f "$folder/$program" ] || fail "the installer put no $program into Program Files"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dictionary Converter.lnk" ] ||
  fail "no Start-menu shortcut"
timeout 30 wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no Apps & features entry"
! command_prompt_makedawg | grep -q '^makedawg' || fail "the silent install put makedawg into the PATH unasked"
[ -z "$(user_path)" ] || fail "the silent install made a user PATH unasked: $(user_path)"
(cd "$work" && timeout 120 wine 'C:\Program Files\Dictionary Converter\makedawg.exe' -q "$(windows_name "$work/words.txt")" installed.DAW 2>/dev/null) ||
  fail "the installed makedawg.exe failed"
same_as_linux "$work/installed.DAW" "the installed makedawg.exe"
# A PATH longer than the installer can hold is left as it is, not cut.
long_path="C:\\$(printf 'x%.0s' $(seq 1100))"
timeout 30 wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null 2>&1 ||
  fail "could not set the user's PATH"
path_before=$(user_path)
timeout 120 wine "$setup" /S /ADDTOPATH || fail "the installer failed"
timeout 60 wineserver -w
[ "$(user_path)" = "$path_before" ] || fail "the installer changed a PATH of ${#long_path} characters"
# A file the user put into the folder is not the uninstaller's to take.
echo mine >"$folder/mine.txt"
timeout 120 wine 'C:\Program Files\Dictionary Converter\Uninstall.exe' /S || fail "the uninstaller failed"
timeout 60 wineserver -w
[ "$(ls -A "$folder")" = mine.txt ] || fail "the uninstaller left or took other than the user's file: $(ls -A "$folder")"
[ "$(user_path)" = "$path_before" ] || fail "the uninstaller changed a PATH of ${#long_path} characters"
timeout 30 wine reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true
rm -rf "$folder"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dictionary Converter.lnk" ] ||
  fail "the uninstaller left the Start-menu shortcut"
! timeout 30 wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left the Apps & features entry"
echo "installed, used and uninstalled: $(basename "$setup")"
