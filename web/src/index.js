// dictconv for JavaScript: builds .DAW dictionaries of word lists, the same
// bytes as makedawg writes, and opens, walks and queries them, with the
// library compiled to WebAssembly. A build runs in a worker (a Web Worker in
// a browser, a worker thread in Node), so that the page or the server goes
// on meanwhile and a stop takes effect at once; dictionaries are read on the
// calling thread.
import wasmBytes from "./dictconv.wasm";
import workerSource from "./worker.txt";
import { Engine } from "./engine.js";
import { DictConvError, Kind, StoppedError, StoppedMessage, errorOf } from "./errors.js";
import { throttled } from "./notify.js";

export { DictConvError, IoError, FormatError, BuildError, StoppedError, QueryError } from "./errors.js";
export { Phases } from "./notify.js";

// The package's version, the library's.
export const version = DICTCONV_VERSION;

const encoder = new TextEncoder();
const inNode = typeof process === "object" && typeof process.versions?.node === "string";
// Builds run in workers where there are any.
const workersHere = typeof globalThis.Worker === "function" || inNode;

let compiledModule = null;
// The module, compiled once for every engine and worker of this thread.
function compiled() {
  compiledModule ??= WebAssembly.compile(wasmBytes);
  return compiledModule;
}

let localEngine = null;
// The engine of this thread, for dictionaries (and builds where there are
// no workers).
function engineHere() {
  localEngine ??= compiled().then((module) => Engine.create(module));
  return localEngine;
}

// ---- Workers ----

// A worker that builds: a Web Worker where there are such (browsers, Deno,
// Bun), else a worker thread of Node's.
class BuildWorker {
  static async start() {
    const module = await compiled();
    const worker = new BuildWorker();
    if (typeof globalThis.Worker === "function") {
      BuildWorker.url ??= URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" }));
      worker.worker = new globalThis.Worker(BuildWorker.url);
      worker.worker.onmessage = (event) => worker.onMessage?.(event.data);
      worker.worker.onerror = (event) => {
        event.preventDefault?.();
        worker.failed(event.message || "the worker failed");
      };
    } else if (inNode) {
      const { Worker } = await import("node:worker_threads");
      worker.worker = new Worker(workerSource, { eval: true });
      worker.worker.on("message", (data) => worker.onMessage?.(data));
      worker.worker.on("error", (error) => worker.failed(String(error?.message ?? error)));
      worker.worker.on("exit", (code) => worker.failed(`the worker ended with exit code ${code}`));
    }
    worker.worker.postMessage({ module });
    return worker;
  }

  constructor() {
    this.worker = null;
    this.onMessage = null;
    this.onFailure = null;
    this.dead = false; // failed or ended: never given work again
  }

  failed(message) {
    this.dead = true;
    this.onFailure?.(message);
  }

  post(message, transfer) {
    this.worker.postMessage(message, transfer);
  }

  // Lets a Node process end while the worker waits for work, or not.
  hold(held) {
    if (inNode) held ? this.worker.ref() : this.worker.unref();
  }

  stop() {
    this.onMessage = this.onFailure = null;
    this.dead = true;
    this.worker.terminate();
  }
}

// The workers waiting for a build. One that grew past KeepMemory is ended
// instead: a WebAssembly memory never shrinks, and ending its worker gives
// it back at once.
const idleWorkers = [];
const KeepMemory = 64 << 20;

async function takeWorker() {
  let worker = idleWorkers.pop();
  while (worker?.dead) worker = idleWorkers.pop();
  worker ??= await BuildWorker.start();
  worker.hold(true);
  return worker;
}

// Keeps a worker for the next build, or ends it: one that grew too large,
// or whose module may be unsound (a fault of its own, not the build's).
function giveBack(worker, memory, sound = true) {
  worker.onMessage = worker.onFailure = null;
  if (!sound || memory > KeepMemory || idleWorkers.length > 0) {
    worker.stop();
    return;
  }
  worker.hold(false);
  idleWorkers.push(worker);
}

// ---- Builds ----

