#!/usr/bin/env bash
# Runs the real program under Xvfb, with Openbox as the window manager, and
# uses it as a person would: clicks into the two fields, types the names,
# presses Convert, waits for the status text, and takes a screenshot; then
# once more pressing Enter in the dictionary field instead of Convert; then
# the same for a missing word list, which must end in the error box and, once
# it is closed, exit code 1. Then as a new user finds it: --help and
# --version without a display, and a command line it cannot use refused
# without one too, one it can use refused with the reason and exit code 1;
# at 200 % on a small screen, started within the screen;
# started the way its desktop entry starts it,
# with a file; both file dialogs, where they open and what the keyboard and
# the first click do after Enter closed one; the summary after a conversion;
# and Alt+F4 during a conversion that then ends by itself. Controls are found
# and texts read through the accessibility bus (AT-SPI), as a screen reader does.
#   WindowUnderX.sh DICTCONV MAKEDAWG SCREENSHOT_FOLDER
# Exits 77 (skipped) when Xvfb, Openbox, xdotool, xprop, xwininfo, ImageMagick, D-Bus,
# AT-SPI or python3-dbus is missing.
set -euo pipefail
program=$(realpath "$1")
makedawg=$(realpath "$2")
shots=$(realpath -m "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
accessible=("/usr/bin/python3" "$here/Accessible.py")
entry=$here/../../../packaging/dictconv.desktop

for tool in Xvfb openbox xdotool xprop xwininfo import dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "skipped: python3-dbus is not installed"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*"; exit 1; }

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

# Without -noreset the server starts afresh whenever its last client goes,
# refusing connections meanwhile: the window manager, starting just as the
# accessibility bus's launcher lets go of the display, would find none.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
poll 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus" 2>/dev/null
pids+=("$(sed -n 2p "$work/bus")")
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
# A window manager, as on a desktop: Alt+F4 closes the active window, and a
# closed dialog gives the focus back to the window under it.
openbox --sm-disable >"$work/openbox" 2>&1 &
pids+=($!)
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
poll 30 window_manager_runs || fail "the window manager did not start: $(cat "$work/openbox")"
# Qt offers its controls to the accessibility bus even with no screen reader.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
# What the X and accessibility libraries keep until exit is not ours to judge.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
mkdir -p "$shots"

# The ids of the visible windows that xdotool search finds with the
# arguments given (--name PATTERN, --class NAME), one a line, nothing when
# there are none. A window that goes while the search looks at it, such as
# one of a program just ended, ends xdotool with an X error: the search is
# then made again, for a minute at most.
visible_windows() {
  local found
  for _ in $(seq 600); do
    if found=$(xdotool search --onlyvisible "$@" 2>&1); then
      printf '%s\n' "$found"
      return 0
    fi
    [[ $found == *"X Error"* ]] || return 0
    sleep 0.1
  done
  return 1
}
window_shown() { [ -n "$(visible_windows --name "$1")" ]; }

# Clicks at the centre of what Accessible.py found.
click_at() {
  local where
  where=$("${accessible[@]}" "$@") || fail "no control for: $*"
  # shellcheck disable=SC2086
  xdotool mousemove $where click 1
}

# Starts the program in the work folder, with the arguments given, and waits
# for its window.
start() {
  (cd "$work" && exec "$program" "$@") 2>"$work/stderr" &
  app=$!
  pids+=("$app")
  poll 60 window_shown "^Dictionary Converter\$" || fail "the window never showed: $(cat "$work/stderr")"
  "${accessible[@]}" wait "Convert" 60 >/dev/null || fail "the window's controls never reached the accessibility bus"
}

# Types text into the field beside label, replacing what it held.
fill() {
  click_at beside "$1"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$2"
}

# The text of the field named label (its first line of Accessible.py's answer).
field_text() {
  "${accessible[@]}" text "$1" | sed -n 1p
}

# Waits until the visible window named title (a whole name) is there, or gone.
wait_window() {
  poll 60 window_shown "^$1\$" || fail "no window \"$1\" showed"
}
no_window() {
  local found
  found=$(visible_windows --name "^$1\$") && [ -z "$found" ]
}
wait_no_window() {
  poll 60 no_window "$1" || fail "the window \"$1\" stayed"
}
# True while the program shows a popup, a window the window manager does
# not manage, such as a name completion list.
popup_shown() {
  local window
  for window in $(visible_windows --class dictconv); do
    xwininfo -id "$window" 2>/dev/null | grep -q "Override Redirect State: yes" && return 0
  done
  return 1
}

# Ends the program started last, and waits for it.
finish() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

# Successful conversion: a word list of made-up words that takes a moment.
awk 'BEGIN { srand(3); for (i = 0; i < 300000; i++) { n = 3 + int(rand() * 9); w = "";
       for (j = 0; j < n; j++) w = w sprintf("%c", 97 + int(rand() * 26)); printf "%s\r\n", w } }' >"$work/words.txt"
