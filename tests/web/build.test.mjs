// The package's builds against the Linux makedawg: the same bytes for the
// differential lists, the line rules and Debian's word lists, the same
// figures and messages; and the stop, the notifications and their order.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";

import { BuildError, DictConvError, Dictionary, Phases, StoppedError, build, buildWithStats } from "dictconv";
import { byteOrder, concat, makedawgOf, randomLists, scratchFile } from "./support.mjs";
import { spawnSync } from "node:child_process";

const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const utf16 = (text, bigEndian = false) => {
  const bytes = new Uint8Array(2 + text.length * 2);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0xfeff, !bigEndian);
  for (let i = 0; i < text.length; ++i) view.setUint16(2 + i * 2, text.charCodeAt(i), !bigEndian);
  return bytes;
};

// Both ways a build runs: in a worker, and on the calling thread.
const ways = [
  { name: "in a worker", options: {} },
  { name: "on this thread", options: { worker: false } },
];

// Builds list and compares with makedawg's bytes, or with its error.
async function sameAsMakedawg(list, options = {}, what = "") {
  const expected = makedawgOf(list);
  if (expected.bytes) {
    assert.deepEqual(await build(list, options), expected.bytes, what);
  } else {
    await assert.rejects(build(list, options), (error) => {
      assert.ok(error instanceof BuildError, `${what}: ${error}`);
      assert.equal(error.message, expected.message, what);
      return true;
    });
  }
}

describe("the same bytes as makedawg", () => {
  test("random word lists", async () => {
    for (const { round, list } of randomLists(20261222, 300))
      await sameAsMakedawg(list, round % 10 === 0 ? { worker: false } : {}, `round ${round}`);
  });

  test("random lists in byte order, some leaving it at one word or at the end", async () => {
    for (const { round, words } of randomLists(20261223, 200)) {
      const sorted = words
        .map((word) => ({ word, key: word.map((b) => (b >= 65 && b <= 90 ? b + 32 : b)) }))
        .sort((a, b) => {
          for (let i = 0; i < Math.min(a.key.length, b.key.length); ++i) if (a.key[i] !== b.key[i]) return a.key[i] - b.key[i];
          return a.key.length - b.key.length;
        })
        .map(({ word }) => word);
      if (round % 3 === 1 && sorted.length > 1) sorted.push(sorted.splice(round % sorted.length, 1)[0]);
      if (round % 3 === 2) sorted.push(sorted[0].slice(0, 1));
      const list = concat(sorted.flatMap((word) => [word, latin1(round % 2 ? "\r\n" : "\n")]));
      await sameAsMakedawg(list, {}, `round ${round}`);
    }
  });

  test("words given one by one are the lines of a list", async () => {
    for (const { round, words } of randomLists(20261224, 100)) {
      const expected = makedawgOf(concat(words.flatMap((word) => [word, latin1("\n")]))).bytes;
      // Bytes outside UTF-8 as Uint8Arrays, the others as strings where they can be.
      const given = words.map((word) =>
        word.every((b) => b < 0x80) && round % 2 === 0 ? String.fromCharCode(...word) : word,
      );
      assert.deepEqual(await build(given), expected, `round ${round}`);
      assert.deepEqual(await build(new Set(given)), expected, `round ${round} as a set`);
    }
  });

  const lineRules = [
    ["line ends", latin1("cat\r\ndog\rcow\nemu\r\n\r\n\n")],
    ["a UTF-8 byte-order mark", latin1("\xEF\xBB\xBFCat\r\nDOG\r\n")],
    ["a mark cut short is a word", latin1("\xEF\xBBcat\r\n")],
    ["byte 26 ends the list", latin1("cat\r\n\x1Adog\r\n")],
    ["capitals fold, other bytes stay", latin1("\xC3\x89t\xC3\xA9\r\nO'Neil\r\nR2D2\r\nZOO\r\n")],
    ["UTF-16, little-endian", utf16("Cat\r\ndog\r\n\u00e9t\u00e9\r\n\u20ac\uD83D\uDE00\r\n")],
    ["UTF-16, big-endian", utf16("Cat\r\ndog", true)],
    ["UTF-16 and byte 26", utf16("\r\n\r\ncat\n\n\x1Adog\uD800")],
    ["the UTF-16 mark alone", utf16("")],
    ["an empty list", new Uint8Array(0)],
    ["a control character", latin1("cat\r\nd\x01g\r\n")],
    ["an unpaired surrogate", utf16("cat\r\n\uD83Dx\r\n")],
    ["UTF-16 ending in half a character", concat([utf16("cat\r\ndog"), latin1("d")])],
  ];
  for (const [name, list] of lineRules)
    test(`line rules: ${name}`, async () => {
      for (const way of ways) await sameAsMakedawg(list, way.options, way.name);
    });

  test("a word list as a string, as bytes and as a Blob", async () => {
    const text = "Zebra\r\napple\ncafé\nnaïve\r\napple\n";
    const expected = makedawgOf(text).bytes;
    assert.deepEqual(await build(text), expected);
    assert.deepEqual(await build(new TextEncoder().encode(text)), expected);
    assert.deepEqual(await build(new TextEncoder().encode(text).buffer), expected);
    assert.deepEqual(await build(new Blob([text])), expected);
    const bytes = new TextEncoder().encode(`xx${text}`);
    const view = bytes.subarray(2);
    assert.deepEqual(await build(view), expected);
    assert.equal(view.length, bytes.length - 2, "the caller's bytes stay theirs");
  });

  for (const list of ["american-english", "polish"])
    test(`Debian's ${list}`, { skip: !existsSync(`/usr/share/dict/${list}`) && "not installed" }, async () => {
      const bytes = readFileSync(`/usr/share/dict/${list}`);
      assert.deepEqual(await build(new Uint8Array(bytes)), makedawgOf(bytes).bytes);
    });
});