// The input of a build as a worker takes it: { list } the bytes of a word
// list (or { blob } for the worker to read), or { words, count } words
// joined by line feeds, with { lengths } when one holds a line feed itself
// or is bytes.
async function requestOf(input, forWorker) {
  if (typeof input === "string") return { list: encoder.encode(input) };
  if (input instanceof ArrayBuffer) return { list: new Uint8Array(input.slice(0)) };
  if (ArrayBuffer.isView(input))
    return { list: new Uint8Array(input.buffer.slice(input.byteOffset, input.byteOffset + input.byteLength)) };
  if (typeof Blob === "function" && input instanceof Blob) {
    if (forWorker && !inNode) return { blob: input };
    return { list: new Uint8Array(await input.arrayBuffer()) };
  }
  if (input != null && typeof input[Symbol.iterator] === "function") {
    const words = Array.isArray(input) ? input : Array.from(input);
    for (const word of words)
      if (typeof word !== "string" && !(word instanceof Uint8Array))
        throw new TypeError(`a word is a string or a Uint8Array, not ${typeof word}`);
    if (words.every((word) => typeof word === "string"))
      return { words: encoder.encode(words.join("\n")), count: words.length, source: words };
    return wordsWithLengths(words);
  }
  throw new TypeError("build takes words (an iterable of strings) or a word list (a string, bytes or a Blob)");
}

function wordsWithLengths(words) {
  const encoded = words.map((word) => (typeof word === "string" ? encoder.encode(word) : word));
  const lengths = new Uint32Array(encoded.length);
  let size = 0;
  encoded.forEach((word, i) => {
    lengths[i] = word.length;
    size += word.length;
  });
  const joined = new Uint8Array(size);
  let at = 0;
  for (const word of encoded) {
    joined.set(word, at);
    at += word.length;
  }
  return { words: joined, count: words.length, lengths };
}

// A build of this many bytes or more is first in this thread's module: it
// runs after a small build of its own (see worker.js) that has the engine
// compile the builder's code fully, which the module's workers then share.
const WarmUpFrom = 8 << 20;
let warmedUp = false;

function sizeOf(request) {
  return request.blob?.size ?? request.list?.length ?? request.words?.length ?? 0;
}

function transferOf(request) {
  const transfer = [];
  for (const part of [request.list, request.words, request.lengths]) if (part) transfer.push(part.buffer);
  return transfer;
}

function stoppedBy(signal) {
  return new StoppedError(StoppedMessage, "", { cause: signal.reason });
}

// Builds the dictionary of input and gives its bytes and the build's
// figures: see build.
export async function buildWithStats(input, options = {}) {
  const { letters = "", name, onProgress, signal, worker: inWorker = true } = options;
  if (typeof letters !== "string") throw new TypeError("letters is a string of the letters to keep");
  if (name !== undefined && typeof name !== "string") throw new TypeError("name is the dictionary's name, a string");
  if (onProgress !== undefined && typeof onProgress !== "function") throw new TypeError("onProgress is a function");
  if (signal?.aborted) throw stoppedBy(signal);
  const useWorker = inWorker !== false && workersHere;
  let request = await requestOf(input, useWorker);
  if (signal?.aborted) throw stoppedBy(signal);
  const worker = useWorker ? await takeWorker() : null;
  if (worker === null) return buildHere(request, letters, name, onProgress, signal);
  if (signal?.aborted) {
    giveBack(worker, 0);
    throw stoppedBy(signal);
  }

  return new Promise((resolve, reject) => {
    let progress = { text: "", percent: -1 };
    const end = () => signal?.removeEventListener("abort", abort);
    const abort = () => {
      end();
      worker.stop();
      reject(stoppedBy(signal));
    };
    signal?.addEventListener("abort", abort);
    worker.onFailure = (message) => {
      end();
      worker.stop();
      reject(new DictConvError(`The build failed: ${message}`));
    };
    worker.onMessage = (message) => {
      if (message.notify) {
        progress = { ...progress, ...message.notify };
        try {
          onProgress?.(progress);
        } catch (error) {
          end();
          worker.stop();
          reject(error);
        }
        return;
      }
      if (message.failed && message.failure.kind === Kind.WordHoldsLineFeed && request.source) {
        request = wordsWithLengths(request.source);
        worker.post({ ...request, letters, name, notify: !!onProgress }, transferOf(request));
        return;
      }
      end();
      giveBack(worker, message.memory, !message.unsound);
      if (message.done) resolve(resultOf(message));
      else reject(errorOf(message.failure));
    };
    const { source, ...sent } = request;
    const warmUp = !warmedUp && sizeOf(request) >= WarmUpFrom;
    warmedUp ||= warmUp;
    try {
      worker.post({ ...sent, letters, name, notify: !!onProgress, warmUp }, transferOf(request));
    } catch (error) {
      end();
      worker.stop();
      reject(error);
    }
  });
}

