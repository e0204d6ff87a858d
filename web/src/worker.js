// The worker that builds: a Web Worker in a browser, a worker thread in
// Node. It takes the compiled module once, then builds one dictionary a
// message, sending the build's notifications as it goes (throttled, see
// notify.js) and at the end the bytes and the figures, or the failure, with
// the size its memory has grown to.
import { Engine } from "./engine.js";
import { Kind } from "./errors.js";
import { throttled } from "./notify.js";

const inBrowser = typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope;
const port = inBrowser ? self : require("node:worker_threads").parentPort;
const listen = (handler) =>
  inBrowser ? self.addEventListener("message", (event) => handler(event.data)) : port.on("message", handler);

let engine = null;
let queue = Promise.resolve();

listen((message) => {
  queue = queue.then(() => handle(message));
});

async function handle(message) {
  if (message.module) {
    engine = await Engine.create(message.module);
    return;
  }
  const notifier = message.notify ? throttled((update) => port.postMessage({ notify: update })) : null;
  try {
    // A File is read a piece at a time as the build asks for it, where the
    // worker can read one synchronously; else it is read whole first.
    const streamed = message.blob && typeof FileReaderSync === "function";
    const list = message.blob && !streamed ? await readBlob(message.blob) : message.list;
    const input = streamed
      ? { stream: message.blob.name ?? "" }
      : list !== undefined
        ? { list }
        : { words: message.words, count: message.count, lengths: message.lengths };
    if (message.warmUp) warmUp();
    if (notifier) {
      engine.onStatus = notifier.onStatus;
      engine.onProgress = notifier.onProgress;
    }
    if (streamed) engine.onRead = readerOf(message.blob);
    const { bytes, stats, summary } = engine.build(input, message.letters, message.name);
    notifier?.flush();
    port.postMessage({ done: true, bytes, stats, summary, memory: engine.memory.buffer.byteLength }, [bytes.buffer]);
  } catch (error) {
    // A failure of the build comes as plain data; anything else (a trap of
    // the module, a fault of the script) leaves the worker unfit for more.
    const unsound = error instanceof Error;
    const failure = unsound ? { kind: Kind.Other, message: `${error.name}: ${error.message}` } : error;
    port.postMessage({ failed: true, failure, unsound, memory: engine.memory.buffer.byteLength });
  } finally {
    engine.onStatus = engine.onProgress = engine.onRead = null;
  }
}

// Reads a Blob (a File) for a streamed build: each call gives the next
// piece, straight into the module's memory, as the build asks for it. The
// file is read a chunk of ChunkBytes at a time, of which the build takes
// its pieces: each read is a round trip to the browser's process, which
// pieces of the build's size would make too many. A file that can no
// longer be read (changed or gone since it was chosen) is refused as the
// library refuses a file it may not read; one that ends before the size
// it had when chosen, as a read past its end.
const ChunkBytes = 8 << 20;

function readerOf(blob) {
  const reader = new FileReaderSync();
  let chunk = new Uint8Array(0);
  let used = 0; // of chunk
  let read = 0; // of the blob, chunk included
  return (at, size) => {
    if (used === chunk.length) {
      const end = Math.min(blob.size, read + ChunkBytes);
      if (end === read) return 0;
      try {
        chunk = new Uint8Array(reader.readAsArrayBuffer(blob.slice(read, end)));
      } catch {
        return -5;
      }
      if (chunk.length !== end - read) return -100;
      used = 0;
      read = end;
    }
    const piece = chunk.subarray(used, used + size);
    engine.heap().set(piece, at);
    used += piece.length;
    return piece.length;
  };
}

// Reads a Blob (a File) straight into a buffer of the module's, a piece at
// a time, so that its bytes are in memory once, where a worker cannot read
// one synchronously; the build frees the buffer.
// A file that is not as long as it was when chosen (changed since) fails as
// the library's reading fails, with code 100.
async function readBlob(blob) {
  const size = blob.size;
  const buffer = engine.exports.dc_buffer_new(size);
  if (buffer === 0) throw { kind: Kind.OutOfMemory, message: "Out of memory" }; // the module has no room for the list
  const changed = { kind: Kind.Io, code: 100, message: "Read beyond end of file", fileName: blob.name ?? "" };
  try {
    const start = engine.exports.dc_buffer_data(buffer);
    let read = 0;
    const reader = blob.stream().getReader();
    for (;;) {
      // A file that can no longer be read (changed or gone since it was
      // chosen) is refused as the library refuses a file it may not read.
      const { done, value } = await reader.read().catch(() => {
        throw { kind: Kind.Io, code: 5, message: "File access denied", fileName: blob.name ?? "" };
      });
      if (done) break;
      if (value.length > size - read) throw changed;
      engine.heap().set(value, start + read);
      read += value.length;
    }
    if (read !== size) throw changed;
    return buffer;
  } catch (error) {
    engine.exports.dc_buffer_free(buffer);
    throw error;
  }
}

// Builds a list of WarmUpWords made-up words, unsorted, for nothing but
// this: WebAssembly engines first run code compiled quickly and compile it
// fully once it has run a while, which a function already running (the
// loop over a large list) never picks up. Run first, it makes the first
// large build of a page about 7 % faster (polish in Chromium: 1.18 s, not
// 1.27 s); later builds share the code it had compiled.
const WarmUpWords = 30000;

function warmUp() {
  const words = [];
  let seed = 12345;
  for (let i = 0; i < WarmUpWords; ++i) {
    let word = "";
    for (let length = 3 + (seed % 9); length > 0; --length) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      word += String.fromCharCode(97 + ((seed >> 16) % 26));
    }
    words.push(word);
  }
  engine.build({ list: new TextEncoder().encode(words.join("\n")) });
}