describe("the same figures as makedawg", () => {
  // makedawg's --json figures of list, with args.
  const figures = (list, args = []) => {
    const input = scratchFile(list);
    const run = spawnSync(process.env.MAKEDAWG, ["-q", "--json", ...args, input, `${input}.DAW`], { encoding: "utf8" });
    assert.equal(run.status, 0, run.stderr);
    return JSON.parse(run.stdout);
  };
  const cases = [
    ["a list with duplicates and a word outside a-z", "cat\r\n\r\nCats\ncat\ndog's\ndogs\n", ""],
    ["only the words of some letters", "cat\ndon't\ncaf\u00e9\nDog\n\nx y\nfac\u00e9\n", "acdfgot\u00e9"],
    ["no word kept", "don't\n\u00e9\n", "abc"],
    // Ranges and a dash as makedawg's --letters takes them.
    ["the letters of ranges", "cat\ndon't\nx-ray\nZebra\n\u00e0-la\n", "a-z'-"],
  ];
  for (const [name, list, letters] of cases)
    test(name, async () => {
      const expected = figures(list, letters ? [`--letters=${letters}`] : []);
      for (const way of ways) {
        const { bytes, stats } = await buildWithStats(list, { ...way.options, letters });
        assert.deepEqual(bytes, makedawgOf(list, letters ? [`--letters=${letters}`] : []).bytes, way.name);
        assert.equal(stats.wordsAdded - stats.duplicateWords, expected.words, way.name);
        assert.equal(stats.duplicateWords, expected.duplicates, way.name);
        assert.equal(stats.trieNodes, expected.trie_nodes, way.name);
        assert.equal(stats.records, expected.records, way.name);
        assert.equal(stats.bytesWritten, expected.bytes, way.name);
        assert.equal(stats.nonLetterWords, expected.words_outside_a_z, way.name);
        assert.equal(stats.firstNonLetterLine || null, expected.first_outside_a_z_line, way.name);
        assert.equal(stats.firstNonLetterWord || null, expected.first_outside_a_z_word, way.name);
        assert.equal(stats.leftOutWords, expected.left_out, way.name);
      }
    });
});

