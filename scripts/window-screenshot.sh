#!/usr/bin/env bash
# Makes docs/window.png from the real program: runs dictconv under Xvfb,
# types a word list and a dictionary name, presses Convert and takes the
# window once the conversion is complete, with its summary. Linux only; needs xvfb,
# xdotool and imagemagick, and a build in BUILD_DIR (default: build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${BUILD_DIR:-$root/build}/window/dictconv
output=$root/docs/window.png
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# A list of made-up words with one that holds an apostrophe, so that the
# summary shows its warning too.
awk 'BEGIN { srand(11); for (i = 0; i < 200000; i++) { n = 4 + int(rand() * 8); w = "";
       for (j = 0; j < n; j++) w = w sprintf("%c", 97 + int(rand() * 26)); printf "%s\r\n", w }
       printf "o'"'"'clock\r\n" }' >"$work/words.txt"

(cd "$work" && exec "$program") &
app=$!
window=$(xdotool search --sync --onlyvisible --name "Dictionary Converter" | head -n 1)
# Without a window manager the window sits exactly at 292, 134.
left=292 top=134
click() { xdotool mousemove $((left + $1)) $((top + $2)) click 1; }
click 200 34 && xdotool type --delay 20 "words.txt"
click 200 66 && xdotool type --delay 20 "words.DAW"
click 204 172

# The window grows by the summary's strip when the conversion is complete.
for _ in $(seq 1200); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ "$HEIGHT" -gt 212 ]; then
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root "$work/shot.png"
    mkdir -p "$(dirname "$output")"
    convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -bordercolor "#808080" -border 1 "$output"
    echo "wrote $output"
    exit 0
  fi
  sleep 0.05
done
echo "the summary never showed" >&2
exit 1
