#!/usr/bin/env bash
# Quick start: installs what is missing, builds, converts a word list with
# makedawg and asks the new dictionary a few questions with dawg.
#   bash scripts/run.sh [WORDLIST]
# WORDLIST defaults to /usr/share/dict/american-english, which the wamerican
# package installs (and deps.sh with it); /usr/share/dict/words is not used,
# as it names whichever list was installed last.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
wordList=${1:-/usr/share/dict/american-english}

bash "$root/scripts/deps.sh"
BUILD_DIR="$build" bash "$root/scripts/build.sh"
if [ ! -e "$wordList" ]; then
  echo "run.sh: no word list at $wordList (the wamerican package provides /usr/share/dict/american-english)" >&2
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
