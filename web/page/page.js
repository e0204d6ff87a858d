// The page: the converter window's job in a browser (a word list chosen or
// dropped, the dictionary's name derived from it, Convert and Stop, the
// phase and the progress, the summary in makedawg's words, the dictionary
// saved), and a second part that opens a dictionary and answers as you
// type. The build runs in the package's worker, so the page stays free.
import { Dictionary, IoError, Phases, StoppedError, buildWithStats } from "../src/index.js";

const $ = (id) => document.getElementById(id);

// ---- Texts: the window's and makedawg's words ----

const Texts = {
  readingWordList: "Reading word list...",
  chooseWordList: "Please choose a word list.",
  enterDictionaryName: "Please enter a dictionary name.",
};
// The longest status text shown, in UTF-8 bytes, as the window cuts it.
const LongestText = 256;

// The dictionary name of a word list's: the part after the last dot of the
// file name replaced by "DAW", or ".DAW" appended when there is no dot.
function dictionaryNameOf(wordListName) {
  let i = wordListName.length;
  while (i > 0 && !".\\/".includes(wordListName[i - 1])) --i;
  if (i === 0 || wordListName[i - 1] !== ".") return `${wordListName}.DAW`;
  return `${wordListName.slice(0, i)}DAW`;
}

// Text cut to at most LongestText UTF-8 bytes, before a sequence the cut
// would split.
function cut(text) {
  const bytes = new TextEncoder().encode(text);
  if (bytes.length <= LongestText) return text;
  let length = LongestText;
  while (length > 0 && (bytes[length] & 0xc0) === 0x80) --length;
  return new TextDecoder().decode(bytes.subarray(0, length));
}


// ---- Converting ----

const state = {
  wordList: null, // the File chosen or dropped
  derivedName: "", // the name derived from it, while the field still holds it
  running: null, // the AbortController of the conversion under way
  result: null, // { bytes, name } of the last conversion
  saveUrl: "",
};

function chooseWordList(file) {
  state.wordList = file;
  const field = $("dictionary-name");
  // The name follows the list while it is empty or still the one derived
  // from the list before; a name of the user's own stays.
  if (field.value === "" || field.value === state.derivedName) {
    state.derivedName = dictionaryNameOf(file.name);
    field.value = state.derivedName;
  }
  $("drop-hint").textContent = `${file.name} (${file.size.toLocaleString("en")} bytes)`;
  $("convert-error").textContent = "";
}

function showStatus(text) {
  $("status").textContent = cut(text);
}

function showProgress(percent) {
  const bar = $("progress");
  bar.hidden = percent < 0;
  if (percent >= 0) bar.value = percent;
}

function setRunning(running) {
  $("convert").disabled = running;
  $("stop").disabled = !running;
  $("word-list").disabled = running;
  $("dictionary-name").disabled = running;
}

function save() {
  const link = $("save");
  link.click();
}

async function convert() {
  if (state.running) return;
  $("convert-error").textContent = "";
  if (state.wordList === null) {
    $("convert-error").textContent = Texts.chooseWordList;
    $("word-list").focus();
    return;
  }
  const name = $("dictionary-name").value.trim();
  if (name === "") {
    $("convert-error").textContent = Texts.enterDictionaryName;
    $("dictionary-name").focus();
    return;
  }
  const list = state.wordList;
  const controller = new AbortController();
  state.running = controller;
  setRunning(true);
  $("summary").hidden = true;
  showStatus(Texts.readingWordList);
  showProgress(-1);
  $("announce").textContent = Texts.readingWordList;
  let phase = "";
  performance.mark("conversion-start");
  try {
    const { bytes, summary: lines } = await buildWithStats(list, {
      name,
      signal: controller.signal,
      onProgress({ text, percent }) {
        showStatus(text);
        showProgress(percent);
        // Screen readers hear the phases, not the lines read.
        if (text !== phase && Phases.includes(text)) {
          phase = text;
          $("announce").textContent = text;
        }
      },
    });
    performance.mark("conversion-end");
    performance.measure("conversion", "conversion-start", "conversion-end");
    showProgress(-1);
    state.result = { bytes, name };
    if (state.saveUrl) URL.revokeObjectURL(state.saveUrl);
    state.saveUrl = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = $("save");
    link.href = state.saveUrl;
    link.download = name;
    link.textContent = `Save ${name} again`;
    const summary = $("summary-lines");
    summary.replaceChildren(...lines.flatMap((line, i) => (i === 0 ? [line] : [document.createElement("br"), line])));
    $("summary").hidden = false;
    $("announce").textContent = `Conversion complete. ${lines.join(". ")}`;
    $("use-converted").disabled = false;
    save();
  } catch (error) {
    showProgress(-1);
    const stopped = error instanceof StoppedError;
    showStatus(stopped ? `${error.message}.` : "");
    $("announce").textContent = stopped ? `${error.message}.` : "";
    // A file the browser may no longer read has most often changed since it
    // was chosen: choosing it again reads it anew.
    const hint = error instanceof IoError ? " (if the file has changed since it was chosen, choose it again)" : "";
    if (!stopped) $("convert-error").textContent = `${list.name}: ${error.message}${hint}`;
  } finally {
    state.running = null;
    setRunning(false);
  }
}

