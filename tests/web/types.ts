// The package's declarations in use, checked by tsc --strict: every call
// of the README and the declarations' own promises (null where no node).
import {
  build,
  buildWithStats,
  BuildError,
  Cursor,
  DictConvError,
  Dictionary,
  FormatError,
  IoError,
  Phases,
  QueryError,
  StoppedError,
  version,
  type BuildProgress,
  type BuildStats,
} from "dictconv";

const controller = new AbortController();
const bytes: Uint8Array = await build(["cat", "cats", new Uint8Array([100, 111, 103])], {
  letters: "acdgost",
  onProgress: (progress: BuildProgress) => void [progress.text.length, progress.percent],
  signal: controller.signal,
  worker: false,
});
const { stats }: { stats: BuildStats } = await buildWithStats(new Blob(["cat\r\ndog\r\n"]));
const words: number = stats.wordsAdded - stats.duplicateWords;

const dictionary: Dictionary = await Dictionary.fromBytes(bytes, { checked: true, name: "words.DAW" });
const there: boolean = dictionary.has("cat") && dictionary.has(new Uint8Array([99]));
const all: string[] = [...dictionary.words(), ...dictionary];
const answers: string[] = [
  ...dictionary.withPrefix("ca", { limit: 10 }),
  ...dictionary.anagrams("tac?", { minLength: 3 }),
  ...dictionary.matches("c*s"),
];
const numbered: string | undefined = dictionary.wordAt(dictionary.numberOf("cats"));
const root: Cursor | null = dictionary.root;
const node: Cursor | null = root?.follow("ca")?.child() ?? null;
if (node !== null) {
  const letter: number = node.letter;
  const flags: boolean[] = [node.endsWord, node.isLast, node.hasChildren, node.equals(root)];
  const below: number = node.wordCount() + node.index;
  for (const each of node) void each.find("t")?.next();
  void [letter, flags, below, [...node.words("ca")]];
}
dictionary.close();

for (const type of [DictConvError, IoError, FormatError, BuildError, StoppedError, QueryError]) void type.name;
const error: unknown = new Error();
if (error instanceof FormatError) void error.reason;
if (error instanceof IoError) void error.code;
if (error instanceof DictConvError) void error.fileName;
void [version, Phases.length, there, all, answers, numbered, words];
