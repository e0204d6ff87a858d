// Building a dictionary: from words in memory, or from a word list (one word
// a line) in memory or in a file, to bytes in memory or to a file. Every way
// gives the same bytes for the same words, the bytes the makedawg tool
// writes, and reports, and can be stopped, the same way.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dictconv/Export.h"

namespace dictconv {

// Shows a phase text ("Reading word list", ...), or a word as it was read.
using TStatusProc = std::function<void(const std::string& text)>;
// Shows progress at 0..100 percent; a negative value hides the progress.
using TProgressProc = std::function<void(std::int32_t percent)>;

// How a build is carried out; the dictionary is the same whatever the
// options.
struct TBuildOptions {
    // Threads for the build; 0 takes the cores the process may run on, at
    // most 8.
    unsigned Threads = 0;
    // No longer used: every build takes one road, on Threads threads. Kept
    // so that code that sets it still compiles.
    std::uint64_t ParallelFrom = std::uint64_t{4} << 20;
    // When given, the build polls it, in every phase at least every few
    // thousand nodes, and once it reads true ends with EStopped, leaving
    // nothing behind.
    const std::atomic<bool>* StopRequested = nullptr;
    // When given, called with each phase's text and, now and then, with the
    // word just read, on the thread that runs the build.
    TStatusProc Status;
    // When given, called with each phase's progress, on the thread that runs
    // the build.
    TProgressProc Progress;
    // When not empty, only the words made of these letters are kept; the
    // others are left out (counted in TBuildStats::LeftOutWords) as if they
    // were empty lines. Letters compare after "A".."Z" are folded, here and
    // in the words; a letter is a byte, or a whole UTF-8 sequence where the
    // bytes make one ("\xC3\xA9" keeps the words with "é" in them).
    std::string KeepOnlyLetters;
};

// Figures of one build. For words in memory a line is a word: the line
// numbers count the words from 1.
struct TBuildStats {
    std::int64_t LinesRead = 0;           // every line, empty ones included
    std::int64_t EmptyLines = 0;          // lines skipped because they hold nothing
    std::int64_t WordsAdded = 0;          // non-empty lines
    std::int64_t DuplicateWords = 0;      // non-empty lines whose word came before
    std::int64_t LeftOutWords = 0;        // non-empty lines left out by KeepOnlyLetters
    std::int64_t NonLetterWords = 0;      // words holding a byte outside "a".."z" after folding
    std::int64_t FirstNonLetterLine = 0;  // the line of the first such word, 0 if none
    std::string FirstNonLetterWord;       // that line as read
    std::int64_t LongestWord = 0;         // in bytes
    std::int64_t TrieNodes = 0;           // nodes of the letter trie
    std::int64_t StoredLists = 0;         // node lists written (the top-level list once)
    std::int64_t Records = 0;             // node records after the header
    std::int64_t BytesWritten = 0;        // the dictionary's size in bytes
};

// A dictionary built in memory, and the build's figures.
struct TBuildResult {
    std::vector<std::uint8_t> Bytes;  // the dictionary file's bytes
    TBuildStats Stats;
};

// Builds a dictionary of words in memory. "A".."Z" are folded to "a".."z";
// an empty word is skipped; a word holding a control character (bytes 0..31
// and 127, the line ends CR and LF included) is refused. Throws EBuildError
// for such a word (naming its index, from 0) or for more words than the
// format can hold, EStopped when stopped.
DICTCONV_API TBuildResult BuildBytes(std::span<const std::string_view> words, const TBuildOptions& options = {});

// Builds a dictionary of words in memory as BuildBytes does and writes it to
// dictionaryName: to a temporary file beside it, moved over it once complete
// and on the disk, so that a failure leaves an existing file as it was.
// Throws EIoError when the file cannot be written, and as BuildBytes does.
DICTCONV_API TBuildStats BuildFile(std::span<const std::string_view> words, const std::string& dictionaryName,
                                   const TBuildOptions& options = {});

// Builds a dictionary of a word list in memory, read as a word list file
// is: a line ends at CR, CR LF or LF, byte 26 ends the list, a leading UTF-8
// byte-order mark is skipped, a UTF-16 list (with its byte-order mark) is
// read as its text in UTF-8 (a mark U+FEFF at the start of that text
// skipped too), empty lines are skipped. Throws EBuildError for a line that
// holds a control character (or is broken UTF-16) or for more words than the
// format can hold (a line longer than 4,194,303 bytes as soon as it passes
// that length), EStopped when stopped.
DICTCONV_API TBuildResult ConvertBytes(std::string_view wordList, const TBuildOptions& options = {});

// Converts the word list file wordListName into the dictionary file
// dictionaryName, as makedawg does (BuildFile says how the file is written).
// Throws EIoError when a file cannot be read or written (or the dictionary
// would replace the word list), and as ConvertBytes does.
DICTCONV_API TBuildStats ConvertFile(const std::string& wordListName, const std::string& dictionaryName,
                                     const TBuildOptions& options = {});

// A range of words that BuildBytes and BuildFile take: elements that convert
// to std::string_view and outlive the step that reads them (references, or
// views and pointers). A range of std::string made on the fly does not.
template <class TRange>
concept WordRange = std::ranges::input_range<TRange> &&
                    std::convertible_to<std::ranges::range_reference_t<TRange>, std::string_view> &&
                    (std::is_lvalue_reference_v<std::ranges::range_reference_t<TRange>> ||
                     std::is_trivially_copyable_v<std::ranges::range_reference_t<TRange>>) &&
                    !std::convertible_to<TRange, std::span<const std::string_view>>;

// Builds a dictionary of a range of words (std::vector<std::string>, a list
// of C strings, ...) as the span form does.
template <WordRange TRange>
TBuildResult BuildBytes(TRange&& words, const TBuildOptions& options = {}) {
    std::vector<std::string_view> views;
    for (auto&& word : words) views.emplace_back(word);
    return BuildBytes(std::span<const std::string_view>(views), options);
}

// Builds a range of words into dictionaryName as the span form does.
template <WordRange TRange>
TBuildStats BuildFile(TRange&& words, const std::string& dictionaryName, const TBuildOptions& options = {}) {
    std::vector<std::string_view> views;
    for (auto&& word : words) views.emplace_back(word);
    return BuildFile(std::span<const std::string_view>(views), dictionaryName, options);
}

// Builds a dictionary of the words of a braced list, BuildBytes({"cat", "dog"}).
inline TBuildResult BuildBytes(std::initializer_list<std::string_view> words, const TBuildOptions& options = {}) {
    return BuildBytes(std::span<const std::string_view>(words.begin(), words.size()), options);
}

// Builds the words of a braced list into dictionaryName.
inline TBuildStats BuildFile(std::initializer_list<std::string_view> words, const std::string& dictionaryName,
                             const TBuildOptions& options = {}) {
    return BuildFile(std::span<const std::string_view>(words.begin(), words.size()), dictionaryName, options);
}

}  // namespace dictconv