// Builds on this thread (where there are no workers, or when asked): the
// signal is read at every notification, so a stop comes from onProgress
// or before the build; an error of onProgress ends the build with it.
async function buildHere(request, letters, name, onProgress, signal) {
  const engine = await engineHere();
  let progress = { text: "", percent: -1 };
  let thrown = null;
  const stop = () => thrown !== null || signal?.aborted === true;
  const notifier = throttled((update) => {
    progress = { ...progress, ...update };
    if (stop()) return;
    try {
      onProgress?.(progress);
    } catch (error) {
      thrown ??= { error };
    }
  });
  engine.onStatus = (size, read) => (notifier.onStatus(size, read), stop());
  engine.onProgress = (percent) => (notifier.onProgress(percent), stop());
  let result = null;
  try {
    while (result === null) {
      try {
        result = resultOf(engine.build(request, letters, name));
        notifier.flush();
      } catch (failure) {
        if (failure.kind !== Kind.WordHoldsLineFeed || !request.source || thrown || signal?.aborted) {
          if (thrown) throw thrown.error;
          if (signal?.aborted) throw stoppedBy(signal);
          throw errorOf(failure);
        }
        request = wordsWithLengths(request.source);
      }
    }
  } finally {
    engine.onStatus = engine.onProgress = null;
  }
  // A stop after the build's last poll stops it all the same.
  if (thrown) throw thrown.error;
  if (signal?.aborted) throw stoppedBy(signal);
  return result;
}

// The result of a build: its bytes and figures, and the summary when the
// build was given the dictionary's name.
function resultOf({ bytes, stats, summary }) {
  return summary === undefined ? { bytes, stats } : { bytes, stats, summary };
}

// Builds the dictionary of input and gives its file's bytes, the bytes
// makedawg writes: input is words (an iterable of strings or Uint8Arrays;
// capitals folded, empty words skipped, duplicates kept once) or a word
// list (a string, bytes or a Blob such as a File, read as makedawg reads a
// file: UTF-8 or UTF-16 with its byte-order mark).
export async function build(input, options = {}) {
  return (await buildWithStats(input, options)).bytes;
}

// ---- Dictionaries ----

const closedMessage = "The dictionary is closed";

// Frees what the module holds for a dictionary or a walk nobody closed.
const unreachable =
  typeof FinalizationRegistry === "function"
    ? new FinalizationRegistry(({ engine, dictionary, walk }) => {
        if (walk) engine.walkFree(walk);
        else engine.close(dictionary);
      })
    : null;

function wordOf(word, what = "a word") {
  if (typeof word === "string" || word instanceof Uint8Array) return word;
  throw new TypeError(`${what} is a string or a Uint8Array`);
}

function limitOf(options) {
  const limit = options?.limit ?? 0;
  if (!Number.isInteger(limit) || limit < 0 || limit > 0xffffffff) throw new RangeError("limit is a count of words");
  return limit;
}

// Words a batch at a time from a walk; frees the walk at the end, also when
// the loop leaves early.
function* walkWords(dictionary, cursor, prefix) {
  const { engine } = inside(dictionary);
  const walk = engine.walk(handleOf(dictionary), cursor, prefix);
  // The walk holds cursors into the dictionary: each step first makes sure
  // it is still open.
  const token = {};
  unreachable?.register(token, { engine, walk }, token);
  try {
    for (;;) {
      const words = engine.walkNext(walk, 4096);
      if (words.length === 0) return;
      for (const word of words) {
        yield word;
        handleOf(dictionary);
      }
    }
  } finally {
    unreachable?.unregister(token);
    engine.walkFree(walk);
  }
}

// What a Dictionary holds, out of its users' reach: { engine, handle, name,
// token }, the handle 0 once closed.
const insides = new WeakMap();
const secret = Symbol("dictconv");

function inside(dictionary) {
  return insides.get(dictionary);
}

