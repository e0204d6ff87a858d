// One instance of the WebAssembly module and its calls: bytes in and out of
// its memory, the system calls its C library imports, builds, dictionaries,
// queries, word numbers, cursors and walks. Synchronous; index.js runs it on
// the calling thread for dictionaries and worker.js in a worker for builds.
import { Kind, errorOf } from "./errors.js";

const encoder = new TextEncoder();
// The library's words for a failed allocation.
const OutOfMemory = "Out of memory";
const decoder = new TextDecoder("utf-8");

// What the module's C library asks of the system. Files and signals are
// never used (a build reads and writes memory only): such a call fails with
// ENOSYS, as on a system without them.
const ENOSYS = 52;

function systemImports(engine) {
  const fail = () => -ENOSYS;
  const env = {
    emscripten_notify_memory_growth() {},
    getentropy(at, size) {
      for (let done = 0; done < size; done += 65536)
        crypto.getRandomValues(engine.heap().subarray(at + done, at + Math.min(size, done + 65536)));
      return 0;
    },
    __call_sighandler() {},
  };
  let stderr = "";
  const wasi = {
    proc_exit(code) {
      throw new WebAssembly.RuntimeError(`dictconv: the module ended with exit code ${code}`);
    },
    clock_time_get(_id, _precision, at) {
      const now = BigInt(Math.round(performance.now() * 1e6));
      new DataView(engine.memory.buffer).setBigUint64(at, now, true);
      return 0;
    },
    // Standard output and error (a message before an abort) go to the console.
    fd_write(fd, vectors, count, written) {
      const view = new DataView(engine.memory.buffer);
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const at = view.getUint32(vectors + i * 8, true);
        const size = view.getUint32(vectors + i * 8 + 4, true);
        stderr += decoder.decode(engine.heap().subarray(at, at + size));
        total += size;
      }
      view.setUint32(written, total, true);
      for (let end; (end = stderr.indexOf("\n")) >= 0; stderr = stderr.slice(end + 1))
        console.error(stderr.slice(0, end));
      return fd === 1 || fd === 2 ? 0 : ENOSYS;
    },
  };
  const failing = (known, result) =>
    new Proxy(known, { get: (target, name) => (name in target ? target[name] : () => result) });
  return { env: failing(env, -ENOSYS), wasi_snapshot_preview1: failing(wasi, ENOSYS), fail };
}

// The figures of a build, in the order the module gives them.
const StatNames = [
  "linesRead",
  "emptyLines",
  "wordsAdded",
  "duplicateWords",
  "leftOutWords",
  "nonLetterWords",
  "firstNonLetterLine",
  "longestWord",
  "trieNodes",
  "storedLists",
  "records",
  "bytesWritten",
];

export class Engine {
  // Instantiates module (a WebAssembly.Module of dictconv.wasm).
  static async create(module) {
    const engine = new Engine();
    const { env, wasi_snapshot_preview1 } = systemImports(engine);
    const dictconv = {
      status: (at, size) => (engine.onStatus && engine.onStatus(size, () => engine.text(at, size)) ? 1 : 0),
      progress: (percent) => (engine.onProgress && engine.onProgress(percent) ? 1 : 0),
      read: (at, size) => (engine.onRead ? engine.onRead(at, size) : 0),
    };
    const instance = await WebAssembly.instantiate(module, { env, wasi_snapshot_preview1, dictconv });
    engine.exports = instance.exports;
    engine.memory = instance.exports.memory;
    engine.exports._initialize();
    engine.cursorSize = engine.exports.dc_cursor_size();
    return engine;
  }

  constructor() {
    this.exports = null;
    this.memory = null;
    // Called with each status text (its size in bytes, and a function that
    // reads it, during the call only) and progress value of a build; a true
    // answer stops it.
    this.onStatus = null;
    this.onProgress = null;
    // Reads the next bytes of a streamed word list into the module's memory
    // at an address, at most a size of them: how many, 0 at its end, -5
    // when it can no longer be read, -100 when it ends too soon.
    this.onRead = null;
    this.scratch = 0; // a buffer for short texts, and its size
    this.scratchSize = 0;
    this.view = null;
  }

  // The module's memory as bytes (a new view once it has grown).
  heap() {
    if (this.view === null || this.view.buffer !== this.memory.buffer) this.view = new Uint8Array(this.memory.buffer);
    return this.view;
  }

  text(at, size) {
    return decoder.decode(this.heap().subarray(at, at + size));
  }

  bytes(at, size) {
    return this.heap().slice(at, at + size);
  }

  // A buffer of the module's holding bytes (a Uint8Array); the caller frees
  // it, or hands it to a call that takes it over.
  buffer(bytes) {
    const buffer = this.exports.dc_buffer_new(bytes.length);
    if (buffer === 0) throw new RangeError(OutOfMemory);
    this.heap().set(bytes, this.exports.dc_buffer_data(buffer));
    return buffer;
  }

