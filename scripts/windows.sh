#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 (the window dictconv.exe
# too), runs their tests under Wine and checks that the Windows build writes,
# for real word lists, the very bytes that the Linux build writes, also for
# names with letters outside the ANSI code page. Installs what it needs from
# Debian's archive when it is missing (MinGW-w64, Wine, GoogleTest;
# "--packages" prints the list).
#   BUILD_DIR  the cross build, its Wine prefix and a Linux reference build
#              (default: build-mingw)
#   WORDLISTS  word lists to compare (default: /usr/share/dict/american-english)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 googletest wamerican cmake ninja-build g++ libgtest-dev
          python3)
if [ "${1:-}" = --packages ]; then
  echo "${packages[*]}"
  exit 0
fi
bash "$root/scripts/deps.sh" "${packages[@]}" ||
  { echo "windows: FAILED: could not install ${packages[*]}" >&2; exit 1; }
for program in x86_64-w64-mingw32-g++-posix wine wineserver python3; do
  command -v "$program" >/dev/null ||
    { echo "windows: FAILED: $program is missing (its package did not install it)" >&2; exit 1; }
done

build=${BUILD_DIR:-$root/build-mingw}
native=$build/linux-reference
jobs=${JOBS:-$(nproc)}
read -r -a wordlists <<<"${WORDLISTS:-/usr/share/dict/american-english}"

# Quiet, headless Wine with a throw-away prefix of this build's own; console
# programs need no X display. Mono and Gecko are never needed. Wine takes
# the command line's names in the locale's encoding: UTF-8.
export LC_ALL=C.UTF-8
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

echo "Cross-building into $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDICTCONV_WINDOW=ON >/dev/null
# Make the prefix before anything else starts Wine: test discovery runs the
# test programs as they are linked, several at once.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# One Wine server for the whole run: a server that ends on its own between
# two test programs can drop the next one as it connects ("recvmsg:
# Connection reset by peer"). Wine's own service processes then live as long
# as the server, so they are started here, holding none of the pipes through
# which the tests' output is read. The trap above stops them all.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1
cmake --build "$build" --parallel "$jobs"

echo "Running the tests under Wine"
# Only a test that Wine dropped (scripts/wine-ctest.py lists what Wine is
# known to drop, and the symptom) is run once more, named in the log; any
# other failure fails the step.
(cd "$build" && python3 "$root/scripts/wine-ctest.py" windows --output-on-failure --no-tests=error \
  --parallel "$jobs" --timeout 600)

# Prints the first file named $1 in the cross build, if any.
find_program_file() {
  find "$build" -path "$native" -prune -o -type f -name "$1" -print | head -n 1
}
windows_tool=$(find_program_file makedawg.exe)
[ -n "$windows_tool" ] || { echo "no makedawg.exe in $build" >&2; exit 1; }

echo "Building the Linux makedawg for comparison"
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_WINDOW=OFF >/dev/null
cmake --build "$native" --parallel "$jobs" --target makedawg >/dev/null
linux_tool=$(find "$native" -type f -name makedawg -perm -u+x | head -n 1)
[ -n "$linux_tool" ] || { echo "no makedawg in $native" >&2; exit 1; }

# Turns a Linux path into the name Wine's drive Z: gives it.
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

work=$build/identity
rm -rf "$work"
mkdir -p "$work"
inputs=()
for list in "${wordlists[@]}"; do
  [ -f "$list" ] || { echo "missing word list $list" >&2; exit 1; }
  inputs+=("$list")
done
# The first list again with CR LF line ends, as Windows editors write it.
sed 's/$/\r/' "${inputs[0]}" >"$work/crlf.txt"
inputs+=("$work/crlf.txt")

status=0
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  "$linux_tool" -q "$input" "$work/$name.linux.DAW"
  # The word list by its absolute Windows name, the dictionary relative to
  # the working folder: both forms of name go through the Windows file layer.
  (cd "$work" && wine "$windows_tool" -q "$(windows_name "$input")" "$name.windows.DAW")
  if cmp -s "$work/$name.linux.DAW" "$work/$name.windows.DAW"; then
    echo "identical: $input ($(stat -c %s "$work/$name.windows.DAW") bytes, makedawg)"
  else
    echo "DIFFERENT: $input: Linux and Windows dictionaries differ (makedawg)" >&2
    cmp "$work/$name.linux.DAW" "$work/$name.windows.DAW" >&2 || true
    status=1
  fi
done
# Names with letters outside the ANSI code page: taken from the command
# line, opened and created, and printed in the messages as they are.
dawg_tool=$(find_program_file dawg.exe)
unicode=$work/Wörter
mkdir -p "$unicode"
cp "${inputs[0]}" "$unicode/słownik ½.txt"
# Without a dictionary name: the one derived from the word list's.
(cd "$work" && wine "$windows_tool" -q "Wörter\słownik ½.txt")
if cmp -s "$work/$(basename "${inputs[0]}").linux.DAW" "$unicode/słownik ½.DAW"; then
  echo "identical: Wörter\słownik ½.txt (makedawg.exe, name outside the ANSI code page)"
