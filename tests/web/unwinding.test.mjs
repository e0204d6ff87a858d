// A refusal thrown inside the module after other work, on a fresh module
// (this file runs in a process of its own): the heap as word numbers and a
// query leave it is where a compiler that unwinds wrongly (Emscripten 3.1.6
// with link-time optimisation) frees a stale pointer.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { Dictionary, FormatError } from "dictconv";

test("an error in the module after other work leaves it sound", async () => {
  const words = Array.from({ length: 10 }, (_, i) => `w${i * 7919}`);
  const dictionary = await Dictionary.fromWords(words);
  assert.equal(dictionary.wordCount(), 10);
  assert.equal(dictionary.withPrefix("w1").length, 1);
  const bad = readFileSync(join(process.env.DICTCONV_SOURCE, "fuzz/corpus/reader/cycle.DAW"));
  for (let i = 0; i < 3; ++i) await assert.rejects(Dictionary.fromBytes(bad), FormatError);
  assert.ok(dictionary.has("w7919"));
  assert.equal(dictionary.wordAt(0), "w0");
});