  // Writes text (a string or bytes) into the scratch buffer; returns its
  // address and size in bytes.
  put(text) {
    const most = typeof text === "string" ? text.length * 3 : text.length;
    if (most + 1 > this.scratchSize) {
      if (this.scratch !== 0) this.exports.dc_buffer_free(this.scratch);
      this.scratchSize = Math.max(256, most + 1, this.scratchSize * 2);
      this.scratch = this.exports.dc_buffer_new(this.scratchSize);
      if (this.scratch === 0) {
        this.scratchSize = 0;
        throw new RangeError(OutOfMemory);
      }
    }
    const at = this.exports.dc_buffer_data(this.scratch);
    if (typeof text !== "string") {
      this.heap().set(text, at);
      return [at, text.length];
    }
    const { written } = encoder.encodeInto(text, this.heap().subarray(at, at + most));
    return [at, written];
  }

  // Throws the reply's error, if it holds one, after freeing it.
  check(reply) {
    if (reply === 0) throw new RangeError(OutOfMemory);
    const kind = this.exports.dc_reply_kind(reply);
    if (kind === Kind.None) return;
    const failure = this.failure(reply);
    this.exports.dc_reply_free(reply);
    throw errorOf(failure);
  }

  // The error of a reply as plain data, which crosses to another thread.
  failure(reply) {
    const text = (which) =>
      this.text(this.exports.dc_reply_text(reply, which), this.exports.dc_reply_text_size(reply, which));
    return {
      kind: this.exports.dc_reply_kind(reply),
      code: this.exports.dc_reply_code(reply),
      message: text(0),
      fileName: text(1),
      reason: text(2),
    };
  }

  // ---- Builds ----

  // Builds the dictionary of input: { list } the bytes of a word list,
  // { stream } a word list read through onRead as the build goes (stream
  // names it in errors), or { words, count, lengths } the bytes of count
  // words, each as long as lengths (a Uint32Array) says, or without lengths
  // each ended by a line feed but the last. Bytes are a Uint8Array or a
  // buffer of the module's, which the build frees. letters keeps only the
  // words of those letters, a set as makedawg's --letters takes it. Returns
  // { bytes, stats }, and with a dictionary name the summary of the build
  // for it, its lines as the converter window shows them; throws the
  // failure as plain data ({ kind, message, fileName, ... }), which can
  // cross to another thread, with the kind WordHoldsLineFeed when words
  // split at line feeds were not count.
  build(input, letters = "", name = undefined) {
    const exports = this.exports;
    const held = [];
    const hold = (bytes) => {
      const buffer = typeof bytes === "number" ? bytes : this.buffer(bytes);
      held.push(buffer);
      return buffer;
    };
    let reply;
    try {
      const lettersBytes = encoder.encode(letters);
      const lettersAt = exports.dc_buffer_data(hold(lettersBytes));
      const notify = this.onStatus || this.onProgress ? 1 : 0;
      if (input.stream !== undefined) {
        const nameBytes = encoder.encode(input.stream);
        const nameAt = exports.dc_buffer_data(hold(nameBytes));
        reply = exports.dc_build_stream(nameAt, nameBytes.length, lettersAt, lettersBytes.length, notify);
      } else {
        const words = input.list === undefined;
        const data = hold(words ? input.words : input.list);
        const lengths = words && input.lengths ? input.lengths : null;
        const lengthsAt =
          lengths === null
            ? 0
            : exports.dc_buffer_data(hold(new Uint8Array(lengths.buffer, lengths.byteOffset, lengths.byteLength)));
        reply = exports.dc_build(data, words ? 1 : 0, words ? input.count : 0, lengthsAt, lettersAt, lettersBytes.length, notify);
      }
    } catch (error) {
      throw failureOf(error);
    } finally {
      for (const buffer of held) exports.dc_buffer_free(buffer);
    }
    if (reply === 0) throw { kind: Kind.OutOfMemory, message: OutOfMemory };
    try {
      if (exports.dc_reply_kind(reply) !== Kind.None) throw this.failure(reply);
      const stats = {};
      StatNames.forEach((name, i) => (stats[name] = exports.dc_build_stat(reply, i)));
      stats.firstNonLetterWord = this.text(
        exports.dc_build_first_non_letter_word(reply),
        exports.dc_build_first_non_letter_word_size(reply),
      );
      const bytes = this.bytes(exports.dc_build_bytes(reply), exports.dc_build_size(reply));
      if (name === undefined) return { bytes, stats };
      const [at, size] = this.put(name);
      return { bytes, stats, summary: this.words(exports.dc_build_summary(reply, at, size)) };
    } finally {
      exports.dc_reply_free(reply);
    }
  }

  // ---- Dictionaries ----

  // Opens bytes (a Uint8Array) as a dictionary; returns its handle.
  open(bytes, checked, name) {
    const buffer = this.buffer(bytes);
    const nameBytes = encoder.encode(name);
    let reply;
    try {
      const [at, size] = this.put(nameBytes);
      reply = this.exports.dc_open(buffer, checked ? 1 : 0, at, size);
    } finally {
      this.exports.dc_buffer_free(buffer);
    }
    this.check(reply);
    const dictionary = this.exports.dc_open_dictionary(reply);
    this.exports.dc_reply_free(reply);
    return dictionary;
  }

  close(dictionary) {
    this.exports.dc_dictionary_free(dictionary);
  }

