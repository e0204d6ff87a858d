// The package's dictionaries: every query against dawg's answers and the
// words themselves, word numbers, cursors, closing, and the format errors
// of dawg check.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { Cursor, DictConvError, Dictionary, FormatError, QueryError, build } from "dictconv";
import { byteOrder, dawgMessage, dawgWords, expectedWords, fold, makedawgOf, random, scratchFile } from "./support.mjs";

const listName = "/usr/share/dict/american-english";
const haveList = existsSync(listName);
const listText = haveList ? readFileSync(listName, "utf8") : "";
const listWords = expectedWords(listText.split("\n"));

// Words from a cursor walk of child and next alone, in byte order.
function walk(dictionary) {
  const words = [];
  const stack = [];
  const decoder = new TextDecoder();
  for (let node = dictionary.root, path = []; node !== null || stack.length > 0; ) {
    if (node === null) {
      [node, path] = stack.pop();
      continue;
    }
    const spelt = [...path, node.letter];
    if (node.endsWord) words.push(decoder.decode(Uint8Array.from(spelt)));
    const next = node.next();
    if (next !== null) stack.push([next, path]);
    node = node.child();
    path = spelt;
  }
  return words.sort(byteOrder);
}

describe("a dictionary of Debian's american-english", { skip: !haveList && "not installed" }, async () => {
  const bytes = makedawgOf(readFileSync(listName)).bytes;
  const file = scratchFile(bytes, "american-english.DAW");
  const dictionary = await Dictionary.fromBytes(bytes, { name: "american-english.DAW" });

  test("its words, lazily, and its figures", () => {
    assert.deepEqual([...dictionary.words()], listWords);
    assert.deepEqual([...dictionary], listWords);
    assert.deepEqual([...dictionary.words()], dawgWords("list", file));
    assert.equal(dictionary.wordCount(), listWords.length);
    assert.equal(dictionary.recordCount, bytes.length / 4 - 1);
    assert.deepEqual(dictionary.bytes, bytes);
    assert.equal(dictionary.name, "american-english.DAW");
    // A walk that stops early, and one begun again.
    const first = [];
    for (const word of dictionary.words()) if (first.push(word) === 5000) break;
    assert.deepEqual(first, listWords.slice(0, 5000));
  });

  test("has, for every word, folded, and not for others", () => {
    const next = random(11);
    const present = new Set(listWords);
    for (const word of listWords) assert.ok(dictionary.has(word), word);
    for (const word of listWords.slice(0, 2000))
      assert.equal(dictionary.has(word.toUpperCase()), present.has(fold(word.toUpperCase())), word);
    for (let i = 0; i < 5000; ++i) {
      const word = Array.from({ length: 1 + next(8) }, () => "abcdefghijklmnopqrstuvwxyz'"[next(27)]).join("");
      assert.equal(dictionary.has(word), present.has(word), word);
    }
    assert.equal(dictionary.has(""), false);
    assert.equal(dictionary.has(new TextEncoder().encode("zebra")), present.has("zebra"));
  });

  test("words with a prefix, as dawg gives them, and limited", () => {
    for (const prefix of ["", "a", "Ca", "zyz", "qu", "don'", "\u00e9", "xylophone", "nothingatall"]) {
      const expected = listWords.filter((word) => word.startsWith(fold(prefix)));
      assert.deepEqual(dictionary.withPrefix(prefix), expected, prefix);
      if (prefix !== "") assert.deepEqual(dictionary.withPrefix(prefix), dawgWords("prefix", file, prefix), prefix);
      assert.deepEqual(dictionary.withPrefix(prefix, { limit: 7 }), expected.slice(0, 7), prefix);
      const node = prefix === "" ? null : dictionary.root.follow(fold(prefix));
      if (prefix !== "") assert.equal(node?.wordCount() ?? 0, expected.length, prefix);
    }
  });

  test("anagrams and matches, as dawg gives them", () => {
    const anagrams = [["tac", null], ["stac?", 4], ["??", 2], ["Listen", null], ["aeinrst", 5], ["????", 4]];
    for (const [rack, least] of anagrams) {
      const options = least === null ? undefined : { minLength: least };
      const args = least === null ? [] : ["--min", String(least)];
      assert.deepEqual(dictionary.anagrams(rack, options), dawgWords("anagram", file, rack, ...args), rack);
    }
    assert.deepEqual(dictionary.anagrams("aeinrst", { minLength: 3, limit: 3 }), dawgWords("anagram", file, "aeinrst", "--min", "3").slice(0, 3));
    for (const pattern of ["*s", "c?t", "*'s", "qu*z*", "\\*", "*\u00e9*", "?", "Ab*"])
      assert.deepEqual(dictionary.matches(pattern), dawgWords("match", file, pattern), pattern);
    assert.deepEqual(dictionary.matches("*", { limit: 10 }), listWords.slice(0, 10));
  });

  test("queries that cannot be asked, in dawg's words", () => {
    const long = "a".repeat(65);
    assert.throws(() => dictionary.anagrams(long), (error) => error instanceof QueryError && error instanceof RangeError && error.message === dawgMessage("anagram", file, long));
    assert.throws(() => dictionary.matches("ab\\"), (error) => error instanceof QueryError && error.message === dawgMessage("match", file, "ab\\"));
    assert.throws(() => dictionary.has(5), TypeError);
    assert.throws(() => dictionary.withPrefix("a", { limit: -1 }), RangeError);
    assert.throws(() => dictionary.anagrams("ab", { minLength: 1.5 }), RangeError);
  });

  test("word numbers in byte order", () => {
    for (let i = 0; i < listWords.length; i += 7) {
      assert.equal(dictionary.numberOf(listWords[i]), i, listWords[i]);
      assert.equal(dictionary.wordAt(i), listWords[i], String(i));
    }
    const last = listWords.length - 1;
    assert.equal(dictionary.wordAt(last), listWords[last]);
    assert.equal(dictionary.numberOf(listWords[last].toUpperCase()), listWords.indexOf(fold(listWords[last].toUpperCase())));
    assert.equal(dictionary.wordAt(listWords.length), undefined);
    assert.equal(dictionary.wordAt(-1), undefined);
    assert.equal(dictionary.numberOf("nosuchwordhere"), -1);
    assert.equal(dictionary.numberOf(""), -1);
    assert.throws(() => dictionary.wordAt(1.5), RangeError);
  });

  test("a cursor walk spells the words", () => {
    assert.deepEqual(walk(dictionary), listWords);
    const root = dictionary.root;
    assert.ok(root instanceof Cursor);
    const firstBytes = listWords.map((word) => new TextEncoder().encode(word)[0]);
    assert.equal(root.wordCount(), firstBytes.filter((byte) => byte === root.letter).length);
    assert.deepEqual([...root].map((node) => node.letter), [...new Set(firstBytes)].sort((a, b) => a - b));
    assert.equal([...root].at(-1).isLast, true);
    const c = root.find("c");
    assert.equal(c.letter, 99);
    assert.ok(c.equals(root.find(99)) && c.equals(root.follow("c")) && !c.equals(root));
    assert.equal(c.index, root.find("c").index);
    const cat = root.follow("cat");
    assert.ok(cat.endsWord && cat.hasChildren);
    assert.deepEqual([...cat.child().words("cat")], listWords.filter((w) => w.startsWith("cat") && w !== "cat"));
    assert.equal(root.follow("qqq"), null);
    assert.equal(root.find("C"), null, "find does not fold");
    assert.throws(() => root.find("ab"), RangeError);
    assert.throws(() => root.find(256), RangeError);
    assert.ok(cat.dictionary === dictionary);
  });

  test("closed, nothing more is asked of it", () => {
    const other = Dictionary.fromBytes(bytes);
    return other.then((copy) => {
      const node = copy.root;
      const words = copy.words();
      words.next();
      copy.close();
      copy.close();
      for (const ask of [() => copy.has("cat"), () => node.child(), () => node.letter, () => words.next(), () => copy.wordCount()])
        assert.throws(ask, (error) => error instanceof DictConvError && error.message === "The dictionary is closed");
    });
  });
});