describe("letters and summaries", () => {
  test("a set of letters that cannot be taken is a RangeError, as makedawg refuses it", async () => {
    for (const way of ways)
      for (const [letters, message] of [
        ["z-a", "invalid letters range 'z-a'"],
        ["a-z\u00e9-\u00e0", "invalid letters range '\u00e9-\u00e0'"],
      ])
        await assert.rejects(buildWithStats("cat\n", { ...way.options, letters }), (error) => {
          assert.ok(error instanceof RangeError && !(error instanceof DictConvError), `${way.name}: ${error}`);
          assert.equal(error.message, message, way.name);
          return true;
        });
  });

  test("the summary of a build is the window's, for the name given", async () => {
    for (const way of ways) {
      const plain = await buildWithStats("cat\ncats\ncat\n", { ...way.options, name: "words.DAW" });
      assert.deepEqual(plain.summary, ["Wrote words.DAW", "Words: 2, Duplicates: 1, Records: 4, Bytes: 20"], way.name);
      const odd = await buildWithStats(`cat\n${"\u00e9".repeat(200)}x\n`, { ...way.options, name: "odd.DAW" });
      assert.deepEqual(
        odd.summary.slice(2),
        [
          `Warning: 1 word holds bytes outside "a"-"z"; the first is line 2: "${"\u00e9".repeat(128)}"`,
          "(a stray space or apostrophe is the usual cause)",
        ],
        way.name,
      );
      assert.equal((await buildWithStats("cat\n", way.options)).summary, undefined, way.name);
    }
  });
});

describe("errors", () => {
  test("a list too large for the format, as makedawg refuses it", async () => {
    const list = `${"q".repeat(5_000_000)}\nq\n`;
    const expected = makedawgOf(list);
    assert.match(expected.message, /^Dictionary too large: /);
    await assert.rejects(build(list), (error) => error instanceof BuildError && error.message === expected.message);
  });

  test("a word with a control character, named by its index", async () => {
    const cases = [
      [["cat", "d\x01g"], "Word 1 contains the control character 0x01"],
      [["cat", "dog", "a\nb"], "Word 2 contains the control character 0x0A"],
      [["a\rb"], "Word 0 contains the control character 0x0D"],
      [["x", latin1("a\x7Fb")], "Word 1 contains the control character 0x7F"],
    ];
    for (const [words, message] of cases)
      for (const way of ways)
        await assert.rejects(build(words, way.options), (error) => {
          assert.ok(error instanceof BuildError && error instanceof DictConvError && error instanceof Error);
          assert.equal(error.name, "BuildError");
          assert.equal(error.message, message, `${JSON.stringify(words)} ${way.name}`);
          return true;
        });
  });

  test("what build does not take", async () => {
    for (const input of [42, null, undefined, [1, 2], [["cat"]], { length: 1 }])
      await assert.rejects(build(input), TypeError, String(input));
    await assert.rejects(build(["cat"], { letters: 5 }), TypeError);
    await assert.rejects(build(["cat"], { onProgress: "x" }), TypeError);
  });
});

