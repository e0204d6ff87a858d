# fish completion for makedawg: its options, the common letter set for
# --letters, and files for the word list and the dictionary.
complete -c makedawg -s l -l letters -x -a "a-z" -d "Keep only the words made of these letters"
complete -c makedawg -s q -l quiet -d "Show no progress and no summary text"
complete -c makedawg -l json -d "Print the summary as one JSON object"
complete -c makedawg -s h -l help -d "Show the help"
complete -c makedawg -l version -d "Show the version"
