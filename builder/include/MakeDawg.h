// Converts a word list (one word per line) into a dictionary file: the words
// as a minimised word graph of 4-byte node records (see dictconv/Format.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DawgErrors.h"
#include "Notifications.h"  // TStatusProc, TProgressProc, EConversionStopped

namespace dictconv::builder {

// Figures of one conversion, returned by ConvertWordList.
struct TConvertStats {
    std::int64_t LinesRead = 0;        // every line, empty ones included
    std::int64_t EmptyLines = 0;       // lines skipped because they hold nothing
    std::int64_t WordsAdded = 0;       // non-empty lines
    std::int64_t DuplicateWords = 0;   // non-empty lines whose word was already in the list
    std::int64_t LeftOutWords = 0;     // non-empty lines left out by TConvertOptions::KeepOnlyLetters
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
    // Threads for sorting the blocks of the list, merging them and building
    // the graph and its records; 0 takes the cores the process may run on,
    // at most 8.
    unsigned Threads = 0;
    // When given, the conversion polls it, in every phase at least every few
    // thousand nodes or lines, and once it reads true ends with
    // EConversionStopped, leaving no file behind. It is polled last right
    // after the final progress -1: once the dictionary starts to replace the
    // target, the run completes.
    const std::atomic<bool>* StopRequested = nullptr;
    // When not empty, only the words made of these letters are added; the
    // others are left out and counted in LeftOutWords. Letters compare after
    // "A".."Z" are folded, in the words and here alike. A letter is a byte,
    // or a whole UTF-8 sequence where the bytes make one ("\xC3\xA9" lets
    // "é" in, not every word with either byte). A left-out word is read as an
    // empty line is: it is not shown, not added, and counts neither as a word
    // added nor as a duplicate; so every notification and byte is that of
    // the list without it.
    std::string KeepOnlyLetters;
};

// Where a conversion reads its word list: a named file, the process's
// standard input, or bytes in memory that the caller owns and keeps unchanged
// until the conversion returns. Name() is the name that errors and
// EConversionStopped carry: the file's name, "standard input", or the display
// name given with the bytes.
class TWordListSource {
public:
    enum class TKind { File, StandardInput, Memory };

    static TWordListSource File(std::string fileName);
    static TWordListSource StandardInput();
    static TWordListSource Memory(std::string_view bytes, std::string displayName);

    TKind Kind() const { return Kind_; }
    const std::string& Name() const { return Name_; }
    // The bytes of a Memory source; empty for the others.
    std::string_view Bytes() const { return Bytes_; }

private:
    TWordListSource(TKind kind, std::string name, std::string_view bytes)
        : Kind_(kind), Name_(std::move(name)), Bytes_(bytes) {}

    TKind Kind_;
    std::string Name_;
    std::string_view Bytes_;
};

// Where a conversion writes its dictionary: a named file (replaced only once
// the new one is complete), the process's standard output, or a vector of
// bytes that the caller owns. Standard output and memory get nothing until
// the whole dictionary is built and, in "Writing nodes", held in memory:
// after the final progress -1 it is written out in one go, so that a failure
// or a stop before then writes nothing there and leaves the vector as it was.
// Name() is the name errors carry: the file's name, "standard output", or
// the display name given with the vector.
class TDictionaryTarget {
public:
    enum class TKind { File, StandardOutput, Memory };

    static TDictionaryTarget File(std::string fileName);
    static TDictionaryTarget StandardOutput();
    static TDictionaryTarget Memory(std::vector<std::uint8_t>& bytes, std::string displayName = "memory");

    TKind Kind() const { return Kind_; }
    const std::string& Name() const { return Name_; }
    // The vector of a Memory target; null for the others.
    std::vector<std::uint8_t>* Bytes() const { return Bytes_; }

private:
    TDictionaryTarget(TKind kind, std::string name, std::vector<std::uint8_t>* bytes)
        : Kind_(kind), Name_(std::move(name)), Bytes_(bytes) {}

    TKind Kind_;
    std::string Name_;
    std::vector<std::uint8_t>* Bytes_;
};

// Converts the word list of source into the dictionary of target, with the
// same bytes, notifications, options and stop as the named files would give.
// A dictionary that would replace the word list is refused with
// EConvertError "The dictionary file would replace the word list", naming
// the dictionary, before anything is read or written: a file source and a
// file target that are one file, or standard input or output redirected
// from or to the file on the other side, or both from and to one file. A
// memory source or target is never compared. A dictionary file that cannot
// be created (its folder missing or taking no new file, the target a folder
// or not writable) is refused with the EInOutError creating it would give,
// once the word list is open and before a line of it is read. Errors on
// standard input or output name "standard input" or "standard output".
// Throws EInOutError, EConvertError or EConversionStopped.
TConvertStats ConvertWordList(const TWordListSource& source, const TDictionaryTarget& target, TStatusProc status,
                              TProgressProc progress, const TConvertOptions& options = {});

// Reads wordListName, builds and merges the word graph and writes it to
// dictionaryName, reporting each phase through status and progress on the
// calling thread, and returns the conversion's figures. The dictionary is
// written to a temporary file and moved over dictionaryName only once
// complete, so a failure leaves an existing file as it was. Throws
// EInOutError, EConvertError or EConversionStopped.
TConvertStats ConvertWordList(const std::string& wordListName, const std::string& dictionaryName,
                              TStatusProc status, TProgressProc progress, const TConvertOptions& options = {});

}  // namespace dictconv::builder
