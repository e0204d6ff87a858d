"""Times the Python module's first word and whole walk beside marisa's Python
module: each round in a fresh interpreter, the dictionary opened, then the
first word of iter(d) (and of the search d.matches("*")), then every word;
the resident memory after opening, after the first word and at the end.
Prints a markdown table of the medians.

Usage: python3 bench/python/FirstWord.py DICTIONARY.DAW [MARISA_TRIE] [ROUNDS]
The module imported is the first dictconv on PYTHONPATH; marisa's is
Debian's python3-marisa (a trie built with marisa-build from the same
list, lower-cased), skipped when it is missing.
"""

import json
import statistics
import subprocess
import sys

ROUND = r"""
import json, sys, time

def rss():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0

kind, path = sys.argv[1], sys.argv[2]
if kind.startswith("dictconv"):
    import dictconv
    start = time.perf_counter()
    d = dictconv.Dictionary.open(path)
    opened = time.perf_counter()
    rss_open = rss()
    words = iter(d.matches("*")) if kind == "dictconv matches" else iter(d)
    first = next(words)
    firsted = time.perf_counter()
    rss_first = rss()
    count = 1 + sum(1 for _ in words)
else:
    import marisa
    start = time.perf_counter()
    trie = marisa.Trie()
    trie.mmap(path)
    opened = time.perf_counter()
    rss_open = rss()
    agent = marisa.Agent()
    agent.set_query("")
    trie.predictive_search(agent)
    first = agent.key_str()
    firsted = time.perf_counter()
    rss_first = rss()
    count = 1
    while trie.predictive_search(agent):
        agent.key_str()
        count += 1
ended = time.perf_counter()
print(json.dumps({"open": opened - start, "first": firsted - opened, "all": ended - opened,
                  "rss_open": rss_open, "rss_first": rss_first, "rss_end": rss(), "count": count}))
"""


def rounds(kind, path, count):
    results = []
    for _ in range(count):
        out = subprocess.run([sys.executable, "-c", ROUND, kind, path], check=True, capture_output=True, text=True)
        results.append(json.loads(out.stdout))
    return {key: statistics.median(r[key] for r in results) for key in results[0]}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    dictionary = sys.argv[1]
    trie = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] != "-" else None
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    rows = [("dictconv, `iter(d)`", rounds("dictconv", dictionary, count)),
            ("dictconv, `d.matches(\"*\")`", rounds("dictconv matches", dictionary, count))]
    if trie:
        try:
            import marisa  # noqa: F401
            rows.append(("marisa, `predictive_search`", rounds("marisa", trie, count)))
        except ImportError:
            print("marisa's Python module is not installed (python3-marisa)", file=sys.stderr)
    mib = 1024 * 1024
    print("| module | words | open | first word | every word | RSS after open | first word's growth | whole walk's growth |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, r in rows:
        print(f"| {name} | {r['count']:,} | {r['open'] * 1e3:.2f} ms | {r['first'] * 1e3:.3f} ms | {r['all']:.2f} s "
              f"| {r['rss_open'] / mib:.1f} MiB | {(r['rss_first'] - r['rss_open']) / mib:.2f} MiB "
              f"| {(r['rss_end'] - r['rss_open']) / mib:.1f} MiB |")
    print(f"\nMedians of {count} rounds, each in a fresh {sys.executable}.")


if __name__ == "__main__":
    main()