"$makedawg" -q "$work/words.txt" "$work/expected.bin"
start
fill "Word List Filename:" "words.txt"
fill "Dictionary Filename:" "words.DAW"
click_at center "push button" "Convert"
"${accessible[@]}" wait "Conversion complete." 120 >/dev/null || fail "the status never read \"Conversion complete.\""
import -window root "$shots/window-complete.png"
cmp "$work/words.DAW" "$work/expected.bin" || fail "the window's dictionary differs from the builder's"
"${accessible[@]}" wait "Wrote $work/words.DAW" 60 >/dev/null || fail "no summary naming $work/words.DAW"
kill "$app"
wait "$app" 2>/dev/null || true
left=$(cd "$work" && ls | grep -v -x -e words.txt -e words.DAW -e expected.bin -e display -e bus -e openbox -e stderr || true)
[ -z "$left" ] || fail "files left behind: $left"
echo "conversion: the status read \"Conversion complete.\" and the dictionary is the builder's"

# Enter in a field presses Convert, as in a Windows dialog.
rm -f "$work/words.DAW"
start
fill "Word List Filename:" "words.txt"
fill "Dictionary Filename:" "words.DAW"
xdotool key --clearmodifiers Return
"${accessible[@]}" wait "Conversion complete." 120 >/dev/null || fail "Enter in the dictionary field did not convert"
cmp "$work/words.DAW" "$work/expected.bin" || fail "the dictionary made after Enter differs from the builder's"
kill "$app"
wait "$app" 2>/dev/null || true
echo "keyboard: Enter in the dictionary field converted the list"

# Missing word list: the error box, and exit code 1 once it is closed.
start
fill "Word List Filename:" "missing.txt"
fill "Dictionary Filename:" "missing.DAW"
click_at center "push button" "Convert"
message=$("${accessible[@]}" wait "File not found" 60) || fail "no error box saying \"File not found\""
import -window root "$shots/window-error.png"
click_at center "push button" "OK"
status=0
wait "$app" || status=$?
[ "$status" -eq 1 ] || fail "the program ended with exit code $status after the error box, not 1"
[ ! -e "$work/missing.DAW" ] || fail "a dictionary was made from a missing word list"
echo "error path: the box said \"${message//$'\n'/ / }\", and the program ended with exit code 1"

# --help and --version need no display, and a bad option is refused with 2.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help) || fail "--help failed without a display"
[[ $help == "Usage: dictconv "* ]] || fail "--help printed: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version) || fail "--version failed without a display"
[[ $version == "dictconv (Dictionary Converter) "* ]] || fail "--version printed: $version"
status=0
"$program" --no-such-option 2>"$work/usage" || status=$?
[ "$status" -eq 2 ] && grep -q "Try 'dictconv --help'" "$work/usage" || fail "a bad option gave $status: $(cat "$work/usage")"
# Without a display too, where Qt could not start: the reason, not an abort.
for bad in --bogus -x "one.txt two.txt"; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" $bad 2>"$work/usage" || status=$?
  [ "$status" -eq 2 ] && grep -q "Try 'dictconv --help'" "$work/usage" ||
    fail "without a display, $bad gave $status: $(cat "$work/usage")"
done
# A command line it can use, without a display: the reason in the
# program's own words and exit code 1, not Qt's abort (134) and core dump.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$work/words.txt" 2>"$work/no-display" || status=$?
[ "$status" -eq 1 ] &&
  grep -qxF "dictconv: the window cannot be shown: no display could be opened (DISPLAY is not set, WAYLAND_DISPLAY is not set)" \
    "$work/no-display" || fail "without a display, the window gave $status: $(cat "$work/no-display")"
echo "command line: --help and --version without a display, a bad option refused with 2, with a display or without;"
echo "  without a display the window says so and exits 1"