describe("dictionaries of other words", () => {
  test("an empty dictionary", async () => {
    const empty = await Dictionary.fromWords([]);
    assert.equal(empty.root, null);
    assert.deepEqual([...empty.words()], []);
    assert.equal(empty.wordCount(), 0);
    assert.equal(empty.wordAt(0), undefined);
    assert.equal(empty.has("a"), false);
    assert.deepEqual(empty.matches("*"), []);
  });

  test("random words: numbers, counts and walks agree with the words", async () => {
    const next = random(5);
    for (let round = 0; round < 40; ++round) {
      const alphabet = ["ab", "abc", "abcdefghij", "xy\u00e9"][round % 4];
      const words = Array.from({ length: 1 + next(300) }, () =>
        Array.from({ length: 1 + next(round % 2 ? 20 : 6) }, () => alphabet[next(alphabet.length)]).join(""),
      );
      const expected = expectedWords(words);
      const dictionary = await Dictionary.fromWords(words);
      assert.deepEqual([...dictionary.words()], expected);
      assert.deepEqual(walk(dictionary), expected);
      assert.equal(dictionary.wordCount(), expected.length);
      expected.forEach((word, i) => {
        assert.equal(dictionary.numberOf(word), i);
        assert.equal(dictionary.wordAt(i), word);
      });
      for (const node of dictionary.root) {
        const letter = new TextDecoder().decode(Uint8Array.of(node.letter));
        if (node.letter < 0x80) assert.equal(node.wordCount(), expected.filter((w) => w.startsWith(letter)).length);
      }
      dictionary.close();
    }
  });

  test("words outside UTF-8 read as U+FFFD, asked as bytes", async () => {
    const latin = Uint8Array.of(0x63, 0x61, 0x66, 0xe9); // "café" in Latin-1
    const dictionary = await Dictionary.fromWords([latin, "cafe"]);
    assert.deepEqual([...dictionary.words()], ["cafe", "caf\ufffd"]);
    assert.ok(dictionary.has(latin));
    assert.equal(dictionary.numberOf(latin), 1);
  });
});

