#!/usr/bin/env bash
# Times makedawg beside general automaton builders (dawgdic, marisa, fst) and
# two floors on large word lists; prints one markdown table per input and
# writes them to bench/results.md.
#
# Usage: bash bench/run.sh [--pre-sorted] [--one-core[=CPU]]
#   --pre-sorted  also times makedawg on the byte-ordered list that the
#                 sorting peers get (a row "makedawg, byte order")
#   --one-core    instead of the tables per input: one table of every tool
#                 pinned to one core (taskset -c CPU, default 2), makedawg on
#                 a seeded shuffle of the list, its words in byte order and
#                 the list as it comes, the peers on the
#                 byte-ordered list, makedawg on all cores beside them; runs
#                 interleaved (each tool once a round), medians of RUNS rounds;
#                 written to bench/results-one-core.md
#   BUILD_DIR  build and scratch folder (default: build-bench)
#   RUNS       timed runs per tool and input (default: 5, after one warm-up)
#   MAKEDAWG   a makedawg to time instead of the one built here (the build
#              still provides the helpers)
#   MAKEDAWG_BEFORE  with --one-core: another makedawg (an earlier build) timed
#              on the shuffled and the byte-ordered list in the same rounds
#   ALL_CORES  with --one-core: the cores of the all-cores column (taskset
#              -c list; default: every core)
#   THREE_CORES  with --one-core: the cores of the three-cores columns
#              (default: CPU and the two after it)
#   LISTS      with --one-core: the rows to time, of insane polish concat14
#              random1m refusals (default: all)
#   MAX_LOAD   if set, wait up to 10 minutes for the 1-minute load average
#              to drop below it before measuring
set -euo pipefail

presorted=0
onecore=""
for arg in "$@"; do
    case $arg in
    --pre-sorted) presorted=1 ;;
    --one-core) onecore=2 ;;
    --one-core=*) onecore=${arg#--one-core=} ;;
    *) printf 'unknown option: %s\n' "$arg" >&2; exit 2 ;;
    esac
done

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-5}
dict=/usr/share/dict
inputs=$build/inputs
out=$build/out
log=$build/bench.log
results=$root/bench/results.md
seed1m=1
seed5m=5
seed20m=20
seedshuf=16
before=${MAKEDAWG_BEFORE:-}
allcores=${ALL_CORES:-}
threecores=${THREE_CORES:-}

mkdir -p "$inputs" "$out"
: >"$log"

note() { printf '%s\n' "$*" >&2; }

