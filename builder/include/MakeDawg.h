// Converts a word list (one word per line) into a dictionary file: the words
// as a minimised word graph of 4-byte node records (see DawgFormat.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "DawgErrors.h"
#include "Notifications.h"  // TStatusProc, TProgressProc, EConversionStopped

// Figures of one conversion, returned by ConvertWordList.
struct TConvertStats {
    std::int64_t LinesRead = 0;        // every line, empty ones included
    std::int64_t EmptyLines = 0;       // lines skipped because they hold nothing
    std::int64_t WordsAdded = 0;       // non-empty lines
    std::int64_t DuplicateWords = 0;   // non-empty lines whose word was already in the list
    std::int64_t NonLetterWords = 0;   // words holding a byte outside "a".."z" after folding
    std::int64_t FirstNonLetterLine = 0;  // line number of the first such word, 0 if none
    std::string FirstNonLetterWord;    // that line as read
    std::int64_t LongestWord = 0;      // in bytes
    std::int64_t TrieNodes = 0;        // nodes of the letter trie
    std::int64_t StoredLists = 0;      // node lists written (the top-level list counted once)
    std::int64_t Records = 0;          // node records after the header
    std::int64_t BytesWritten = 0;     // size of the dictionary file
};

// How a conversion is carried out; the dictionary is the same whatever the
// options.
struct TConvertOptions {
    // Threads for building and classifying the subtries and filling the
    // records; 0 takes the cores the process may run on, at most 8.
    unsigned Threads = 0;
    // How much work makes several threads worth their start: a word list of
    // this many bytes is read whole and its buckets built apart (smaller ones,
    // and pipes, are built line by line as read); a trie of an eighth as many
    // nodes is classified, and records of as many bytes are filled, in parallel.
    std::uint64_t ParallelFrom = std::uint64_t{4} << 20;
    // When given, the conversion polls it, in every phase at least every few
    // thousand nodes, and once it reads true ends with EConversionStopped,
    // leaving no file behind.
    const std::atomic<bool>* StopRequested = nullptr;
};

// Reads WordListName, builds and merges the word graph and writes it to
// DictionaryName, reporting each phase through Status and Progress on the
// calling thread, and returns the conversion's figures. The dictionary is
// written to a temporary file and moved over DictionaryName only once
// complete, so a failure leaves an existing file as it was. Throws
// EInOutError, EConvertError or EConversionStopped.
TConvertStats ConvertWordList(const std::string& WordListName, const std::string& DictionaryName,
                              TStatusProc Status, TProgressProc Progress, const TConvertOptions& Options = {});