describe("bytes that are no dictionary", () => {
  const corpus = join(process.env.DICTCONV_SOURCE ?? "", "fuzz/corpus/reader");
  test("refused with dawg check's message", { skip: !existsSync(corpus) && "no corpus" }, async () => {
    let refused = 0;
    for (const name of readdirSync(corpus)) {
      const bytes = readFileSync(join(corpus, name));
      const path = scratchFile(bytes, name);
      const check = dawgMessage("check", path).replace(path, name);
      try {
        (await Dictionary.fromBytes(bytes, { name })).close();
        assert.equal(check, "", name);
      } catch (error) {
        assert.ok(error instanceof FormatError, `${name}: ${error}`);
        assert.equal(error.message, check, name);
        assert.equal(error.fileName, name);
        assert.equal(error.message, `${name} is not a dictionary file: ${error.reason}`);
        ++refused;
      }
    }
    assert.ok(refused >= 8, `${refused} refused`);
  });

  test("unchecked, a cycle counts no words beyond it, and ends", async () => {
    const bytes = readFileSync(join(corpus, "cycle.DAW"));
    await assert.rejects(Dictionary.fromBytes(bytes), FormatError);
    const dictionary = await Dictionary.fromBytes(bytes, { checked: false });
    assert.ok(Number.isFinite(dictionary.wordCount()));
    dictionary.numberOf("abc");
    dictionary.wordAt(3);
  });

  test("what fromBytes does not take", async () => {
    await assert.rejects(Dictionary.fromBytes("00 00 03 00"), TypeError);
    await assert.rejects(Dictionary.fromBytes(new Uint8Array([0, 0, 3])), (error) => error instanceof FormatError && /^Not a dictionary file: /.test(error.message));
    assert.throws(() => new Dictionary(), TypeError);
  });

  test("a build's bytes open", async () => {
    const dictionary = await Dictionary.fromBytes(await build(["cat", "cats"]));
    assert.ok(dictionary.has("cat") && dictionary.has("cats") && !dictionary.has("ca"));
  });
});