function setUpConverting() {
  $("word-list").addEventListener("change", (event) => {
    const file = event.target.files?.[0];
    if (file) chooseWordList(file);
  });
  $("dictionary-name").addEventListener("keydown", (event) => {
    if (event.key === "Enter") convert();
  });
  $("convert").addEventListener("click", convert);
  $("stop").addEventListener("click", () => state.running?.abort());
  const zone = $("drop-zone");
  const over = (event) => {
    if (!event.dataTransfer?.types.includes("Files")) return;
    event.preventDefault();
    zone.classList.add("over");
  };
  zone.addEventListener("dragenter", over);
  zone.addEventListener("dragover", over);
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("over");
    const file = event.dataTransfer?.files?.[0];
    if (file && !state.running) chooseWordList(file);
  });
  // A file dropped beside the box is not opened by the browser in place of
  // the page.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => event.preventDefault());
}

// ---- Asking ----

// The most answers shown at once.
const ShownAnswers = 200;

const asking = {
  dictionary: null,
  pending: false,
};

async function openDictionary(bytes, name) {
  $("open-error").textContent = "";
  try {
    const dictionary = await Dictionary.fromBytes(bytes, { name });
    asking.dictionary?.close();
    asking.dictionary = dictionary;
    const words = dictionary.wordCount();
    $("dictionary-info").textContent =
      `${name}: ${words.toLocaleString("en")} ${words === 1 ? "word" : "words"}, ` +
      `${dictionary.recordCount.toLocaleString("en")} records`;
    $("query-fields").disabled = false;
    ask();
  } catch (error) {
    $("open-error").textContent = error.message;
  }
}

// Folds A-Z as the dictionary does, for the prefix's count.
const fold = (text) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());

function showAnswers(words, more, countText) {
  const list = $("answers");
  list.replaceChildren(
    ...words.slice(0, ShownAnswers).map((word) => {
      const item = document.createElement("li");
      item.textContent = word;
      return item;
    }),
  );
  $("answer-count").textContent = countText ?? (more ? `More than ${ShownAnswers} words; the first ${ShownAnswers}:` : `${words.length} ${words.length === 1 ? "word" : "words"}`);
}

function ask() {
  asking.pending = false;
  const dictionary = asking.dictionary;
  if (dictionary === null) return;
  const kind = $("query-kind").value;
  const text = $("query").value;
  $("min-length-field").hidden = kind !== "anagram";
  if (text === "") {
    $("answers").replaceChildren();
    $("answer-count").textContent = "";
    return;
  }
  try {
    if (kind === "has") {
      const there = dictionary.has(text);
      $("answers").replaceChildren();
      $("answer-count").textContent = `“${text}” is ${there ? "" : "not "}in the dictionary.`;
      return;
    }
    const limit = { limit: ShownAnswers + 1 };
    if (kind === "prefix") {
      const node = dictionary.root?.follow(fold(text));
      const total = node ? node.wordCount() : 0;
      const words = total > 0 ? dictionary.withPrefix(text, limit) : [];
      showAnswers(words, false, total > ShownAnswers ? `${total.toLocaleString("en")} words; the first ${ShownAnswers}:` : `${total} ${total === 1 ? "word" : "words"}`);
      return;
    }
    if (kind === "anagram") {
      const least = $("min-length").value;
      const words = dictionary.anagrams(text, { ...limit, minLength: least === "" ? undefined : Number(least) });
      showAnswers(words, words.length > ShownAnswers);
      return;
    }
    const words = dictionary.matches(text, limit);
    showAnswers(words, words.length > ShownAnswers);
  } catch (error) {
    $("answers").replaceChildren();
    $("answer-count").textContent = error.message;
  }
}

// Answers once for a burst of keys: the question asked is the latest.
function askSoon() {
  if (asking.pending) return;
  asking.pending = true;
  setTimeout(ask, 0);
}

function setUpAsking() {
  $("dictionary-file").addEventListener("change", async (event) => {
    const file = event.target.files?.[0];
    if (file) openDictionary(new Uint8Array(await file.arrayBuffer()), file.name);
  });
  $("use-converted").addEventListener("click", () => {
    if (state.result) openDictionary(state.result.bytes, state.result.name);
  });
  for (const id of ["query", "min-length"]) $(id).addEventListener("input", askSoon);
  $("query-kind").addEventListener("change", askSoon);
}

setUpConverting();
setUpAsking();