describe("notifications and the stop", () => {
  // A list long enough for many lines and percentages: 60,000 made-up words.
  const words = [];
  for (let i = 0, seed = 7; i < 60000; ++i) {
    let word = "";
    for (let n = 4 + (i % 9); n > 0; --n) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      word += "etaoinshrdlucmfw"[(seed >> 16) % 16];
    }
    words.push(word);
  }
  const list = words.join("\n");
  const expected = makedawgOf(list).bytes;

  for (const way of ways)
    test(`every phase in order, progress in range (${way.name})`, async () => {
      const phases = [];
      let calls = 0;
      const started = performance.now();
      const bytes = await build(list, {
        ...way.options,
        onProgress({ text, percent }) {
          ++calls;
          assert.ok(Number.isInteger(percent) && percent >= -1 && percent <= 100, `percent ${percent}`);
          if (Phases.includes(text) && phases.at(-1) !== text) phases.push(text);
        },
      });
      assert.deepEqual(phases, Phases);
      assert.deepEqual(bytes, expected);
      // Throttled: besides the phase texts (each with what waited before
      // it), one call at most every 15 ms of the build, however long it takes.
      const most = 2 * Phases.length + Math.ceil((performance.now() - started) / 15) + 1;
      assert.ok(calls >= Phases.length && calls <= most, `${calls} calls, at most ${most}`);
    });

  for (const way of ways)
    for (const phase of [null, ...Phases.slice(0, -1)])
      test(`a stop ${phase ? `at "${phase}"` : "at the first line read"} (${way.name})`, async () => {
        const controller = new AbortController();
        let after = 0;
        await assert.rejects(
          build(list, {
            ...way.options,
            signal: controller.signal,
            onProgress({ text }) {
              if (controller.signal.aborted) ++after;
              else if (phase === null || text === phase) controller.abort();
            },
          }),
          (error) => {
            assert.ok(error instanceof StoppedError, String(error));
            assert.equal(error.message, "Conversion stopped");
            return true;
          },
        );
        assert.equal(after, 0, "notified after the stop");
        assert.deepEqual(await build(list, way.options), expected, "the next build");
      });

  test("a signal stopped already stops before anything happens", async () => {
    const signal = AbortSignal.abort();
    for (const way of ways)
      await assert.rejects(
        build(list, { ...way.options, signal, onProgress: () => assert.fail("notified") }),
        StoppedError,
      );
  });

  test("a stop after the end changes nothing", async () => {
    const controller = new AbortController();
    const bytes = await build(list, { signal: controller.signal });
    controller.abort();
    assert.deepEqual(bytes, expected);
  });

  for (const way of ways)
    test(`an error of onProgress ends the build with it (${way.name})`, async () => {
      const mine = new Error("mine");
      await assert.rejects(
        build(list, {
          ...way.options,
          onProgress({ text }) {
            if (text === "Combining nodes") throw mine;
          },
        }),
        (error) => error === mine,
      );
      assert.deepEqual(await build(list, way.options), expected, "the next build");
    });

  test("builds at once, each with its own worker", async () => {
    const lists = [list, "cat\ncats\n", words.slice(0, 1000).join("\r\n")];
    const built = await Promise.all(lists.map((each) => build(each)));
    built.forEach((bytes, i) => assert.deepEqual(bytes, makedawgOf(lists[i]).bytes));
  });
});

test("the READMEs' examples do what they say", async () => {
  // The project's README and the package's, line by line.
  const bytes = await build(["cat", "cats", "dog"]);
  assert.deepEqual(bytes, makedawgOf("cat\ncats\ndog\n").bytes);
  const dictionary = await Dictionary.fromBytes(bytes);
  assert.deepEqual(dictionary.anagrams("tac?"), ["cats"]);
  assert.equal(dictionary.has("Cat"), true);
  assert.deepEqual(dictionary.anagrams("tac?", { minLength: 3 }), ["cat", "cats"]);
  assert.equal((await Dictionary.fromBytes(await build(["cat", "cats"]))).has("cat"), true);
  assert.equal(dictionary.root.follow("ca").wordCount(), 2);
});

test("words are sorted the way the dictionary holds them", async () => {
  // byteOrder, which the dictionary tests rely on, is the order of makedawg's graph.
  const words = ["b", "a\u00e9", "ab", "a", "\u00e9", "z"];
  const sorted = [...words].sort(byteOrder);
  assert.deepEqual(sorted, ["a", "ab", "a\u00e9", "b", "z", "\u00e9"]);
});