# Copies the report $1 to $2 with this machine's folders taken out: a file
# of the run by its name alone, one of the tree by its path in the tree. A
# report that still names the build or the tree's folder is not written.
publish() {
    local text
    text=$(<"$1")
    text=${text//"$out/"/}
    text=${text//"$inputs/"/}
    text=${text//"$root/"/}
    if grep -qF -e "$build" -e "$root" <<<"$text"; then
        note "the report names a folder of this machine; not written to $2:"
        grep -nF -e "$build" -e "$root" <<<"$text" >&2
        exit 1
    fi
    printf '%s\n' "$text" >"$2"
}

# shellcheck source=bench/peers.sh
. "$root/bench/peers.sh"

# Installs the Debian packages that are missing.
install_missing() {
    peers_install g++ cmake ninja-build libbenchmark-dev time hyperfine \
        dawgdic-tools marisa librust-fst-dev cargo rustc \
        wamerican-insane wbritish-insane wpolish wfrench wngerman wspanish \
        witalian wportuguese wbrazilian wdutch wswedish wdanish wcatalan wnorwegian
}

# Builds the fst set builder offline; prints the program's path, or nothing.
build_fst() { peers_cargo_build "$build/fst-build" "$root/bench/fst-build" fst-build; }

wait_for_load() { peers_wait_for_load; }
loadavg() { peers_loadavg; }

# Quotes one argument for hyperfine's own command-line splitting.
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# Times one command with hyperfine and measures its peak memory in one more
# run; appends "tool<TAB>timed<TAB>median s<TAB>peak KiB<TAB>output bytes" to
# the rows file. Arguments: rows file, tool, what was timed, output file or
# "-", extra hyperfine options or "-", then the command.
measure() {
    local rows=$1 tool=$2 timed=$3 output=$4 options=$5
    shift 5
    local command="" arg slug median peak bytes="-"
    for arg in "$@"; do command+="$(quote "$arg") "; done
    slug=$(basename "$rows" .rows).$(printf '%s' "$tool" | tr -c 'A-Za-z0-9' '_')
    local extra=()
    [ "$options" != "-" ] && read -r -a extra <<<"$options"
    if hyperfine -N --style basic --runs "$runs" --warmup 1 "${extra[@]}" \
        --export-json "$out/$slug.json" --export-csv "$out/$slug.csv" -n "$tool" "$command" >>"$log" 2>&1; then
        median=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "median") c = i; next } { print $c }' "$out/$slug.csv")
    else
        note "  $tool failed (see $log)"
        median="failed"
    fi
    rm -f "$out/$slug.peak"
    peak=$( { /usr/bin/time -f %M -o "$out/$slug.peak" "$@" >/dev/null 2>&1 || true; } &&
        tail -n 1 "$out/$slug.peak" 2>/dev/null || echo -)
    [ "$output" != "-" ] && [ -f "$output" ] && bytes=$(stat -c %s "$output")
    note "  $tool: median $median s, peak $peak KiB"
    printf '%s\t%s\t%s\t%s\t%s\n' "$tool" "$timed" "$median" "$peak" "$bytes" >>"$rows"
}

# Counts the nodes of the letter trie of a sorted, unique list: each word adds
# the letters past its common prefix with the word before it.
trie_nodes_of_sorted() {
    LC_ALL=C awk '{ n = length($0); m = length(p); k = 0
        while (k < n && k < m && substr($0, k + 1, 1) == substr(p, k + 1, 1)) k++
        t += n - k; p = $0 } END { print t + 0 }' "$1"
}

# Writes the lower-cased list and its byte-ordered unique version.
prepare_peer_lists() {
    local name=$1 list=$2
    tr A-Z a-z <"$list" >"$inputs/$name.lower"
    LC_ALL=C sort -u "$inputs/$name.lower" >"$inputs/$name.sorted"
}

# Times makedawg and each peer on one input and prints its markdown table.
bench_input() {
    local name=$1 title=$2 list=$3
    local lower=$inputs/$name.lower sorted=$inputs/$name.sorted rows=$out/$name.rows
    note "$title"
    prepare_peer_lists "$name" "$list"
    : >"$rows"
    measure "$rows" makedawg "\`makedawg -q LIST out.DAW\` (list as shipped)" "$out/$name.DAW" - \
        "$makedawg" -q "$list" "$out/$name.DAW"
    if [ "$presorted" = 1 ]; then
        measure "$rows" "makedawg, byte order" "\`makedawg -q SORTED out.DAW\` (the peers' list)" "$out/$name.sorted.DAW" - \
            "$makedawg" -q "$sorted" "$out/$name.sorted.DAW"
    fi
    measure "$rows" "sort -u" "\`sh -c \"tr A-Z a-z < LIST \\| LC_ALL=C sort -u > /dev/null\"\`" - - \
        sh -c "tr A-Z a-z < $(quote "$list") | LC_ALL=C sort -u > /dev/null"
    if command -v dawgdic-build >/dev/null; then
        measure "$rows" dawgdic-build "\`dawgdic-build SORTED out.dic\`" "$out/$name.dic" - \
            dawgdic-build "$sorted" "$out/$name.dic"
    else
        printf 'dawgdic-build\tnot installed\t-\t-\t-\n' >>"$rows"
    fi
    if [ -n "$fst" ]; then
        measure "$rows" fst-build "\`fst-build SORTED out.fst\` (fst::SetBuilder)" "$out/$name.fst" - \
            "$fst" "$sorted" "$out/$name.fst"
    else
        printf 'fst-build\tskipped: not built offline\t-\t-\t-\n' >>"$rows"
    fi
    if command -v marisa-build >/dev/null; then
        measure "$rows" marisa-build "\`marisa-build -o out.marisa LOWER\` (lower-cased, unsorted)" "$out/$name.marisa" - \
            marisa-build -o "$out/$name.marisa" "$lower"
    else
        printf 'marisa-build\tnot installed\t-\t-\t-\n' >>"$rows"
    fi
    measure "$rows" cat "\`cat LIST > /dev/null\` (floor)" - - cat "$list"
    measure "$rows" HashSetFloor "\`HashSetFloor LIST\`: lines into a std::unordered_set (floor)" - - \
        "$build/bench/HashSetFloor" "$list"

    local nodes lines unique
    nodes=$("$makedawg" "$list" "$out/$name.DAW" 2>/dev/null | awk '/Trie nodes:/ { print $3 }')
    lines=$(wc -l <"$list")
    unique=$(wc -l <"$sorted")
    {
        printf '\n## %s\n\n' "$title"
        printf '%s lines, %s unique lower-cased words; makedawg trie nodes: %s.\n\n' "$lines" "$unique" "${nodes:-?}"
        print_table "$rows" "$nodes"
    } >>"$report"
}

