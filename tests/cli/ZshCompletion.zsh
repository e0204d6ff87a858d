#!/usr/bin/env zsh
# Prints the matches that zsh's completion offers at the end of a command
# line, one a line: an interactive zsh on a pseudo-terminal (zpty) with the
# completion functions of COMPLETIONS_DIR, in FOLDER, is sent the line and a
# TAB; compadd is wrapped to print what it adds, and the shell exits once the
# completion is done.
#   ZshCompletion.zsh COMPLETIONS_DIR FOLDER 'dawg info '
zmodload zsh/zpty || exit 2
export ZC_DIR=$1 ZC_FOLDER=$2
local line=$3 setup
setup=$(mktemp) || exit 2
trap 'rm -f $setup; zpty -d z 2>/dev/null' EXIT
cat >$setup <<'SETUP'
PROMPT=
cd $ZC_FOLDER
fpath=($ZC_DIR $fpath)
autoload -Uz compinit
compinit -u -D
bindkey '^I' complete-word
zstyle ':completion:*' insert-tab false
zstyle ':completion:*' list-grouped false
completion-done () { print -r -- '<done>'; exit }
comppostfuncs=(completion-done)
compadd () {
    # The calls that only collect matches into an array add nothing.
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
        builtin compadd "$@"
        return $?
    fi
    local -a hits
    builtin compadd -A hits "$@"
    local hit
    for hit in $hits; do print -r -- "<match>$hit"; done
    builtin compadd "$@"
}
print -r -- '<ready>'
SETUP
zpty z zsh -f -i
zpty -w z "source $setup"
local out
while zpty -r z out; do
    [[ $out == '<ready>'* ]] && break
done
zpty -w z "$line"$'\t'
while zpty -r z out; do
    out=${out%$'\r\n'}
    out=${out%$'\n'}
    out=${out%$'\r'}
    [[ $out == *'<done>'* ]] && break
    [[ $out == *"<match>"* ]] && print -r -- ${out#*<match>}
done
