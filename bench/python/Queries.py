"""Times the Python module's queries, each in a fresh interpreter: many small
searches (the anagrams of racks, the words of short patterns), a search with
a large answer (its first word, then every word) and lookups. Works with any
dictconv on PYTHONPATH that has these calls, whether they give lists or
iterators, so that two builds can be set side by side. Prints a markdown
table of the medians.

Usage: python3 bench/python/Queries.py ENGLISH.DAW LARGE.DAW [ROUNDS]
ENGLISH.DAW a dictionary of an English list (the racks are its words),
LARGE.DAW one whose "*" answer is large (polish).
"""

import json
import statistics
import subprocess
import sys

ROUND = r"""
import json, random, sys, time
import dictconv

english, large = sys.argv[1], sys.argv[2]
d = dictconv.Dictionary.open(english)
words = list(d)
random.seed(7)
racks = [w for w in random.sample(words, 4000) if 5 <= len(w) <= 8 and w.isalpha()][:500]
patterns = [w[0] + "?" * (len(w) - 2) + w[-1] for w in racks]
lookups = random.sample(words, 50000) + [w + "q" for w in random.sample(words, 50000)]
out = {}
start = time.perf_counter()
found = sum(len(list(d.anagrams(rack, 3))) for rack in racks)
out["anagrams"] = time.perf_counter() - start
start = time.perf_counter()
found += sum(len(list(d.matches(p))) for p in patterns)
out["matches"] = time.perf_counter() - start
start = time.perf_counter()
found += sum(1 for w in lookups if w in d)
out["lookups"] = time.perf_counter() - start
big = dictconv.Dictionary.open(large)
start = time.perf_counter()
answer = iter(big.matches("*"))
next(answer)
out["first"] = time.perf_counter() - start
out["all"] = out["first"] + 0
start = time.perf_counter()
count = 1 + sum(1 for _ in answer)
out["all"] += time.perf_counter() - start
out["count"] = count
out["racks"], out["patterns"], out["found"] = len(racks), len(patterns), found
print(json.dumps(out))
"""


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    results = []
    for _ in range(rounds):
        out = subprocess.run([sys.executable, "-c", ROUND, sys.argv[1], sys.argv[2]], check=True, capture_output=True,
                             text=True)
        results.append(json.loads(out.stdout))
    r = {key: statistics.median(x[key] for x in results) for key in results[0]}
    print("| %d anagrams (3+ letters) | %d patterns | 100,000 lookups | `matches(\"*\")` first word | "
          "`matches(\"*\")`, %d words |" % (r["racks"], r["patterns"], r["count"]))
    print("|---:|---:|---:|---:|---:|")
    print("| %.1f ms | %.1f ms | %.1f ms | %.2f ms | %.2f s |" % (
        r["anagrams"] * 1e3, r["matches"] * 1e3, r["lookups"] * 1e3, r["first"] * 1e3, r["all"]))
    print("\nMedians of %d rounds, each in a fresh %s; %d words found." % (rounds, sys.executable, r["found"]))


if __name__ == "__main__":
    main()