# Started as the desktop entry starts it, with a file whose name is longer
# than the fields: the word list and its dictionary name are filled in, each
# field showing its end; the window is a frame with the program's icon.
long="$work/a folder with a rather long name for word lists/and one more folder inside it"
mkdir -p "$long"
printf 'cat\r\ndog\r\n' >"$long/listed.txt"
command=$(sed -n 's/^Exec=//p' "$entry")
[[ $command == "dictconv %f" ]] || fail "the desktop entry runs \"$command\", not \"dictconv %f\""
grep -qx "StartupWMClass=dictconv" "$entry" || fail "the desktop entry names no window class"
start "$long/listed.txt"
[ "$(field_text "Word List Filename:")" = "$long/listed.txt" ] || fail "the word list field holds \"$(field_text "Word List Filename:")\""
[ "$(field_text "Dictionary Filename:")" = "$long/listed.DAW" ] || fail "the dictionary field holds \"$(field_text "Dictionary Filename:")\""
for label in "Word List Filename:" "Dictionary Filename:"; do
  caret=$("${accessible[@]}" text "$label" | tail -n 1)
  [[ $caret =~ ^caret\ ([0-9]+)\ of\ ([0-9]+)$ && ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]] ||
    fail "the field \"$label\" does not show the end of its name ($caret)"
done
[ "$("${accessible[@]}" role "Dictionary Converter")" = "frame" ] ||
  fail "the window's role is \"$("${accessible[@]}" role "Dictionary Converter")\", not a frame"
window=$(visible_windows --name "^Dictionary Converter\$" | head -n 1)
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *"Icon ("* ]] || fail "the window has no icon"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"dictconv"'* ]] || fail "the window's class is $class"
import -window root "$shots/window-long-names.png"
finish
echo "desktop entry: started with a file, both names filled in and showing their end; a frame with an icon"

