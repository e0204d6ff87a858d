#!/usr/bin/env bash
# Runs the real program under Xvfb and uses it as a person would: clicks into
# the two fields, types the names, presses Convert, waits for the status text,
# and takes a screenshot; then once more pressing Enter in the dictionary
# field instead of Convert; then the same for a missing word list, which must
# end in the error box and, once it is closed, exit code 1. Controls are found
# and texts read through the accessibility bus (AT-SPI), as a screen reader does.
#   WindowUnderX.sh DICTCONV CONVERT_DRIVER SCREENSHOT_FOLDER
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, AT-SPI or
# python3-dbus is missing.
set -euo pipefail
program=$(realpath "$1")
driver=$(realpath "$2")
shots=$(realpath -m "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
accessible=("/usr/bin/python3" "$here/Accessible.py")

for tool in Xvfb xdotool import dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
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

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus" 2>/dev/null
pids+=("$(sed -n 2p "$work/bus")")
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
# Qt offers its controls to the accessibility bus even with no screen reader.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
# What the X and accessibility libraries keep until exit is not ours to judge.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
mkdir -p "$shots"

fail() { echo "FAILED: $*"; exit 1; }

# Clicks at the centre of what Accessible.py found.
click_at() {
  local where
  where=$("${accessible[@]}" "$@") || fail "no control for: $*"
  # shellcheck disable=SC2086
  xdotool mousemove $where click 1
}

# Starts the program in the work folder and waits for its window.
start() {
  (cd "$work" && exec "$program") 2>"$work/stderr" &
  app=$!
  pids+=("$app")
  timeout 30 xdotool search --sync --onlyvisible --name "Dictionary Converter" >/dev/null ||
    fail "the window never showed: $(cat "$work/stderr")"
  "${accessible[@]}" wait "Convert" 20 >/dev/null || fail "the window's controls never reached the accessibility bus"
}

# Types text into the field beside label, replacing what it held.
fill() {
  click_at beside "$1"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$2"
}

# Successful conversion: a word list of made-up words that takes a moment.
awk 'BEGIN { srand(3); for (i = 0; i < 300000; i++) { n = 3 + int(rand() * 9); w = "";
       for (j = 0; j < n; j++) w = w sprintf("%c", 97 + int(rand() * 26)); printf "%s\r\n", w } }' >"$work/words.txt"
"$driver" "$work/words.txt" "$work/expected.bin"
start
fill "Word List Filename:" "words.txt"
fill "Dictionary Filename:" "words.DAW"
click_at center "push button" "Convert"
"${accessible[@]}" wait "Conversion complete." 120 >/dev/null || fail "the status never read \"Conversion complete.\""
import -window root "$shots/window-complete.png"
cmp "$work/words.DAW" "$work/expected.bin" || fail "the window's dictionary differs from the builder's"
kill "$app"
wait "$app" 2>/dev/null || true
left=$(cd "$work" && ls | grep -v -x -e words.txt -e words.DAW -e expected.bin -e display -e bus -e stderr || true)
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
message=$("${accessible[@]}" wait "File not found" 30) || fail "no error box saying \"File not found\""
import -window root "$shots/window-error.png"
click_at center "push button" "OK"
status=0
wait "$app" || status=$?
[ "$status" -eq 1 ] || fail "the program ended with exit code $status after the error box, not 1"
[ ! -e "$work/missing.DAW" ] || fail "a dictionary was made from a missing word list"
echo "error path: the box said \"${message//$'\n'/ / }\", and the program ended with exit code 1"
echo "screenshots: $shots/window-complete.png $shots/window-error.png"
