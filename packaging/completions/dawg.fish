# fish completion for dawg: the commands, their options, and dictionary files
# where a dictionary is expected.
set -l commands info check list has prefix anagram match

complete -c dawg -f
complete -c dawg -n "not __fish_seen_subcommand_from $commands" -a "$commands"
complete -c dawg -s h -l help -d "Show the help, or the command's help"
complete -c dawg -n "not __fish_seen_subcommand_from $commands" -l version -d "Show the version"
complete -c dawg -n "__fish_seen_subcommand_from anagram" -s m -l min -x -d "List words of N letters or more"
complete -c dawg -n "__fish_seen_subcommand_from info" -l json -d "Print the figures as one JSON object"
# The dictionary: the first operand after the command.
complete -c dawg -n "__fish_seen_subcommand_from $commands; and test (count (__fish_dawg_operands)) -eq 1" -F

function __fish_dawg_operands
    # The operands so far, the command included, without options and --min's value.
    set -l words (commandline -opc)
    set -e words[1]
    set -l skip 0
    for word in $words
        if test $skip -eq 1
            set skip 0
        else if contains -- $word -m --min
            set skip 1
        else if not string match -q -- '-*' $word
            echo $word
        end
    end
end