// The module's handle of a dictionary; throws once it is closed.
function handleOf(dictionary) {
  const { handle, name } = insides.get(dictionary);
  if (handle === 0) throw new DictConvError(closedMessage, name);
  return handle;
}

// A .DAW dictionary, its node records walked in place in the module's
// memory through cursors (root) and the queries. Words are strings (their
// UTF-8 bytes; bytes outside UTF-8 read as U+FFFD); strings or Uint8Arrays
// are taken. close() frees its memory at once; else it goes with the object.
export class Dictionary {
  // Opens a copy of the bytes of a dictionary file (a Uint8Array, another
  // view, or an ArrayBuffer), checked in full unless checked is false; name
  // is used in messages. Throws FormatError for bytes that are no dictionary.
  static async fromBytes(bytes, { checked = true, name = "" } = {}) {
    let view;
    if (bytes instanceof ArrayBuffer) view = new Uint8Array(bytes);
    else if (ArrayBuffer.isView(bytes)) view = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    else throw new TypeError("the bytes of a dictionary file are a Uint8Array or an ArrayBuffer");
    const engine = await engineHere();
    return new Dictionary(secret, engine, engine.open(view, checked, String(name)), String(name));
  }

  // A dictionary of words, as build builds it.
  static async fromWords(words, options = {}) {
    return Dictionary.fromBytes(await build(words, options), { checked: false });
  }

  constructor(key, engine, handle, name) {
    if (key !== secret) throw new TypeError("a Dictionary comes from Dictionary.fromBytes or Dictionary.fromWords");
    const token = {};
    insides.set(this, { engine, handle, name, token });
    unreachable?.register(this, { engine, dictionary: handle }, token);
  }

  // The name given when opening, for messages.
  get name() {
    return inside(this).name;
  }

  // Frees the dictionary's memory; its cursors and walks are then of no use.
  close() {
    const state = inside(this);
    if (state.handle === 0) return;
    unreachable?.unregister(state.token);
    state.engine.close(state.handle);
    state.handle = 0;
  }

  // The records after the header.
  get recordCount() {
    return inside(this).engine.exports.dc_record_count(handleOf(this));
  }

  // A copy of the dictionary file's bytes, the header included.
  get bytes() {
    const handle = handleOf(this);
    const { engine } = inside(this);
    return engine.bytes(engine.exports.dc_bytes(handle), engine.exports.dc_bytes_size(handle));
  }

  // The first node of the top-level list; null when the dictionary holds no
  // word.
  get root() {
    const cursor = inside(this).engine.root(handleOf(this));
    return cursor === null ? null : new Cursor(secret, this, cursor);
  }

  // Tells whether word (capitals folded) is in the dictionary.
  has(word) {
    return inside(this).engine.has(handleOf(this), wordOf(word));
  }

  // Every word, in byte order, as they are walked.
  *words() {
    const root = inside(this).engine.root(handleOf(this));
    if (root !== null) yield* walkWords(this, root, "");
  }

  [Symbol.iterator]() {
    return this.words();
  }

  // The words that begin with prefix, prefix itself included; at most
  // limit of them when it is given.
  withPrefix(prefix, options = undefined) {
    return inside(this).engine.withPrefix(handleOf(this), wordOf(prefix, "a prefix"), limitOf(options));
  }

  // The words of at least minLength letters (default: the whole rack) that
  // the letters of rack spell, each used at most once, "?" a blank for any
  // one letter byte. Throws QueryError for a rack of more than 64 letters.
  anagrams(rack, options = undefined) {
    const minLength = options?.minLength;
    if (minLength !== undefined && (!Number.isInteger(minLength) || minLength < 0))
      throw new RangeError("minLength is a count of letters");
    return inside(this).engine.anagrams(handleOf(this), wordOf(rack, "a rack"), minLength, limitOf(options));
  }

  // The words that pattern matches: "?" one letter byte, "*" any run of
  // them, a backslash and the character after it that character itself.
  // Throws QueryError for a pattern that ends in a lone backslash.
  matches(pattern, options = undefined) {
    return inside(this).engine.matches(handleOf(this), wordOf(pattern, "a pattern"), limitOf(options));
  }

  // The words of the dictionary (counted once, then known).
  wordCount() {
    return inside(this).engine.wordCount(handleOf(this));
  }

