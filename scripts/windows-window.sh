#!/usr/bin/env bash
# Drives the Windows window, dictconv.exe, under Wine and Xvfb as a person
# does, by keyboard (xdotool). The view's in-process tests run on the
# display first. Maximised (Alt+Space, X), the window must be drawn anew:
# its Select buttons as before at their new places, its status bar without
# a mark at its old width. Then it types the two names (pastes those with
# letters outside ASCII), Tabs to Convert and presses Space; the dictionary
# must hold the bytes the Linux makedawg writes, for plain names, for names
# with letters outside the ANSI code page, for a list in UTF-16 and for a
# list of millions of lines. A missing word list must bring up the
# "Application Error" box, and Enter on it must end the program with exit
# code 1. Alt+F4 pressed as a conversion starts brings up the stop
# question; the run's end must take it away, leaving the window with the
# summary, or the error box alone when the run fails. Started with a word
# list named without a folder, the window must show it by its full name, in
# the folder it was started in, or in Documents when that is its own, as a
# typed name would be; /? must show the help box, its options a table,
# --version the version with its copyright line, an unknown option the
# usage error (exit codes 0, 0, 2). At 200 % (LogPixels 192) the window must
# start on the screen. Every wait is bounded.
# Installs what it needs from Debian's archive when it is missing
# (MinGW-w64, Wine, Xvfb, xdotool, xclip, ImageMagick; "--packages" prints
# the list). The zip, the installer and the uninstaller have scripts of
# their own: windows-zip.sh, windows-install.sh, windows-uninstall.sh.
#   BUILD_DIR, WORDLIST, WORK_DIR   as scripts/windows-wine.sh says
#   SCREENSHOT  where the picture of the window goes (default:
#               BUILD_DIR/windows-window.png); the picture shows WORK_DIR's names
set -euo pipefail
script=windows-window
. "$(dirname "${BASH_SOURCE[0]}")/windows-wine.sh"
require_programs x86_64-w64-mingw32-g++-posix wine wineserver Xvfb xdotool xclip import convert compare iconv python3
screenshot=${SCREENSHOT:-$build/windows-window.png}

cross_build dictconv makedawg dawg Win32ViewTest ShowWindowTexts
[ -n "$window_exe" ] || fail "no dictconv.exe in $build"
[ -n "$show_texts" ] || fail "no ShowWindowTexts.exe in $build"
prepare_wine
start_display
make_work_folder

echo "== The window in-process: drops, tab stops, places, status texts, long names, summary, dialogs, stop question"
# Skipped without a display in scripts/windows.sh; here they must run.
# Only a test that Wine dropped is run once more, named in the log (see
# scripts/wine-ctest.py).
(cd "$build" && DICTCONV_REQUIRE_DISPLAY=1 timeout 300 python3 "$root/scripts/wine-ctest.py" windows-window \
  -R '^(TWin32ViewTest|Win32Drops/|Win32StopQuestion/)' --no-tests=error --parallel 2 --timeout 120 \
  --output-on-failure) || fail "the in-process tests of the window failed"

echo "== At 200 % (LogPixels 192) the window starts on the screen"
# The design's place, doubled, would put it half beyond the right edge.
set_dpi() {
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "could not set Wine's DPI to $1"
}
set_dpi 192
(cd "$build" && DICTCONV_REQUIRE_DISPLAY=1 timeout 120 python3 "$root/scripts/wine-ctest.py" windows-window \
  -R '^TWin32ViewTest\.WindowStartsOnTheScreen$' --no-tests=error --timeout 60 --output-on-failure -V |
  grep -E '^[0-9]+: at [0-9]+ dpi|tests passed|Failed') ||
  { set_dpi 96; fail "at 200 % the window does not start on the screen"; }
start_window
sleep 0.5
import -window root "$build/windows-window-200-percent.png"
press alt+F4
window_exit
set_dpi 96
echo "200 %: the window on the screen ($build/windows-window-200-percent.png)"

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

# Opens the window's system menu (Alt+Space) and, once it shows, picks the
# entry of the letter $1.
system_menu() {
  press alt+space
  poll 60 popup_open || fail "Alt+Space opened no system menu"
  press "$1"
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

echo "== The command line: a word list named, --help, --version, an unknown option"
# A name without a folder means one thing on the command line and typed in
# the window: the file in the folder the program works in. That is the one
# it was started in, shown in full in the field...
start_window list.txt
texts=$(window_texts 'Dictionary Converter')
grep -qxF "$(windows_name "$work/list.txt")" <<<"$texts" && grep -qxF "$(windows_name "$work/list.DAW")" <<<"$texts" ||
  fail "started in $work with list.txt, the window shows: $texts"
press alt+F4
window_exit
[ "$code" -eq 0 ] || fail "the window started with a word list ended with exit code $code after Alt+F4, not 0"
echo "dictconv.exe list.txt in $(windows_name "$work"): $(windows_name "$work/list.txt") in the field"
# ...and Documents when that is the program's own folder, as the Start menu
# and Explorer start it: a copy of the program, outside the build tree where
# the script looks for it.
program_dir=$(mktemp -d)
cp "$window_exe" "$program_dir/dictconv.exe"
cp "$wordlist" "$program_dir/list.txt"
documents="$(timeout 60 wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\\Documents"
(cd "$program_dir" && exec timeout 180 wine dictconv.exe list.txt) &
window_pid=$!
window_id=$(wait_window 'Dictionary Converter' 60) || fail "started with a word list, the window did not appear within 60 s"
focus_window "$window_id" || fail "the window did not take the keyboard"
texts=$(window_texts 'Dictionary Converter')
grep -qixF "$documents\\list.txt" <<<"$texts" && grep -qixF "$documents\\list.DAW" <<<"$texts" ||
  fail "started with list.txt in its own folder, the window shows, not $documents\\list.txt: $texts"
press alt+F4
window_exit
[ "$code" -eq 0 ] || fail "the window started with a word list ended with exit code $code after Alt+F4, not 0"
echo "dictconv.exe list.txt in its own folder: $documents\\list.txt in the field, as a typed name would be"
# The answers come in a box captioned as the window, closed by Enter.
answer_box() {
  start_window "$@"
  texts=$(window_texts 'Dictionary Converter')
  press Return
  window_exit
}
answer_box /?
for line in "Usage: dictconv [OPTION]... [WORDLIST]" "-h, --help, /?" "show this help and exit" "--version"; do
  grep -qxF -- "$line" <<<"$texts" || fail "dictconv.exe /? shows no line \"$line\": $texts"
done
grep -q "^A name without a folder, given here or typed in the window, " <<<"$texts" ||
  fail "dictconv.exe /? says nothing of names without a folder: $texts"
[ "$code" -eq 0 ] || fail "dictconv.exe /? ended with exit code $code, not 0"
echo "dictconv.exe /?: the help box, its options a table, exit code 0"
window_version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
answer_box --version
grep -qxF "dictconv (Dictionary Converter) $window_version" <<<"$texts" || fail "dictconv.exe --version shows: $texts"
grep -qF "Copyright (c) " <<<"$texts" || fail "dictconv.exe --version shows no copyright line: $texts"
[ "$code" -eq 0 ] || fail "dictconv.exe --version ended with exit code $code, not 0"
echo "dictconv.exe --version: dictconv (Dictionary Converter) $window_version with its copyright line, exit code 0"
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