  has(dictionary, word) {
    const [at, size] = this.put(word);
    return this.exports.dc_has(dictionary, at, size) !== 0;
  }

  // The words of a reply of words, as strings; frees the reply.
  words(reply) {
    this.check(reply);
    try {
      return this.wordsOf(reply);
    } finally {
      this.exports.dc_reply_free(reply);
    }
  }

  wordsOf(reply) {
    const exports = this.exports;
    const count = exports.dc_words_count(reply);
    const words = new Array(count);
    if (count === 0) return words;
    const bytes = exports.dc_words_bytes(reply);
    const ends = new Uint32Array(this.memory.buffer, exports.dc_words_ends(reply), count);
    const heap = this.heap();
    let start = 0;
    for (let i = 0; i < count; ++i) {
      const end = ends[i];
      words[i] = decodeWord(heap, bytes + start, bytes + end);
      start = end;
    }
    return words;
  }

  withPrefix(dictionary, prefix, limit) {
    const [at, size] = this.put(prefix);
    return this.words(this.exports.dc_with_prefix(dictionary, at, size, limit));
  }

  anagrams(dictionary, rack, minLength, limit) {
    const [at, size] = this.put(rack);
    return this.words(this.exports.dc_anagrams(dictionary, at, size, minLength ?? size, limit));
  }

  matches(dictionary, pattern, limit) {
    const [at, size] = this.put(pattern);
    return this.words(this.exports.dc_matches(dictionary, at, size, limit));
  }

  wordCount(dictionary) {
    return this.exports.dc_word_count(dictionary);
  }

  numberOf(dictionary, word) {
    const [at, size] = this.put(word);
    return this.exports.dc_number_of(dictionary, at, size);
  }

  wordAt(dictionary, number) {
    const words = this.words(this.exports.dc_word_at(dictionary, number));
    return words.length === 0 ? undefined : words[0];
  }

  // ---- Cursors ----
  // A cursor crosses as the words of its bytes (a Uint32Array).

  slot(dictionary) {
    return this.exports.dc_cursor_slot(dictionary) >>> 2;
  }

  load(dictionary, cursor) {
    new Uint32Array(this.memory.buffer).set(cursor, this.slot(dictionary));
  }

  take(dictionary) {
    const at = this.slot(dictionary);
    return new Uint32Array(this.memory.buffer).slice(at, at + this.cursorSize / 4);
  }

  root(dictionary) {
    return this.exports.dc_cursor_root(dictionary) !== 0 ? this.take(dictionary) : null;
  }

  // The node of cursor: letter | 1 << 8 word end | 1 << 9 last | 1 << 10 children.
  node(dictionary, cursor) {
    this.load(dictionary, cursor);
    return this.exports.dc_cursor_node(dictionary);
  }

  index(dictionary, cursor) {
    this.load(dictionary, cursor);
    return this.exports.dc_cursor_index(dictionary);
  }

  // Steps 0 child, 1 next, 2 find letter; the cursor moved to, or null.
  step(dictionary, cursor, step, letter = 0) {
    this.load(dictionary, cursor);
    return this.exports.dc_cursor_step(dictionary, step, letter) !== 0 ? this.take(dictionary) : null;
  }

  follow(dictionary, cursor, letters) {
    this.load(dictionary, cursor);
    const [at, size] = this.put(letters);
    return this.exports.dc_cursor_follow(dictionary, at, size) !== 0 ? this.take(dictionary) : null;
  }

  countBelow(dictionary, cursor) {
    this.load(dictionary, cursor);
    return this.exports.dc_cursor_count(dictionary);
  }

  // A walk of the words below the list cursor starts, each behind prefix.
  walk(dictionary, cursor, prefix) {
    this.load(dictionary, cursor);
    const [at, size] = this.put(prefix);
    const walk = this.exports.dc_walk_new(dictionary, at, size);
    if (walk === 0) throw new RangeError(OutOfMemory);
    return walk;
  }

  // The next words of a walk, up to limit of them; none once it is over.
  walkNext(walk, limit) {
    const reply = this.exports.dc_walk_next(walk, limit);
    if (this.exports.dc_reply_kind(reply) !== Kind.None) throw errorOf(this.failure(reply));
    return this.wordsOf(reply);
  }

  walkFree(walk) {
    this.exports.dc_walk_free(walk);
  }
}

// The failure of a build that found no memory for its input, as plain
// data; any other Error (a fault) passes on as it is.
function failureOf(error) {
  if (error instanceof RangeError && error.message === OutOfMemory) return { kind: Kind.OutOfMemory, message: OutOfMemory };
  return error;
}

// Decodes the UTF-8 bytes heap[start..end) (bytes outside UTF-8 as U+FFFD);
// short words of ASCII letters without TextDecoder, which costs more than
// they do.
function decodeWord(heap, start, end) {
  if (end - start <= 32) {
    let ascii = true;
    for (let i = start; i < end; ++i) if (heap[i] >= 0x80) ascii = false;
    if (ascii) return String.fromCharCode.apply(null, heap.subarray(start, end));
  }
  return decoder.decode(heap.subarray(start, end));
}
