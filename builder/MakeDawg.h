// Converts a word list (one word per line) into a dictionary file: the words
// as a minimised word graph of 4-byte node records (see DawgFormat.h).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// Shows a phase text, or a line of the word list as it was read.
using TStatusProc = std::function<void(const std::string& Text)>;
// Shows progress at 0..100 percent; a negative value hides the progress display.
using TProgressProc = std::function<void(std::int32_t Percent)>;

// Thrown when a file operation fails. ErrorCode is the system's error number
// mapped to the classic run-time codes (2 file not found, 3 invalid filename,
// 4 too many open files, 5 access denied, 32 sharing violation, 100 read
// beyond end of file, 101 disk full); what() is the message for that code.
class EInOutError : public std::runtime_error {
public:
    EInOutError(int errorCode, std::string fileName);

    int ErrorCode;
    // The file the failed operation was made on, as given by the caller.
    std::string FileName;
};

// Thrown when the word list or the graph cannot be turned into a dictionary:
// a control character in a line, or more records than the format can address.
class EConvertError : public std::runtime_error {
public:
    EConvertError(const std::string& message, std::string fileName);

    // The word list or dictionary file the error is about.
    std::string FileName;
};

// Returns the message of the run-time error table for an I/O error code.
std::string InOutErrorMessage(int errorCode);

// Figures of one conversion, filled in by ConvertWordListWithStats.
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

// Reads WordListName, builds and merges the word graph and writes it to
// DictionaryName, reporting each phase through Status and Progress on the
// calling thread. The dictionary is written to a temporary file and moved over
// DictionaryName only once complete, so a failure leaves an existing file as
// it was. Throws EInOutError or EConvertError.
void ConvertWordList(const std::string& WordListName, const std::string& DictionaryName,
                     TStatusProc Status, TProgressProc Progress);

// The same conversion as ConvertWordList, returning its figures.
TConvertStats ConvertWordListWithStats(const std::string& WordListName,
                                       const std::string& DictionaryName,
                                       TStatusProc Status, TProgressProc Progress);
