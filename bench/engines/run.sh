#!/usr/bin/env bash
# Times what an engine author's programs do on dictconv beside the same
# programs on dawgdic, marisa and fst, each built against the installed
# library the way a user builds it, pinned to one core: a Boggle solver on
# 10,000 boards, a one-row Scrabble move generator with blanks and
# cross-checks, lookups (half the words absent, in no order and in byte
# order) and opening a dictionary. Checks first that every library gives the
# same answers, then writes bench/engines/results.md.
#
# Usage: bash bench/engines/run.sh
#   BUILD_DIR  build and scratch folder (default: build-engines)
#   CPU        the core every program is pinned to (default: 2)
#   RUNS       timed rounds, each program once a round (default: 7, after a
#              warm-up round)
#   JOBS       build jobs (default: 8)
#   BEFORE     a git revision of this tree whose library is timed beside
#              (built with C++20, as its headers may need), e.g. BEFORE=main
#   WORDS      the word list (default: american-english-insane); its a-z
#              words, lower-cased, sorted and unique, are every library's
#   OPEN_LIST  the word list whose dictionaries are opened (default: polish),
#              all its words, lower-cased, sorted and unique
#   MAX_LOAD   if set, wait up to 10 minutes for the 1-minute load average
#              to drop below it before measuring
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build-engines}
cpu=${CPU:-2}
runs=${RUNS:-7}
jobs=${JOBS:-8}
before=${BEFORE:-}
words_list=${WORDS:-/usr/share/dict/american-english-insane}
open_list=${OPEN_LIST:-/usr/share/dict/polish}
data=$build/data
log=$build/engines.log
results=$root/bench/engines/results.md
mkdir -p "$build" "$data"
: >"$log"

note() { printf '%s\n' "$*" >&2; }
# shellcheck source=bench/peers.sh
. "$root/bench/peers.sh"

peers_install g++ cmake ninja-build time hyperfine dawgdic-tools libdawgdic-dev marisa libmarisa-dev \
    librust-fst-dev cargo rustc wamerican-insane wpolish

# Builds the tree at $1 into $2, installs the library and makedawg into $3,
# and builds the engine programs against that install in $4 (C++ standard $5).
build_dictconv() {
    local source=$1 tree=$2 prefix=$3 engines=$4 standard=$5
    cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_TESTS=OFF \
        -DDICTCONV_WINDOW=OFF -DDICTCONV_PYTHON=OFF >>"$log" 2>&1
    cmake --build "$tree" --parallel "$jobs" >>"$log" 2>&1
    rm -rf "$prefix"
    cmake --install "$tree" --prefix "$prefix" >>"$log" 2>&1
    cmake -S "$root/bench/engines" -B "$engines" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_STANDARD="$standard" >>"$log" 2>&1
    cmake --build "$engines" --parallel "$jobs" >>"$log" 2>&1
}

note "Building the library, its tools and the engine programs (log: $log)"
build_dictconv "$root" "$build/tree" "$build/prefix" "$build/engines" 17
engines=$build/engines
if [ -n "$before" ]; then
    note "Building $before for the figures before"
    rm -rf "$build/before-src"
    mkdir -p "$build/before-src"
    git -C "$root" archive "$before" | tar -x -C "$build/before-src"
    build_dictconv "$build/before-src" "$build/before-tree" "$build/before-prefix" "$build/before-engines" 20
fi
fst_engines=$(peers_cargo_build "$build/fst-engines" "$root/bench/engines/fst" fst-engines)
fst_build=$(peers_cargo_build "$build/fst-build" "$root/bench/fst-build" fst-build)
makedawg=$build/prefix/bin/makedawg
[ -x "$makedawg" ] || makedawg=$build/tree/cli/makedawg

# Every library's dictionaries of the same words: the list's words (with
# "a-z" as $3, only those of a-z), lower-cased, in byte order, each once.
dictionaries() {
    local name=$1 list=$2 letters=${3:-}
    if [ "$letters" = a-z ]; then
        tr A-Z a-z <"$list" | LC_ALL=C grep -x '[a-z]*' | LC_ALL=C sort -u >"$data/$name.txt"
    else
        tr A-Z a-z <"$list" | LC_ALL=C sort -u >"$data/$name.txt"
    fi
    "$makedawg" -q "$data/$name.txt" "$data/$name.DAW" >>"$log" 2>&1
    dawgdic-build "$data/$name.txt" "$data/$name.dic" >>"$log" 2>&1
    marisa-build -o "$data/$name.marisa" "$data/$name.txt" >>"$log" 2>&1
    [ -n "$fst_build" ] && "$fst_build" "$data/$name.txt" "$data/$name.fst"
    return 0
}
note "Making the dictionaries and the inputs"
dictionaries words "$words_list" a-z
dictionaries open "$open_list"
"$engines/make-inputs" "$data/words.txt" "$data/boards.txt" "$data/positions.txt" "$data/queries.txt"
LC_ALL=C sort "$data/queries.txt" >"$data/queries-sorted.txt"