  // The number of word in byte order, from 0 (the place of words()); -1
  // when it is not there.
  numberOf(word) {
    return inside(this).engine.numberOf(handleOf(this), wordOf(word));
  }

  // The word numbered number; undefined past the last.
  wordAt(number) {
    if (!Number.isInteger(number)) throw new RangeError("a word number is an integer");
    return inside(this).engine.wordAt(handleOf(this), number);
  }
}

// `using dictionary = ...` closes it, where the language has that.
if (typeof Symbol.dispose === "symbol") Dictionary.prototype[Symbol.dispose] = Dictionary.prototype.close;

// One node of a dictionary's graph: a letter byte of a list, which may end a
// word and may have a child list, the letters that can follow it. Moves give
// null where there is no node. A cursor keeps its dictionary, but is of no
// use once that is closed.
export class Cursor {
  #dictionary;
  #cursor; // the bytes of the library's cursor, as words
  #bits = -1; // the node's letter and flags, once read

  constructor(key, dictionary, cursor) {
    if (key !== secret) throw new TypeError("a Cursor comes from a Dictionary's root");
    this.#dictionary = dictionary;
    this.#cursor = cursor;
  }

  #engine() {
    return inside(this.#dictionary).engine;
  }

  #bitsOf() {
    if (this.#bits < 0) this.#bits = this.#engine().node(handleOf(this.#dictionary), this.#cursor);
    return this.#bits;
  }

  #moved(cursor) {
    return cursor === null ? null : new Cursor(secret, this.#dictionary, cursor);
  }

  #step(step, letter = 0) {
    return this.#moved(this.#engine().step(handleOf(this.#dictionary), this.#cursor, step, letter));
  }

  // The dictionary of the node.
  get dictionary() {
    return this.#dictionary;
  }

  // The node's letter byte (a number, 0..255).
  get letter() {
    return this.#bitsOf() & 0xff;
  }

  // Tells whether a word ends at the node.
  get endsWord() {
    return (this.#bitsOf() & (1 << 8)) !== 0;
  }

  // Tells whether the node is the last of its list.
  get isLast() {
    return (this.#bitsOf() & (1 << 9)) !== 0;
  }

  // Tells whether the node has a child list.
  get hasChildren() {
    return (this.#bitsOf() & (1 << 10)) !== 0;
  }

  // The node's record number in the file, 1 and up: the same node gives the
  // same number.
  get index() {
    return this.#engine().index(handleOf(this.#dictionary), this.#cursor);
  }

  // The first node of the child list.
  child() {
    return this.#step(0);
  }

  // The next node of the list.
  next() {
    return this.#step(1);
  }

  // The node of letter (a byte as a number, or a string of one byte) among
  // this node and the ones after it in its list. Compared as it is: capitals
  // are not folded.
  find(letter) {
    let byte = letter;
    if (typeof letter === "string") {
      const bytes = encoder.encode(letter);
      if (bytes.length !== 1) throw new RangeError("a letter is one byte");
      byte = bytes[0];
    }
    if (!Number.isInteger(byte) || byte < 0 || byte > 255) throw new RangeError("a letter is a byte, 0..255");
    return this.#step(2, byte);
  }

  // Follows letters down from the list this node starts: the node of the
  // last letter. follow(word)?.endsWord tells whether word (folded) is in
  // the dictionary.
  follow(letters) {
    const engine = this.#engine();
    return this.#moved(engine.follow(handleOf(this.#dictionary), this.#cursor, wordOf(letters, "letters")));
  }

  // This node and the rest of its list, in ascending letter order.
  *nodes() {
    for (let node = this; node !== null; node = node.next()) yield node;
  }

  [Symbol.iterator]() {
    return this.nodes();
  }

  // The words below the list this node starts, in byte order, each behind
  // prefix.
  *words(prefix = "") {
    yield* walkWords(this.#dictionary, this.#cursor, wordOf(prefix, "a prefix"));
  }

  // The words that end at this node or below it: follow(prefix).wordCount()
  // is the count of the words that begin with prefix.
  wordCount() {
    return this.#engine().countBelow(handleOf(this.#dictionary), this.#cursor);
  }

  // Tells whether other is the same node of the same dictionary.
  equals(other) {
    return other instanceof Cursor && other.dictionary === this.#dictionary && other.index === this.index;
  }
}