# At 200 %, the design's place would put half the window beyond the
# screen's right edge: it starts moved onto the screen, the Select buttons
# and Convert within reach.
QT_SCALE_FACTOR=2 start
read -r width height < <(xdotool getdisplaygeometry)
window=$(xdotool search --onlyvisible --name "^Dictionary Converter\$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
(( X >= 0 && Y >= 0 && X + WIDTH <= width && Y + HEIGHT <= height )) ||
  fail "at 200 % the window is at $X,$Y, $WIDTH x $HEIGHT, on a screen of $width x $height"
for button in "Select Word List Filename" "Select Dictionary Filename" "Convert"; do
  read -r x y < <("${accessible[@]}" center "push button" "$button") || fail "no button \"$button\" at 200 %"
  (( x > 0 && x < width && y > 0 && y < height )) || fail "at 200 % \"$button\" is at $x,$y, off the screen"
done
import -window root "$shots/window-200-percent.png"
finish
echo "200 %: the window starts on the screen, at $X,$Y"

# The file dialogs, as a new user meets them. The Open dialog opens in the
# folder of the name in the field; Enter while the name completion list is
# open chooses the file, and the window takes the keys and the first click.
mkdir -p "$work/lists"
printf "cat\r\nit's\r\ndog\r\ncat\r\n" >"$work/lists/small.txt"
printf 'cow\r\n' >"$work/lists/other.txt"
start
fill "Word List Filename:" "lists/not-yet.txt"
click_at center "push button" "Select Word List Filename"
wait_window "Open"
"${accessible[@]}" wait "other.txt" 60 >/dev/null || fail "the Open dialog did not open in the folder of the typed name"
# Typed as a whole name, so that this holds wherever the dialog opened.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "$work/lists/small.txt"
poll 60 popup_shown || fail "the Open dialog showed no completion list for the typed name"
xdotool key --clearmodifiers Return
wait_no_window "Open"
[ "$(field_text "Word List Filename:")" = "$work/lists/small.txt" ] || fail "the word list field holds \"$(field_text "Word List Filename:")\""
[ "$(field_text "Dictionary Filename:")" = "$work/lists/small.DAW" ] || fail "the dictionary field holds \"$(field_text "Dictionary Filename:")\""
fill "Dictionary Filename:" "typed.DAW"
[ "$(field_text "Dictionary Filename:")" = "typed.DAW" ] ||
  fail "after the Open dialog the keys did not reach the window: the field holds \"$(field_text "Dictionary Filename:")\""
# The Save dialog, with the field empty, opens in the folder last chosen.
fill "Dictionary Filename:" ""
xdotool key --clearmodifiers BackSpace
click_at center "push button" "Select Dictionary Filename"
wait_window "Save As"
"${accessible[@]}" wait "other.txt" 60 >/dev/null || fail "the Save dialog did not open in the folder last chosen"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "$work/lists/other"
poll 60 popup_shown || fail "the Save dialog showed no completion list for the typed name"
xdotool key --clearmodifiers Return
wait_no_window "Save As"
[ "$(field_text "Dictionary Filename:")" = "$work/lists/other.DAW" ] || fail "the dictionary field holds \"$(field_text "Dictionary Filename:")\""
# One click on Convert converts; the summary says where the file went and
# what it holds, beside the status text.
click_at center "push button" "Convert"
"${accessible[@]}" wait "Conversion complete." 60 >/dev/null || fail "the first click on Convert after the Save dialog did nothing"
[ -s "$work/lists/other.DAW" ] || fail "no $work/lists/other.DAW"
summary=$("${accessible[@]}" wait "Wrote $work/lists/other.DAW" 60) || fail "no summary naming $work/lists/other.DAW"
expected="Wrote $work/lists/other.DAW
Words: 3, Duplicates: 1, Records: $(( $(stat -c %s "$work/lists/other.DAW") / 4 - 1 )), Bytes: $(stat -c %s "$work/lists/other.DAW")
Warning: 1 word holds bytes outside \"a\"-\"z\"; the first is line 2: \"it's\"
(a stray space or apostrophe is the usual cause)"
[ "$summary" = "$expected" ] || fail "the summary reads: $summary"
"${accessible[@]}" center label "Conversion complete." >/dev/null || fail "the status text is no longer \"Conversion complete.\""
import -window root "$shots/window-summary.png"
finish
echo "dialogs: opened where the names are, Enter with the completion list open left the keys and the first click to the window"
echo "summary: \"${summary//$'\n'/ / }\""

# Alt+F4 during a conversion asks whether to stop it; a conversion that then
# ends by itself takes the question away, and the window stays. The word
# list is a pipe, so the conversion lasts until the test lets it end.
mkfifo "$work/slow.txt"
for ending in completes fails; do
  rm -f "$work/go" "$work/slow.DAW"
  start
  fill "Word List Filename:" "slow.txt"
  fill "Dictionary Filename:" "slow.DAW"
  last='cats'
  [ "$ending" = fails ] && last=$'ca\001ts'
  (printf 'cat\r\ndog\r\n'; while [ ! -e "$work/go" ]; do sleep 0.1; done; printf '%s\r\n' "$last") >"$work/slow.txt" &
  writer=$!
  pids+=("$writer")
  click_at center "push button" "Convert"
  "${accessible[@]}" disabled "push button" "Convert" 60 || fail "Convert started no conversion"
  # Alt+F4 goes to the active window: the converter's, made so first and
  # seen to be so. The conversion waits for the pipe meanwhile.
  window=$(visible_windows --name "^Dictionary Converter\$" | head -n 1)
  timeout 60 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || fail "the window could not be made active"
  active_is_window() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
  poll 60 active_is_window || fail "the window is not the active one"
  xdotool key --clearmodifiers alt+F4
  "${accessible[@]}" wait "A conversion is running. Stop it and quit?" 60 >/dev/null ||
    fail "Alt+F4 during a conversion asked nothing$(kill -0 "$app" 2>/dev/null || echo ", and the program ended")"
  touch "$work/go"
  wait "$writer"
  if [ "$ending" = completes ]; then
    "${accessible[@]}" wait "Conversion complete." 60 >/dev/null || fail "the conversion did not complete"
    "${accessible[@]}" gone "A conversion is running." 60 || fail "the stop question stayed after the conversion completed"
    kill -0 "$app" 2>/dev/null || fail "the window closed"
    "${accessible[@]}" wait "Wrote $work/slow.DAW" 60 >/dev/null || fail "no summary after the question went"
    finish
  else
    "${accessible[@]}" wait "EConvertError" 60 >/dev/null || fail "no error box for the failed conversion"
    "${accessible[@]}" gone "A conversion is running." 60 || fail "the stop question stood beside the error box"
    click_at center "push button" "OK"
    status=0
    wait "$app" || status=$?
    [ "$status" -eq 1 ] || fail "the program ended with exit code $status after the error box, not 1"
  fi
  echo "stop question: went when the conversion $ending"
done
echo "screenshots: $shots/window-complete.png $shots/window-error.png $shots/window-summary.png $shots/window-long-names.png $shots/window-200-percent.png"
