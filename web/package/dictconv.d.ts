// Type declarations of the dictconv package: builds of .DAW dictionaries,
// and dictionaries opened, walked and queried.

/** The package's version, the library's. */
export declare const version: string;

/** The phase texts of a build after the word list is read, in order; the last ends it. */
export declare const Phases: readonly string[];

/** Where a build is: the latest status text and progress value. */
export interface BuildProgress {
  /** A phase text (see Phases), or while the list is read the line just read. */
  text: string;
  /** The phase's progress, 0..100; negative while there is none to show. */
  percent: number;
}

export interface BuildOptions {
  /**
   * Keep only the words made of these letters, a set as makedawg's --letters takes it ("a-z'": X-Y the letters
   * from X to Y, a "-" first or last itself; capitals folded; a UTF-8 letter counts whole); the others are left
   * out. A set that cannot be taken ("z-a") is a RangeError.
   */
  letters?: string;
  /** The dictionary's name, for the summary of the build (BuildResult.summary). */
  name?: string;
  /** Called as the build goes on, a phase text at once, lines and progress at most every few milliseconds. */
  onProgress?: (progress: BuildProgress) => void;
  /** Stops the build: it then rejects with StoppedError. */
  signal?: AbortSignal;
  /**
   * Build in a worker (default, where there are workers: a Web Worker, a Node worker thread) or, with
   * false, on the calling thread, which the build then holds (a stop comes from onProgress).
   */
  worker?: boolean;
}

/** The figures of one build. For words (not a word list) a line is a word. */
export interface BuildStats {
  /** Every line, empty ones included. */
  linesRead: number;
  /** Lines skipped because they hold nothing. */
  emptyLines: number;
  /** Non-empty lines. */
  wordsAdded: number;
  /** Non-empty lines whose word came before. */
  duplicateWords: number;
  /** Non-empty lines left out by letters. */
  leftOutWords: number;
  /** Words holding a byte outside "a".."z" after folding. */
  nonLetterWords: number;
  /** The line of the first such word, 0 if none. */
  firstNonLetterLine: number;
  /** That line as read. */
  firstNonLetterWord: string;
  /** In bytes. */
  longestWord: number;
  /** Nodes of the letter trie. */
  trieNodes: number;
  /** Node lists written (the top-level list once). */
  storedLists: number;
  /** Node records after the header. */
  records: number;
  /** The dictionary's size in bytes. */
  bytesWritten: number;
}

export interface BuildResult {
  /** The dictionary file's bytes. */
  bytes: Uint8Array;
  stats: BuildStats;
  /**
   * With the name option: the build's summary as the converter window shows it, "Wrote NAME", the figures,
   * and the warning about words with bytes outside a-z when there are such.
   */
  summary?: string[];
}

/**
 * What a build takes: words (strings, or Uint8Arrays of a word's bytes), or a word list as a
 * string, its bytes, or a Blob (a File), read as makedawg reads a file.
 */
export type BuildInput = Iterable<string | Uint8Array> | string | Uint8Array | ArrayBuffer | ArrayBufferView | Blob;

/**
 * Builds the dictionary of input and gives its file's bytes, the bytes makedawg writes. Words:
 * capitals folded, empty words skipped, duplicates kept once. A word list: lines end at CR, CR LF
 * or LF, byte 26 ends it, a UTF-8 byte-order mark is skipped, UTF-16 with its byte-order mark is
 * read as its text. Runs in a worker. Rejects with BuildError (a control character in a line or a
 * word; more words than the format holds), StoppedError (signal), DictConvError.
 */
export declare function build(input: BuildInput, options?: BuildOptions): Promise<Uint8Array>;

/** Builds as build does and gives the bytes with the build's figures. */
export declare function buildWithStats(input: BuildInput, options?: BuildOptions): Promise<BuildResult>;

/** A word, a prefix, a rack or a pattern: a string (its UTF-8 bytes) or bytes. */
export type Word = string | Uint8Array;

export interface OpenOptions {
  /** Check every rule of a dictionary file (default), or only the size, header and last record. */
  checked?: boolean;
  /** The dictionary's name, for messages. */
  name?: string;
}

export interface LimitOptions {
  /** At most this many words (default: all). */
  limit?: number;
}

export interface AnagramOptions extends LimitOptions {
  /** The fewest letters of a word (default: the whole rack). */
  minLength?: number;
}

