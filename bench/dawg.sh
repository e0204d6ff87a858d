#!/usr/bin/env bash
# Times the dawg tool beside marisa-lookup on one core, side by side in one
# run: answering 100,000 words from standard input (half of them in the
# dictionary, half not) and opening the dictionary of a word list (dawg check,
# and marisa-lookup with no input). Checks first that both give the same
# answers. Writes bench/results-dawg.md.
#
# Usage: bash bench/dawg.sh
#   BUILD_DIR  the build (and scratch folder) of the dawg and makedawg timed
#              (default: build-bench; built when they are missing)
#   DAWG_BEFORE another dawg (an earlier build) timed on the opening too
#   LIST       the word list (default: /usr/share/dict/american-english-insane)
#   CPU        the core every program is pinned to (default: 2)
#   RUNS       timed runs of each program (default: 20, after 3 warm-ups)
#   MAX_LOAD   if set, wait up to 10 minutes for the 1-minute load average
#              to drop below it before measuring
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
list=${LIST:-/usr/share/dict/american-english-insane}
cpu=${CPU:-2}
runs=${RUNS:-20}
before=${DAWG_BEFORE:-}
data=$build/dawg-bench
log=$data/bench.log
results=$root/bench/results-dawg.md
mkdir -p "$data"
: >"$log"

note() { printf '%s\n' "$*" >&2; }
# shellcheck source=bench/peers.sh
source "$root/bench/peers.sh"

peers_install marisa hyperfine wamerican-insane
for program in marisa-build marisa-lookup hyperfine taskset; do
    command -v "$program" >/dev/null || { note "dawg bench: $program is missing"; exit 1; }
done
if [ ! -x "$build/cli/dawg" ] || [ ! -x "$build/cli/makedawg" ]; then
    note "Building dawg and makedawg in $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_WINDOW=OFF -DDICTCONV_TESTS=OFF \
        -DDICTCONV_PYTHON=OFF >>"$log"
    cmake --build "$build" --parallel "${JOBS:-8}" --target dawg makedawg >>"$log"
fi
dawg=$build/cli/dawg

# The dictionaries of the list's words, lower-cased as makedawg folds them,
# and 100,000 words: 50,000 of the list and 50,000 that are not in it, in a
# seeded order.
"$build/cli/makedawg" -q "$list" "$data/list.DAW"
LC_ALL=C tr A-Z a-z <"$list" | LC_ALL=C sort -u >"$data/words.txt"
marisa-build -o "$data/list.marisa" "$data/words.txt" 2>>"$log"
{
    shuf --random-source=<(yes 1) -n 50000 "$data/words.txt"
    shuf --random-source=<(yes 2) -n 50000 "$data/words.txt" | sed 's/$/q/'
} | shuf --random-source=<(yes 3) >"$data/asked.txt"

# The same answers: dawg's "word<TAB>yes" where marisa-lookup finds an id.
"$dawg" has "$data/list.DAW" <"$data/asked.txt" >"$data/dawg.out" || true
marisa-lookup "$data/list.marisa" <"$data/asked.txt" |
    awk -F'\t' '{ print $2 "\t" ($1 >= 0 ? "yes" : "no") }' >"$data/marisa.out"
cmp -s "$data/dawg.out" "$data/marisa.out" || { note "dawg bench: dawg and marisa-lookup answer differently"; exit 1; }

peers_wait_for_load
load_before=$(peers_loadavg)
pin="taskset -c $cpu"
# The lookups read standard input through a shell, whose own start hyperfine
# subtracts; the openings run with no shell, their output discarded.
hyperfine --warmup 3 --runs "$runs" --ignore-failure --export-json "$data/lookups.json" \
    "$pin $dawg has $data/list.DAW < $data/asked.txt > /dev/null" \
    "$pin marisa-lookup $data/list.marisa < $data/asked.txt > /dev/null" >>"$log"
openings=("$pin $dawg check $data/list.DAW" "$pin marisa-lookup $data/list.marisa")
[ -n "$before" ] && openings+=("$pin $before check $data/list.DAW")
hyperfine -N --warmup 3 --runs "$runs" --export-json "$data/openings.json" "${openings[@]}" >>"$log"
load_after=$(peers_loadavg)

median() {
    python3 -c 'import json, statistics, sys
times = json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["times"]
print(f"{statistics.median(times) * 1000:.1f}")' "$data/$1.json" "$2"
}
ratio() { python3 -c 'import sys; print(f"{float(sys.argv[1]) / float(sys.argv[2]):.2f}")' "$1" "$2"; }
{
    printf '# dawg beside marisa-lookup, one core\n\n'
    printf 'Run by `bash bench/dawg.sh` on `%s` (%s words): every program pinned to core %s, ' \
        "$(basename "$list")" "$(wc -l <"$data/words.txt")" "$cpu"
    printf 'medians of %s runs after 3 warm-ups, milliseconds; load average %s before, %s after.\n\n' \
        "$runs" "$load_before" "$load_after"
    printf '| task | dawg | marisa-lookup | dawg / marisa |\n|---|---:|---:|---:|\n'
    has=$(median lookups 0) lookup=$(median lookups 1) check=$(median openings 0) open=$(median openings 1)
    printf '| 100,000 words from standard input (half absent) | %s | %s | %s |\n' "$has" "$lookup" \
        "$(ratio "$has" "$lookup")"
    printf '| opening the dictionary (`dawg check`; marisa-lookup of no words) | %s | %s | %s |\n' "$check" "$open" \
        "$(ratio "$check" "$open")"
    [ -n "$before" ] && printf '\nThe dawg of `DAWG_BEFORE` (an earlier build): opening %s.\n' "$(median openings 2)"
} >"$results"
cat "$results"