# The programs: name, program, dictionary suffix.
names=(dictconv dawgdic marisa)
programs=("$engines/dictconv-engines" "$engines/dawgdic-engines" "$engines/marisa-engines")
suffixes=(DAW dic marisa)
if [ -n "$fst_engines" ] && [ -n "$fst_build" ]; then
    names+=(fst) programs+=("$fst_engines") suffixes+=(fst)
fi
if [ -n "$before" ]; then
    names=("dictconv before" "${names[@]}")
    programs=("$build/before-engines/dictconv-engines" "${programs[@]}")
    suffixes=(DAW "${suffixes[@]}")
fi
pin="taskset -c $cpu"

note "Checking that every library gives the same answers"
for task in boggle:boards moves:positions; do
    mode=${task%%:*} input=$data/${task#*:}.txt
    expected=""
    for i in "${!names[@]}"; do
        answer=$("${programs[$i]}" "$data/words.${suffixes[$i]}" "$mode" "$input")
        printf '%s\n' "$answer" >"$data/$mode.${suffixes[$i]}.${i}.answer"
        if [ -z "$expected" ]; then
            expected=$answer
        elif [ "$answer" != "$expected" ]; then
            note "${names[$i]} answers \"$answer\" to $mode, ${names[0]} \"$expected\""
            exit 1
        fi
    done
    note "  $mode: every library answers $expected"
done

peers_wait_for_load
load_before=$(peers_loadavg)
report=$build/results.md
{
    printf '# Engine programs on dictconv and its peers\n\n'
    printf 'Every program pinned to cpu %s (`taskset`); `bash bench/engines/run.sh`%s. Load average before: %s.\n\n' \
        "$cpu" "${before:+ with BEFORE=$before}" "$load_before"
    printf 'Words: the a-z words of `%s`, lower-cased, sorted and unique (%s words); every library is given the same list.\n\n' \
        "$(basename "$words_list")" "$(wc -l <"$data/words.txt")"
} >"$report"

# Times each program on one task with hyperfine, interleaved so that a
# change of the machine's load falls on every program alike: RUNS rounds
# after a warm-up, each a hyperfine run of every program once; appends a
# table of the medians, the spread of the rounds, and the ratio to dawgdic.
time_task() {
    local mode=$1 input=$2 title=$3 commands=() i round
    for i in "${!names[@]}"; do
        commands+=(-n "${names[$i]}" "$pin ${programs[$i]} $data/words.${suffixes[$i]} $mode $input")
    done
    note "Timing $mode"
    : >"$build/$mode.rounds"
    for ((round = 0; round <= runs; round++)); do
        hyperfine -N --style basic --runs 1 --export-csv "$build/$mode.round.csv" "${commands[@]}" >>"$log" 2>&1
        [ "$round" -eq 0 ] && continue  # the warm-up
        awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next } { print $col["command"] "\t" $col["mean"] }' \
            "$build/$mode.round.csv" >>"$build/$mode.rounds"
    done
    {
        printf '## %s\n\n' "$title"
        printf '| library | median s | fastest s | slowest s | / dawgdic |\n|---|---|---|---|---|\n'
        awk -F'\t' '{ t[$1, ++n[$1]] = $2; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
            function median(name,   m, i, j, x, v) {
                m = n[name]; for (i = 1; i <= m; i++) v[i] = t[name, i]
                for (i = 2; i <= m; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
                lo[name] = v[1]; hi[name] = v[m]
                return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2 }
            END { for (i = 1; i <= k; i++) med[order[i]] = median(order[i]); d = med["dawgdic"]
                  for (i = 1; i <= k; i++) printf "| %s | %.3f | %.3f | %.3f | %.2f |\n", order[i], med[order[i]], lo[order[i]], hi[order[i]], med[order[i]] / d }' \
            "$build/$mode.rounds"
        printf '\n'
    } >>"$report"
}
time_task boggle "$data/boards.txt" "Boggle: $(wc -l <"$data/boards.txt") boards, 4x4, words of 3 letters or more, \"qu\" on one die face ($(cut -d' ' -f2 "$data/boggle.DAW.0.answer") words found)"
time_task moves "$data/positions.txt" "One-row Scrabble moves: $(wc -l <"$data/positions.txt") positions, a rack of 7 with blanks, cross-checks ($(cut -d' ' -f2 "$data/moves.DAW.0.answer") moves)"

# Runs what each program times itself (lookups, opening) in three rounds,
# every program once a round; prints for each line key (program index and
# what) the best: the most lookups a second, the shortest median open.
passes=3
self_timed() {
    local pass i
    for ((pass = 0; pass < passes; pass++)); do
        for i in "${!names[@]}"; do
            printf '%s shuffled %s\n' "$i" "$($pin "${programs[$i]}" "$data/words.${suffixes[$i]}" lookup "$data/queries.txt" |
                sed 's/.*, \([0-9.]*\) M a second.*/\1/')"
            printf '%s sorted %s\n' "$i" "$($pin "${programs[$i]}" "$data/words.${suffixes[$i]}" lookup "$data/queries-sorted.txt" |
                sed 's/.*, \([0-9.]*\) M a second.*/\1/')"
            printf '%s open %s\n' "$i" "$($pin "${programs[$i]}" "$data/open.${suffixes[$i]}" open 100 |
                sed 's/open: \([0-9.]*\) ms median.*/\1/')"
            case ${names[$i]} in dictconv*)
                printf '%s unchecked %s\n' "$i" "$($pin "${programs[$i]}" "$data/open.DAW" open 100 unchecked |
                    sed 's/open: \([0-9.]*\) ms median.*/\1/')" ;;
            esac
        done
    done | awk '{ key = $1 " " $2; v = $3 + 0
        if (!(key in best) || ($2 ~ /open|unchecked/ ? v < best[key] : v > best[key])) best[key] = v }
        END { for (key in best) print key, best[key] }' >"$build/self-timed"
}
best_of() { awk -v key="$1 $2" '$1 " " $2 == key { print $3 }' "$build/self-timed"; }