/**
 * A .DAW dictionary, walked in place in WebAssembly memory. Words come as strings (bytes outside
 * UTF-8 read as U+FFFD). close() frees its memory at once; without it, the memory goes with the
 * object.
 */
export declare class Dictionary implements Iterable<string> {
  private constructor();
  /** A dictionary of a copy of the bytes of a dictionary file. Rejects with FormatError for other bytes. */
  static fromBytes(bytes: Uint8Array | ArrayBuffer | ArrayBufferView, options?: OpenOptions): Promise<Dictionary>;
  /** A dictionary of words, as build builds it. */
  static fromWords(words: BuildInput, options?: BuildOptions): Promise<Dictionary>;

  /** The name given when opening. */
  readonly name: string;
  /** The records after the header. */
  readonly recordCount: number;
  /** A copy of the file's bytes, the header included. */
  readonly bytes: Uint8Array;
  /** The first node of the top-level list; null when the dictionary holds no word. */
  readonly root: Cursor | null;

  /** Whether word (capitals folded) is in the dictionary. */
  has(word: Word): boolean;
  /** Every word in byte order, as they are walked. */
  words(): Generator<string, void, undefined>;
  [Symbol.iterator](): Generator<string, void, undefined>;
  /** The words that begin with prefix, prefix itself included. */
  withPrefix(prefix: Word, options?: LimitOptions): string[];
  /**
   * The words of at least minLength letters that the letters of rack spell, each used at most
   * once, "?" a blank for any one letter byte. Throws QueryError for more than 64 letters.
   */
  anagrams(rack: Word, options?: AnagramOptions): string[];
  /**
   * The words pattern matches: "?" one letter byte, "*" any run of them, a backslash and the
   * character after it that character. Throws QueryError for a lone backslash at the end.
   */
  matches(pattern: Word, options?: LimitOptions): string[];
  /** The words of the dictionary. */
  wordCount(): number;
  /** The number of word in byte order, from 0 (its place in words()); -1 when it is not there. */
  numberOf(word: Word): number;
  /** The word numbered number; undefined past the last. */
  wordAt(number: number): string | undefined;
  /** Frees the dictionary's memory; its cursors are then of no use. */
  close(): void;
}

/**
 * One node of a dictionary's graph: a letter byte of a list, which may end a word and may have a
 * child list. Moves give null where there is no node.
 */
export declare class Cursor implements Iterable<Cursor> {
  private constructor();
  /** The dictionary of the node. */
  readonly dictionary: Dictionary;
  /** The node's letter byte, 0..255. */
  readonly letter: number;
  /** Whether a word ends at the node. */
  readonly endsWord: boolean;
  /** Whether the node is the last of its list. */
  readonly isLast: boolean;
  /** Whether the node has a child list. */
  readonly hasChildren: boolean;
  /** The node's record number in the file, 1 and up. */
  readonly index: number;
  /** The first node of the child list. */
  child(): Cursor | null;
  /** The next node of the list. */
  next(): Cursor | null;
  /** The node of letter (a byte, or a string of one byte) from this node on in its list; not folded. */
  find(letter: number | string): Cursor | null;
  /** Follows letters down from the list this node starts: the node of the last letter. */
  follow(letters: Word): Cursor | null;
  /** This node and the rest of its list. */
  nodes(): Generator<Cursor, void, undefined>;
  [Symbol.iterator](): Generator<Cursor, void, undefined>;
  /** The words below the list this node starts, in byte order, each behind prefix. */
  words(prefix?: Word): Generator<string, void, undefined>;
  /** The words that end at this node or below it. */
  wordCount(): number;
  /** Whether other is the same node of the same dictionary. */
  equals(other: unknown): boolean;
}

/** A failure about a file or the words of a build; fileName names the file where there is one. */
export declare class DictConvError extends Error {
  readonly fileName: string;
}
/** A file that cannot be read; code is the library's run-time error code (100: read beyond end of file). */
export declare class IoError extends DictConvError {
  readonly code: number;
}
/** Bytes that are no dictionary file; reason is the rule they break. */
export declare class FormatError extends DictConvError {
  readonly reason: string;
}
/** Words that cannot become a dictionary. */
export declare class BuildError extends DictConvError {}
/** A build stopped through its signal; nothing was made. */
export declare class StoppedError extends DictConvError {}
/** A query that cannot be asked. */
export declare class QueryError extends RangeError {}