# Prints the rows as a markdown table with each tool's time over makedawg's,
# then the goal ratios.
print_table() {
    awk -F'\t' -v nodes="$2" '
        function mib(kib) { return kib ~ /^[0-9]+$/ ? sprintf("%.1f", kib / 1024) : "-" }
        function secs(s) { return s ~ /^[0-9.]+$/ ? sprintf("%.3f", s) : s }
        function num(s) { return s ~ /^[0-9.]+$/ }
        function ratio(a, b) { return num(a) && num(b) && b > 0 ? sprintf("%.2f", a / b) : "-" }
        function goal(label, value, limit) {
            printf "| %s | %s | <= %s | %s |\n", label, value, limit,
                value == "-" ? "not measured" : (value + 0 <= limit ? "met" : "not met")
        }
        { tool[NR] = $1; timed[NR] = $2; median[NR] = $3; peak[NR] = $4; bytes[NR] = $5; row[$1] = NR }
        END {
            m = median[row["makedawg"]]
            print "| tool | what was timed | median s | peak MiB | output bytes | time / makedawg |"
            print "|---|---|---:|---:|---:|---:|"
            for (i = 1; i <= NR; i++)
                printf "| %s | %s | %s | %s | %s | %s |\n", tool[i], timed[i], secs(median[i]), mib(peak[i]),
                    bytes[i], i == row["makedawg"] ? "1.00" : ratio(median[i], m)
            mpeak = peak[row["makedawg"]]
            perNode = num(mpeak) && nodes > 0 ? sprintf("%.1f", mpeak * 1024 / nodes) : "-"
            s = median[row["sort -u"]]; d = median[row["dawgdic-build"]]; f = median[row["fst-build"]]
            sd = num(s) && num(d) ? s + d : "-"
            print ""
            print "| goal | value | limit | |"
            print "|---|---:|---:|---|"
            goal("makedawg / (sort -u + dawgdic-build)", ratio(m, sd), 0.5)
            goal("makedawg / dawgdic-build", ratio(m, d), 1.0)
            goal("makedawg / fst-build", ratio(m, f), 1.0)
            goal("makedawg peak bytes per trie node", perNode, 40)
        }' "$1"
}

