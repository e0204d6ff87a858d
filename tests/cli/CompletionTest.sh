#!/usr/bin/env bash
# The bash completion of dawg and makedawg, called as bash calls it: with
# COMP_WORDS and COMP_CWORD set for a command line, in a folder of a few
# files, each answer (COMPREPLY, sorted) against the expected one; then the
# fish and zsh completion on such lines, where those shells are there.
#   CompletionTest.sh COMPLETIONS_DIR [BASH_COMPLETION]
set -uo pipefail
completions=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
framework=${2:-/usr/share/bash-completion/bash_completion}
[ -r "$framework" ] || { echo "no $framework (apt-get install bash-completion)"; exit 1; }
# shellcheck source=/dev/null
source "$framework"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# bash-completion finds each file by the program's name in a completions
# folder, as it finds the installed ones, when the program is first completed.
mkdir -p "$scratch/user/completions"
cp "$completions/dawg" "$completions/makedawg" "$scratch/user/completions/"
export BASH_COMPLETION_USER_DIR=$scratch/user
for program in dawg makedawg; do
    if ! __load_completion "$program" || ! complete -p "$program" | grep -q -- "-F _$program "; then
        echo "FAIL: bash-completion does not load the completion of $program by its name"
        failures=$((failures + 1))
    fi
done

mkdir "$scratch/files"
cd "$scratch/files" || exit 1
mkdir lists
touch words.DAW old.daw list.txt -- -odd.txt

# expect "COMMAND LINE|" "ANSWER..." : the line up to the cursor, the last
# word the one being completed ("" after a space).
expect() {
    local line=$1
    shift
    local expected
    expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line': got [$got], expected [$expected]"
        failures=$((failures + 1))
    fi
}

commands=(anagram check has info list match prefix)
expect "dawg " "${commands[@]}"
expect "dawg a" anagram
expect "dawg -" --help --version
expect "dawg --min 3 an" anagram
# The dictionary: .DAW files, in either case, and folders to walk into.
expect "dawg info " lists old.daw words.DAW
expect "dawg check w" words.DAW
expect "dawg anagram -m 3 " lists old.daw words.DAW
# Each command's own options.
expect "dawg info words.DAW -" --json --help
expect "dawg anagram words.DAW tac -" --min --help
expect "dawg list words.DAW --" --help
# No guesses for a count, a word, a rack or a pattern.
expect "dawg anagram words.DAW tac --min "
expect "dawg anagram words.DAW tac -m "
expect "dawg has words.DAW "
expect "dawg match words.DAW c"
# After "--" an operand may begin with a dash.
expect "dawg has words.DAW -- -"

expect "makedawg -" --letters --quiet --json --help --version
expect "makedawg --j" --json
# The value of --letters: the common set; a file after it.
expect "makedawg --letters " a-z
expect "makedawg -l " a-z
expect "makedawg --letters=" a-z
expect "makedawg -l a-z l" list.txt lists
expect "makedawg " -odd.txt list.txt lists old.daw words.DAW
expect "makedawg -q l" list.txt lists
expect "makedawg -q -- -" -odd.txt

# The fish completion, where fish is there: its answers to the same kind of
# command lines, through "complete -C".
fish_expect() {
    local line=$1
    shift
    local expected got
    expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    got=$(fish --no-config -c "source '$completions/dawg.fish'; source '$completions/makedawg.fish'; complete -C '$line'" |
        cut -f1 | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$expected" ]]; then
        echo "FAIL (fish): '$line': got [$got], expected [$expected]"
        failures=$((failures + 1))
    fi
}
if command -v fish >/dev/null; then
    fish_expect "dawg " "${commands[@]}"
    fish_expect "dawg info " -odd.txt list.txt lists/ old.daw words.DAW
    fish_expect "dawg -m 3 anagram w" words.DAW
    fish_expect "dawg anagram words.DAW t"
    fish_expect "dawg anagram words.DAW t --" --help --min
    fish_expect "dawg info words.DAW --" --help --json
    fish_expect "makedawg --" --help --json --letters --quiet --version
    fish_expect "makedawg --letters " a-z
    fish_expect "makedawg l" list.txt lists/
else
    echo "fish not found: its completion not checked"
fi

# The zsh completion, where zsh is there, through an interactive zsh on a
# pseudo-terminal (ZshCompletion.zsh).
zsh_expect() {
    local line=$1
    shift
    local expected got
    expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    got=$(timeout 20 zsh -f "$here/ZshCompletion.zsh" "$completions" "$PWD" "$line" | sed '/^$/d' | sort -u |
        tr '\n' ' ')
    if [[ $got != "$expected" ]]; then
        echo "FAIL (zsh): '$line': got [$got], expected [$expected]"
        failures=$((failures + 1))
    fi
}
if command -v zsh >/dev/null; then
    zsh_expect "dawg " "${commands[@]}"
    zsh_expect "dawg -" --help --version -h
    zsh_expect "dawg info " lists old.daw words.DAW
    zsh_expect "dawg anagram -m 3 w" words.DAW
    zsh_expect "dawg info words.DAW -" --help --json -h
    zsh_expect "dawg anagram words.DAW t -" --help --min -h -m
    zsh_expect "dawg has words.DAW "
    zsh_expect "dawg match words.DAW c"
    # zsh offers a file that begins with a dash as well.
    zsh_expect "makedawg -" --help --json --letters --quiet --version -h -l -q -odd.txt
    zsh_expect "makedawg --letters " a-z
    zsh_expect "makedawg l" list.txt lists
else
    echo "zsh not found: its completion not checked"
fi

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "all completions as expected"
