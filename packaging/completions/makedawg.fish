# fish completion for makedawg: its options, and files for the word list and
# the dictionary.
complete -c makedawg -s q -l quiet -d "Show no progress and no summary text"
complete -c makedawg -l json -d "Print the summary as one JSON object"
complete -c makedawg -s h -l help -d "Show the help"
complete -c makedawg -l version -d "Show the version"
