// The notifications of a build as the package hands them on: a notifier
// that passes on every phase text (the library's, texts.js) at once, the
// line being read and the latest progress value at most every few
// milliseconds, so that a list of millions of lines costs the receiver a
// few hundred calls, not one a line.
import { Phases } from "./texts.js";

export { Phases };

// How often, at most, a line read or a progress value goes out on its own.
export const NotifyEveryMs = 15;

// Returns { onStatus, onProgress, flush } for an engine, which call
// send({ text?, percent? }) with what changed; flush sends what waits. A
// line is read (decoded) only when it goes out, or when its size is a phase
// text's.
export function throttled(send) {
  let waiting = null;
  let sentAt = -Infinity;
  const flush = () => {
    if (waiting !== null) send(waiting);
    waiting = null;
    sentAt = performance.now();
  };
  return {
    onStatus(size, read) {
      if (PhaseSizes.has(size)) {
        const text = read();
        if (Phases.includes(text)) {
          flush();
          waiting = { text };
          flush();
          return;
        }
      }
      if (performance.now() - sentAt >= NotifyEveryMs) {
        waiting = { ...waiting, text: read() };
        flush();
      }
    },
    onProgress(percent) {
      waiting = { ...waiting, percent };
      if (performance.now() - sentAt >= NotifyEveryMs) flush();
    },
    flush,
  };
}

const PhaseSizes = new Set(Phases.map((text) => new TextEncoder().encode(text).length));