note "Timing lookups and opening"
self_timed
{
    printf '## Lookups (a word and one not there for each word of the list): the best of %s rounds, each the best of 5 passes in the program\n\n' "$passes"
    printf '| library | M lookups a second, in no order | M lookups a second, in byte order |\n|---|---|---|\n'
    for i in "${!names[@]}"; do
        printf '| %s | %s | %s |\n' "${names[$i]}" "$(best_of "$i" shuffled)" "$(best_of "$i" sorted)"
    done
    printf '\n## Opening the dictionary of `%s` (all its %s words, lower-cased): the best of %s rounds, each the median of 100 opens in the program\n\n' \
        "$(basename "$open_list")" "$(wc -l <"$data/open.txt")" "$passes"
    printf '| library | how | ms |\n|---|---|---|\n'
    for i in "${!names[@]}"; do
        case ${names[$i]} in
        dictconv*)
            printf '| %s | TDictionary::Open, checked | %s |\n' "${names[$i]}" "$(best_of "$i" open)"
            printf '| %s | TDictionary::Open, unchecked | %s |\n' "${names[$i]}" "$(best_of "$i" unchecked)"
            continue ;;
        dawgdic) how="Dictionary::Read from a file stream" ;;
        marisa) how="Trie::mmap" ;;
        fst) how="fs::read and Fst::from_bytes" ;;
        esac
        printf '| %s | %s | %s |\n' "${names[$i]}" "$how" "$(best_of "$i" open)"
    done
    printf '\n## Lines of each move generator\n\n'
    printf 'Between the markers `move generator` and `end of move generator`, without blank and comment lines.\n\n'
    printf '| library | lines |\n|---|---|\n'
    for source in DictconvEngines.cpp:dictconv DawgdicEngines.cpp:dawgdic MarisaEngines.cpp:marisa fst/src/main.rs:fst; do
        printf '| %s | %s |\n' "${source#*:}" "$(awk '/\/\/ move generator/ { on = 1; next } /\/\/ end of move generator/ { on = 0 }
            on && !/^[[:space:]]*$/ && !/^[[:space:]]*\/\// { n++ } END { print n + 0 }' "$root/bench/engines/${source%%:*}")"
    done
    printf '\nLoad average after: %s. Versions: %s; dawgdic %s; marisa %s; librust-fst-dev %s; hyperfine %s.\n' \
        "$(peers_loadavg)" "$("$makedawg" --version | head -n 1)" \
        "$(dpkg-query -W -f='${Version}' libdawgdic-dev 2>/dev/null || echo -)" \
        "$(dpkg-query -W -f='${Version}' libmarisa-dev 2>/dev/null || echo -)" \
        "$(dpkg-query -W -f='${Version}' librust-fst-dev 2>/dev/null || echo -)" \
        "$(hyperfine --version | cut -d' ' -f2)"
} >>"$report"
cp "$report" "$results"
cat "$results"