# Times a list that does not fit the format ($1: its name, $2: its title,
# $3: its seed): makedawg must fail with "Dictionary too large".
bench_too_large() {
    local name=$1 list=$inputs/$1.txt rows=$out/$1.rows
    note "$2 (must fail)"
    : >"$rows"
    LC_ALL=C sort -u "$list" >"$inputs/$name.sorted"
    measure "$rows" makedawg "\`makedawg -q LIST out.DAW\`, exit status ignored" "$out/$name.DAW" "-i" \
        "$makedawg" -q "$list" "$out/$name.DAW"
    local message status=0 nodes peak median
    message=$("$makedawg" -q "$list" "$out/$name.DAW" 2>&1 >/dev/null) || status=$?
    message=${message//"$out/"/}  # the report names the file, not this machine's folder
    nodes=$(trie_nodes_of_sorted "$inputs/$name.sorted")
    IFS=$'\t' read -r _ _ median peak _ <"$rows"
    {
        printf '\n## %s of 2-15 letters a-z (seed %s): must fail\n\n' "$2" "$3"
        printf '| | |\n|---|---|\n'
        printf '| exit status | %s |\n' "$status"
        printf '| message | `%s` |\n' "$message"
        printf '| "Dictionary too large" | %s |\n' "$(grep -q 'Dictionary too large' <<<"$message" && echo yes || echo NO)"
        printf '| median s until the failure | %s |\n' "$(awk -v s="$median" 'BEGIN { printf "%.3f", s }')"
        printf '| peak MiB | %s |\n' "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')"
        printf '| trie nodes (counted from the sorted list) | %s |\n' "$nodes"
        printf '| peak bytes per trie node (goal <= 40) | %s |\n' \
            "$(awk -v k="$peak" -v n="$nodes" 'BEGIN { b = (n > 0 ? k * 1024 / n : 0); printf "%.1f, %s", b, (b <= 40 ? "met" : "not met") }')"
    } >>"$report"
}

# Times commands interleaved: RUNS rounds after one warm-up, each command
# once a round; prints "median seconds<TAB>median peak KiB" a command, in
# order. Arguments: one command a string, run by sh -c.
interleaved() {
    local round i start end
    local -a commands=("$@")
    for ((round = 0; round <= runs; round++)); do
        for i in "${!commands[@]}"; do
            start=$(date +%s%N)
            /usr/bin/time -f %M -o "$out/interleaved.$i.peak" sh -c "${commands[$i]}" >/dev/null 2>&1 || true
            end=$(date +%s%N)
            [ "$round" -eq 0 ] && continue  # warm-up
            printf '%s\t%s\n' "$(( (end - start) / 1000 ))" "$(tail -n 1 "$out/interleaved.$i.peak")" >>"$out/interleaved.$i.runs"
        done
    done
    for i in "${!commands[@]}"; do
        sort -n -k1,1 "$out/interleaved.$i.runs" | awk -F'\t' '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e6 }'
        printf '\t'
        sort -n -k2,2 "$out/interleaved.$i.runs" | awk -F'\t' '{ p[NR] = $2 } END { printf "%.0f\n", p[int((NR + 1) / 2)] }'
        rm -f "$out/interleaved.$i.runs" "$out/interleaved.$i.peak"
    done
}

# One row of the one-core table: $1 a short name, $2 the title, $3 the list.
# makedawg runs on a seeded shuffle of the list, on its words in byte order
# and on the list as it comes; the peers on the byte-ordered list.
one_core_row() {
    local name=$1 title=$2 list=$3 sorted shuffled pin="taskset -c $onecore" q
    prepare_peer_lists "$name" "$list"
    sorted=$inputs/$name.sorted
    shuffled=$inputs/$name.shuffled
    shuf --random-source=<(yes "$seedshuf") "$list" >"$shuffled"
    q() { quote "$1"; }
    note "$title (one core: cpu $onecore)"
    local -a commands=(
        "$pin $(q "$makedawg") -q $(q "$shuffled") $(q "$out/$name.h.DAW")"
        "$pin $(q "$makedawg") -q $(q "$sorted") $(q "$out/$name.s.DAW")"
        "$pin $(q "$makedawg") -q $(q "$list") $(q "$out/$name.DAW")"
        "$pin dawgdic-build $(q "$sorted") $(q "$out/$name.dic")"
        "${fst:+$pin $(q "$fst") $(q "$sorted") $(q "$out/$name.fst")}"
        "$pin sh -c 'tr A-Z a-z < $list | LC_ALL=C sort -u > $out/$name.peer.sorted && dawgdic-build $out/$name.peer.sorted $out/$name.2.dic'"
        "${allcores:+taskset -c $allcores }$(q "$makedawg") -q $(q "$shuffled") $(q "$out/$name.all.DAW")"
        "${before:+$pin $(q "$before") -q $(q "$shuffled") $(q "$out/$name.bh.DAW")}"
        "${before:+$pin $(q "$before") -q $(q "$sorted") $(q "$out/$name.bs.DAW")}"
        "taskset -c $threecores $(q "$makedawg") -q $(q "$shuffled") $(q "$out/$name.3h.DAW")"
        "taskset -c $threecores $(q "$makedawg") -q $(q "$sorted") $(q "$out/$name.3s.DAW")"
        "$pin sh -c 'cat $(q "$shuffled") | $(q "$makedawg") -q - $(q "$out/$name.ph.DAW")'"
        "${before:+taskset -c $threecores $(q "$before") -q $(q "$shuffled") $(q "$out/$name.b3h.DAW")}")
    [ -z "$fst" ] && commands[4]="true"
    [ -z "$before" ] && commands[7]="true" && commands[8]="true" && commands[12]="true"
    local -a t p
    local line i=0
    while IFS=$'\t' read -r line; do
        t[i]=${line%%$'\t'*}
        p[i]=${line#*$'\t'}
        i=$((i + 1))
    done < <(interleaved "${commands[@]}")
    awk -v title="$title" -v th="${t[0]}" -v ts="${t[1]}" -v ta="${t[2]}" -v td="${t[3]}" -v tf="${t[4]}" \
        -v tsd="${t[5]}" -v tall="${t[6]}" -v tbh="${t[7]}" -v tbs="${t[8]}" -v ph="${p[0]}" -v ps="${p[1]}" \
        -v pd="${p[3]}" -v pf="${p[4]}" -v pbh="${p[7]}" -v pbs="${p[8]}" -v hasfst="${fst:+1}" -v hasbefore="${before:+1}" \
        -v t3h="${t[9]}" -v t3s="${t[10]}" -v tph="${t[11]}" -v tb3h="${t[12]}" -v p3h="${p[9]}" -v p3s="${p[10]}" \
        -v pph="${p[11]}" '
        function mb(k) { return sprintf("%.0f", k / 1024) }
        function r(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
        function s(t) { return sprintf("%.2f s", t) }
        BEGIN {
            best = hasfst && tf < td ? tf : td
            printf "| %s | %s, %s MB | %s, %s MB | %s | %s | %s | %s | %s |", title, s(th), mb(ph), s(ts), mb(ps), s(ta),
                s(td), hasfst ? s(tf) : "-", s(tsd), s(tall)
            printf " %s, %s MB | %s, %s MB | %s, %s MB |", s(t3h), mb(p3h), s(t3s), mb(p3s), s(tph), mb(pph)
            if (hasbefore) printf " %s, %s MB | %s, %s MB | %s |", s(tbh), mb(pbh), s(tbs), mb(pbs), s(tb3h)
            printf " %s / %s MB | %s | %s | %s | %s | %s | %s |\n", mb(pd), hasfst ? mb(pf) : "-", r(th, tsd), r(th, ts),
                r(ts, best), r(tall, tsd), r(t3h, th), r(tph, th)
        }' >>"$report"
}

# Whether the row $1 is among LISTS (every row when LISTS is not set).
wanted() { [ -z "${LISTS:-}" ] || [[ " $LISTS " == *" $1 "* ]]; }

# A list the format cannot hold, timed: $1 a title, $2 the list, $3 the cores.
one_core_refusal() {
    local title=$1 list=$2 cores=$3 message status=0 result
    message=$(taskset -c "$cores" "$makedawg" -q "$list" "$out/refused.DAW" 2>&1 >/dev/null) || status=$?
    message=${message//"$out/"/}
    result=$(interleaved "taskset -c $cores $(quote "$makedawg") -q $(quote "$list") $(quote "$out/refused.DAW")")
    printf '| %s | %s | `%s` | %s s | %s MB |\n' "$title" "$status" "$message" \
        "$(awk -v s="${result%%$'\t'*}" 'BEGIN { printf "%.2f", s }')" \
        "$(awk -v k="${result#*$'\t'}" 'BEGIN { printf "%.0f", k / 1024 }')" >>"$report"
}

# The one-core table of the lists, and the lists too large for the format.
one_core_report() {
    local l missing_lists=()
    report=$out/results-one-core.md
    {
        printf '# makedawg on one core beside the peers\n\n'
        printf 'Made by `bash bench/run.sh --one-core=%s` on %s: %s cores (%s), load average %s at the start; %s.\n' \
            "$onecore" "$(date -u +%Y-%m-%d)" "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" \
            "$(loadavg)" "$("$makedawg" --version)"
        printf 'Every tool but the all-cores and three-cores columns pinned to cpu %s (`taskset`); all cores: %s; three cores: %s; the pipe: `cat LIST | makedawg -q - out.DAW`, both on the one core; medians of %s interleaved rounds after one warm-up; peak is the median of the runs'"'"' largest resident sets (`/usr/bin/time -f %%M`). Byte order: `tr A-Z a-z | LC_ALL=C sort -u` of the list, made beforehand; shuffled: `shuf --random-source=<(yes %s)` of the list; "sort -u + dawgdic-build" times both, on the one core.\n\n' \
            "$onecore" "${allcores:-every core}" "$threecores" "$runs" "$seedshuf"
        printf '| list (one core) | makedawg, list shuffled | makedawg, same words in byte order | makedawg, list as it comes | dawgdic-build (byte order) | fst set builder (byte order) | sort -u + dawgdic-build | makedawg, all cores, shuffled | makedawg, three cores, shuffled | makedawg, three cores, byte order | makedawg, shuffled through a pipe |'
        [ -n "$before" ] && printf ' before: shuffled | before: byte order | before: three cores, shuffled |'
        printf ' peak: dawgdic / fst | shuffled / (sort -u + dawgdic) (goal <= 0.35) | shuffled / byte order (goal <= 1.5) | byte order / faster peer (goal <= 0.6) | all cores / (sort -u + dawgdic) | three cores / one, shuffled (goal <= 0.5) | pipe / file, shuffled (goal <= 1.2) |\n'
        printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|'
        [ -n "$before" ] && printf -- '---:|---:|---:|'
        printf -- '---:|---:|---:|---:|---:|---:|---:|\n'
    } >"$report"
    wanted insane && one_core_row insane "american-english-insane" "$dict/american-english-insane"
    wanted polish && [ -f "$dict/polish" ] && one_core_row polish "polish (4.3 M words)" "$dict/polish"
    for l in "${concat[@]}"; do [ -f "$dict/$l" ] || missing_lists+=("$l"); done
    if wanted concat14 && [ ${#missing_lists[@]} -eq 0 ]; then
        (cd "$dict" && cat "${concat[@]}") >"$inputs/concat14.txt"
        one_core_row concat14 "14 of Debian's lists concatenated" "$inputs/concat14.txt"
    fi
    wanted random1m && one_core_row random1m "1 M random words (seed $seed1m)" "$inputs/random1m.txt"
    head -c 5000000 /dev/zero | tr '\0' q >"$inputs/longword.txt"
    echo >>"$inputs/longword.txt"
    if wanted refusals; then
        {
            printf '\n| refused (goals: 5 M words in <= 1 s at <= 300 MB on one core and on three, 20 M words at <= 300 MB, the long word in <= 0.5 s) | exit status | message | time | peak |\n'
            printf '|---|---:|---|---:|---:|\n'
        } >>"$report"
        one_core_refusal "5 M random words (seed $seed5m), one core" "$inputs/random5m.txt" "$onecore"
        one_core_refusal "5 M random words (seed $seed5m), three cores" "$inputs/random5m.txt" "$threecores"
        one_core_refusal "20 M random words (seed $seed20m), one core" "$inputs/random20m.txt" "$onecore"
        one_core_refusal "20 M random words (seed $seed20m), three cores" "$inputs/random20m.txt" "$threecores"
        one_core_refusal "a 5,000,000-letter word, one core" "$inputs/longword.txt" "$onecore"
    fi
    publish "$report" "$root/bench/results-one-core.md"
    cat "$report"
}

install_missing
note "Building into $build"
BUILD_DIR=$build bash "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release \
    -DDICTCONV_WINDOW=OFF -DDICTCONV_TESTS=OFF -DDICTCONV_BENCH=ON >>"$log" 2>&1 ||
    { note "build failed (see $log)"; exit 1; }
makedawg=${MAKEDAWG:-$build/cli/makedawg}
fst=$(build_fst)
command -v hyperfine >/dev/null || { note "hyperfine is missing; nothing can be timed"; exit 1; }

concat=(american-english-insane british-english-insane french ngerman spanish italian
    portuguese brazilian dutch swedish danish catalan nynorsk bokmaal)
"$build/bench/RandomWords" 1000000 "$seed1m" >"$inputs/random1m.txt"
"$build/bench/RandomWords" 5000000 "$seed5m" >"$inputs/random5m.txt"
"$build/bench/RandomWords" 20000000 "$seed20m" >"$inputs/random20m.txt"

if [ -n "$onecore" ]; then
    [ -n "$threecores" ] || threecores="$onecore-$((onecore + 2))"
    wait_for_load
    one_core_report
    exit 0
fi

wait_for_load
report=$out/results.md
started=$(date +%s)
load_before=$(loadavg)
{
    printf '# Benchmark: makedawg beside general automaton builders\n\n'
    printf 'Made by `bash bench/run.sh` on %s: %s cores (%s), load average %s at the start.\n' \
        "$(date -u +%Y-%m-%d)" "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" "$load_before"
    printf 'Median of %s runs after one warm-up (hyperfine); peak memory is the largest resident set of one more run (`/usr/bin/time -f %%M`; for `sort -u`, its largest process).\n' "$runs"
    printf 'Peers get the list lower-cased (`tr A-Z a-z`); dawgdic-build and fst-build also sorted and unique (`LC_ALL=C sort -u`), made beforehand and not timed with them.\n'
    printf 'Versions: %s; dawgdic-tools %s; marisa %s; librust-fst-dev %s; hyperfine %s.\n' \
        "$("$makedawg" --version)" \
        "$(dpkg-query -W -f='${Version}' dawgdic-tools 2>/dev/null || echo -)" \
        "$(dpkg-query -W -f='${Version}' marisa 2>/dev/null || echo -)" \
        "$(dpkg-query -W -f='${Version}' librust-fst-dev 2>/dev/null || echo -)" \
        "$(hyperfine --version | cut -d' ' -f2)"
} >"$report"

[ -z "$fst" ] && printf '\nfst-build skipped: it did not build offline from librust-fst-dev.\n' >>"$report"
bench_input insane "Debian american-english-insane" "$dict/american-english-insane"
if [ -f "$dict/polish" ]; then
    bench_input polish "Debian polish (UTF-8)" "$dict/polish"
else
    printf '\n## Debian polish\n\nskipped: %s/polish is missing\n' "$dict" >>"$report"
fi
missing_lists=()
for l in "${concat[@]}"; do [ -f "$dict/$l" ] || missing_lists+=("$l"); done
if [ ${#missing_lists[@]} -eq 0 ]; then
    (cd "$dict" && cat "${concat[@]}") >"$inputs/concat14.txt"
    bench_input concat14 "14 of Debian's lists concatenated (${concat[*]})" "$inputs/concat14.txt"
else
    printf '\n## 14 lists concatenated\n\nskipped: missing %s\n' "${missing_lists[*]}" >>"$report"
fi
bench_input random1m "1M random words of 2-15 letters a-z (seed $seed1m)" "$inputs/random1m.txt"
bench_too_large random5m "5M random words" "$seed5m"
bench_too_large random20m "20M random words" "$seed20m"

printf '\nLoad average at the end: %s; the run took %s s.\n' "$(loadavg)" "$(($(date +%s) - started))" >>"$report"
publish "$report" "$results"
cat "$report"
