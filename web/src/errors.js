// The errors of the package, one class a kind of failure as in the library:
// DictConvError (the base, naming a file where there is one), IoError,
// FormatError, BuildError, StoppedError; QueryError for a query that cannot
// be asked. Messages are the library's, the tools' own words.

export class DictConvError extends Error {
  constructor(message, fileName = "", options = undefined) {
    super(message, options);
    // The file the failure is about, as it was named; empty for bytes in
    // memory that were given no name.
    this.fileName = fileName;
  }
}

// A file that cannot be read; code is the library's run-time error code
// (2 file not found, 5 access denied, 100 read beyond end of file, ...).
export class IoError extends DictConvError {
  constructor(message, fileName = "", code = 0, options = undefined) {
    super(message, fileName, options);
    this.code = code;
  }
}

// Bytes that are no dictionary file; reason is the rule they break.
export class FormatError extends DictConvError {
  constructor(message, fileName = "", reason = "", options = undefined) {
    super(message, fileName, options);
    this.reason = reason;
  }
}

// Words that cannot become a dictionary: a control character in a line or a
// word, or more records than the format holds.
export class BuildError extends DictConvError {}

// A build stopped through its AbortSignal; nothing was made.
export class StoppedError extends DictConvError {}

// A query that cannot be asked: a rack of more than 64 letters, a pattern
// that ends in a lone backslash.
export class QueryError extends RangeError {
  constructor(message, options = undefined) {
    super(message, options);
  }
}

// Names of their own, which survive a minifier's renaming of the classes.
for (const [type, name] of [
  [DictConvError, "DictConvError"],
  [IoError, "IoError"],
  [FormatError, "FormatError"],
  [BuildError, "BuildError"],
  [StoppedError, "StoppedError"],
  [QueryError, "QueryError"],
])
  Object.defineProperty(type.prototype, "name", { value: name, writable: true, configurable: true });

// The kinds of failure as the WebAssembly module numbers them.
export const Kind = Object.freeze({
  None: 0,
  Io: 1,
  Format: 2,
  Build: 3,
  Stopped: 4,
  Query: 5,
  OutOfMemory: 6,
  Other: 7,
  WordHoldsLineFeed: 8,
  Letters: 9,
});

// The message of a stop, the library's.
export const StoppedMessage = "Conversion stopped";

// Returns the Error for a failure described as { kind, message, fileName,
// code, reason } (a reply of the module, or one that crossed from a worker).
export function errorOf(failure) {
  const { kind, message, fileName = "", code = 0, reason = "" } = failure;
  switch (kind) {
    case Kind.Io:
      return new IoError(message, fileName, code);
    case Kind.Format:
      return new FormatError(message, fileName, reason);
    case Kind.Build:
      return new BuildError(message, fileName);
    case Kind.Stopped:
      return new StoppedError(message, fileName);
    case Kind.Query:
      return new QueryError(message);
    // As JavaScript's own allocations fail, and its own refusals of an
    // argument's value.
    case Kind.OutOfMemory:
    case Kind.Letters:
      return new RangeError(message);
    default:
      return new DictConvError(message, fileName);
  }
}
