// What the package's tests share: the Linux makedawg and dawg to compare
// with (MAKEDAWG names makedawg; dawg is beside it), a scratch folder, and
// seeded word lists of the shapes the builder's differential tests use.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

export const makedawg = process.env.MAKEDAWG;
if (!makedawg) throw new Error("MAKEDAWG names the Linux makedawg to compare with");
export const dawg = join(dirname(makedawg), "dawg");

export const scratch = mkdtempSync(join(tmpdir(), "dictconv-web-"));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));

let files = 0;
// Writes bytes (a Uint8Array or a string) to a new file of the scratch folder; returns its path.
export function scratchFile(bytes, name = `list-${++files}.txt`) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  return path;
}

// makedawg's dictionary of a word list's bytes, or its error: { bytes } or
// { message, file }, the message as makedawg prints it before " (file)".
export function makedawgOf(list, args = []) {
  const input = scratchFile(list);
  const output = `${input}.DAW`;
  const run = spawnSync(makedawg, ["-q", ...args, input, output], { encoding: "utf8" });
  if (run.status === 0) return { bytes: new Uint8Array(readFileSync(output)) };
  const line = run.stderr.trim().split("\n")[0];
  const match = /^makedawg: (.*) \((.*)\)$/.exec(line);
  if (!match) throw new Error(`makedawg failed: ${run.stderr}`);
  return { message: match[1], file: match[2] };
}

// The message of dawg COMMAND ARGS... as it prints it, without "dawg: ".
export function dawgMessage(...args) {
  const run = spawnSync(dawg, args, { encoding: "utf8" });
  const line = run.stderr.trim().split("\n")[0];
  return line.replace(/^dawg: /, "");
}

export function dawgWords(...args) {
  return execFileSync(dawg, args, { encoding: "utf8" }).split("\n").filter((line) => line !== "");
}

// A small seeded generator (mulberry32), the same lists every run.
export function random(seed) {
  let state = seed >>> 0;
  return (below) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) % below) >>> 0;
  };
}

const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

// Seeded random word lists, as bytes, the words of each as arrays of bytes:
// alphabets of two letters up to a-z, capitals, and bytes outside a-z and
// outside UTF-8; short words and words past the bucket table's 15 letters;
// repeats and prefixes of earlier words; lines ended by CR LF, LF or CR.
export function* randomLists(seed, rounds) {
  const next = random(seed);
  const alphabets = ["ab", "abc", "aeiou", "abcdefghijklmnopqrstuvwxyz", "AbC", "xy'- \x80\xFF"].map(latin1);
  const ends = ["\r\n", "\n", "\r"].map(latin1);
  for (let round = 0; round < rounds; ++round) {
    const alphabet = alphabets[round % alphabets.length];
    const maxLength = round % 3 === 0 ? 30 : 8;
    const words = [];
    for (let count = 1 + next(200); count > 0; --count) {
      let word;
      if (words.length > 0 && next(5) === 0) {
        word = words[next(words.length)];
        if (next(2)) word = word.slice(0, 1 + next(word.length));
      } else {
        word = Uint8Array.from({ length: 1 + next(maxLength) }, () => alphabet[next(alphabet.length)]);
      }
      words.push(word);
    }
    const parts = words.flatMap((word) => [word, ends[next(3)]]);
    yield { round, words, list: concat(parts) };
  }
}

export function concat(parts) {
  const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// Folds "A".."Z" as a build does; nothing else.
export const fold = (word) => word.replace(/[A-Z]/g, (letter) => letter.toLowerCase());

// The words of a dictionary built of words: folded, each once, in byte order.
export function expectedWords(words) {
  return [...new Set(words.map(fold).filter((word) => word !== ""))].sort(byteOrder);
}

const encoder = new TextEncoder();
export function byteOrder(a, b) {
  const x = encoder.encode(a);
  const y = encoder.encode(b);
  for (let i = 0; i < Math.min(x.length, y.length); ++i) if (x[i] !== y[i]) return x[i] - y[i];
  return x.length - y.length;
}
