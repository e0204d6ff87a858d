#!/usr/bin/env bash
# Quick start: installs what is missing, builds, converts the system's word
# list with makedawg and asks the new dictionary a few questions with dawg.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
wordList=${1:-/usr/share/dict/words}

bash "$root/scripts/deps.sh"
BUILD_DIR="$build" bash "$root/scripts/build.sh"
if [ ! -e "$wordList" ]; then
  echo "run.sh: no word list at $wordList (the wamerican package provides /usr/share/dict/words)" >&2
  exit 1
fi

show() {
  echo "\$ $*"
  "$@"
  echo
}
dictionary="$build/words.DAW"
show "$build/cli/makedawg" "$wordList" "$dictionary"
show "$build/cli/dawg" info "$dictionary"
show "$build/cli/dawg" has "$dictionary" dictionary converter qwxz || true
show "$build/cli/dawg" anagram "$dictionary" listen
show "$build/cli/dawg" match "$dictionary" 'qu?z*'