else
  echo "DIFFERENT or missing: $unicode/słownik ½.DAW" >&2
  status=1
fi
word=$(sed -n '1000p' "${inputs[0]}" | tr 'A-Z' 'a-z')
if (cd "$work" && wine "$dawg_tool" has "Wörter\słownik ½.DAW" "$word" >/dev/null); then
  echo "dawg.exe reads Wörter\słownik ½.DAW"
else
  echo "dawg.exe could not read Wörter\słownik ½.DAW" >&2
  status=1
fi
# The word list named a second way as the dictionary: refused, the list kept.
cp "${inputs[0]}" "$unicode/dieselbe ½.txt"
if (cd "$work" && wine "$windows_tool" -q "Wörter\dieselbe ½.txt" "Wörter/dieselbe ½.txt" 2>/dev/null); then
  echo "makedawg.exe took Wörter/dieselbe ½.txt as the dictionary of itself" >&2
  status=1
elif cmp -s "${inputs[0]}" "$unicode/dieselbe ½.txt"; then
  echo "makedawg.exe refuses Wörter\dieselbe ½.txt as its own dictionary"
else
  echo "makedawg.exe changed the word list Wörter\dieselbe ½.txt" >&2
  status=1
fi
# A missing file is named in the message with its letters; makedawg's
# failure is exit code 1, dawg's trouble 2.
for program in "$windows_tool" "$dawg_tool"; do
  arguments=("Wörter\fehlt ½.txt")
  expected=1
  [ "$program" = "$windows_tool" ] || { arguments=(info "Wörter\fehlt ½.DAW"); expected=2; }
  message=$(cd "$work" && wine "$program" "${arguments[@]}" 2>&1 >/dev/null) && code=0 || code=$?
  if [ "$code" -eq "$expected" ] && [[ "$message" == *"Wörter\fehlt ½."* ]]; then
    echo "$(basename "$program"): names the missing file: $message"
  else
    echo "$(basename "$program"): exit code $code, message not naming Wörter\fehlt ½: $message" >&2
    status=1
  fi
done
# "-": the word list from standard input and the dictionary to standard
# output, both in binary mode (the list with CR LF line ends, a dictionary
# with bytes 0A and 0D); dawg.exe reads it back from standard input.
first=$(basename "${inputs[0]}")
if (cd "$work" && wine "$windows_tool" -q - - <"$work/crlf.txt" >"$work/streams.DAW") &&
  cmp -s "$work/$first.linux.DAW" "$work/streams.DAW"; then
  echo "identical: makedawg.exe - - (standard input to standard output)"
else
  echo "DIFFERENT: makedawg.exe - - <crlf.txt >streams.DAW" >&2
  status=1
fi
# A letter set given as UTF-8 on the wide command line.
"$linux_tool" -q --letters="a-zé" "${inputs[0]}" "$work/letters.linux.DAW"
if (cd "$work" && wine "$windows_tool" -q --letters="a-zé" - letters.windows.DAW <"${inputs[0]}") &&
  cmp -s "$work/letters.linux.DAW" "$work/letters.windows.DAW"; then
  echo "identical: makedawg.exe --letters=a-zé"
else
  echo "DIFFERENT: makedawg.exe --letters=a-zé" >&2
  status=1
fi
records=$(( $(stat -c %s "$work/$first.linux.DAW") / 4 - 1 ))
checked=$(wine "$dawg_tool" check - <"$work/$first.linux.DAW" 2>&1) || true
if [ "$checked" = "standard input: a dictionary file of $records records" ]; then
  echo "dawg.exe check - reads standard input: $checked"
else
  echo "dawg.exe check - <$first.linux.DAW: $checked" >&2
  status=1
fi
# "/?" shows the help, the program's or after a command the command's;
# after "--" it is an operand.
for case in "$windows_tool|makedawg [OPTION]...|/?" "$dawg_tool|dawg COMMAND|/?" \
  "$dawg_tool|dawg anagram|anagram /?"; do
  IFS='|' read -r program usage arguments <<<"$case"
  read -r -a arguments <<<"$arguments"
  help=$(wine "$program" "${arguments[@]}" 2>&1) && code=0 || code=$?
  if [ "$code" -eq 0 ] && [[ "$help" == "Usage: $usage"* ]]; then
    echo "$(basename "$program") ${arguments[*]}: shows the help"
  else
    echo "$(basename "$program") ${arguments[*]}: exit code $code, not the help: ${help%%$'\n'*}" >&2
    status=1
  fi
done
answer=$(cd "$work" && wine "$dawg_tool" has "Wörter\słownik ½.DAW" -- '/?') && code=0 || code=$?
if [ "$code" -eq 1 ] && [ "$answer" = $'/?\tno' ]; then
  echo "dawg.exe has DICTIONARY -- /?: asks for the word /?"
else
  echo "dawg.exe has DICTIONARY -- /?: exit code $code, $answer" >&2
  status=1
fi
exit "$status"
