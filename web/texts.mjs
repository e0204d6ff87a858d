// Writes the package's texts.js from the library's public Texts.h, so that
// the package and the page show the library's own phase texts, in its order:
//   node web/texts.mjs include/dictconv/Texts.h > texts.js
import { readFileSync } from "node:fs";

const header = readFileSync(process.argv[2], "utf8");
const block = header.match(/namespace PhaseTexts \{([\s\S]*?)\}\s*\/\/ namespace PhaseTexts/);
if (!block) throw new Error(`${process.argv[2]}: no PhaseTexts`);
const texts = new Map();
for (const [, name, text] of block[1].matchAll(/inline constexpr char (\w+)\[\] = "([^"\\]*)";/g)) texts.set(name, text);
const order = block[1].match(/InOrder = \{([^}]*)\}/);
if (!order) throw new Error(`${process.argv[2]}: no PhaseTexts::InOrder`);
const phases = order[1].split(",").map((name) => {
  const text = texts.get(name.trim());
  if (text === undefined) throw new Error(`${process.argv[2]}: no phase text ${name.trim()}`);
  return text;
});
process.stdout.write(`// Written by web/texts.mjs from include/dictconv/Texts.h.

// The phase texts of a build, in the order a build goes through them after
// reading the word list (whose lines it shows as it reads them); the last
// ends it. The library's words.
export const Phases = Object.freeze(${JSON.stringify(phases)});
`);
