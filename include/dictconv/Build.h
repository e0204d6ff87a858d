// Building a dictionary: ConvertWordList reads a word list (one word a line)
// from a file, standard input, bytes in memory or a stream the caller reads,
// and writes the dictionary to a file, standard output or memory; BuildBytes
// and BuildFile take words in memory. Every way gives the same bytes for the
// same words, the bytes the makedawg tool writes, and reports, and can be
// stopped, the same way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dictconv/Errors.h"
#include "dictconv/Export.h"

#if __cplusplus >= 202002L
#include <span>
#endif

namespace dictconv {

// Shows a phase text (PhaseTexts in Texts.h), or a line of the word list as
// it was read.
using TStatusProc = std::function<void(const std::string& text)>;
// Shows progress at 0..100 percent; a negative value hides the progress.
using TProgressProc = std::function<void(std::int32_t percent)>;

// How a build is carried out; the dictionary is the same whatever the
// options.
struct TBuildOptions {
    // Threads for sorting the blocks of the list, merging them and building
    // the graph and its records; 0 takes the cores the process may run on,
    // at most 8.
    unsigned Threads = 0;
    // No longer used: every build takes one road, on Threads threads. Kept
    // so that code that sets it still compiles.
    std::uint64_t ParallelFrom = std::uint64_t{4} << 20;
    // When given, the build polls it, in every phase at least every few
    // thousand nodes or lines, and once it reads true ends with EStopped,
    // leaving nothing behind. It is polled last right after the final
    // progress -1: once the dictionary starts to replace the target, the
    // build completes.
    const std::atomic<bool>* StopRequested = nullptr;
    // When given, called with each phase's text and, now and then, with the
    // line just read, on the thread that runs the build.
    TStatusProc Status;
    // When given, called with each phase's progress, on the thread that runs
    // the build.
    TProgressProc Progress;
    // When not empty, only the words made of these letters are kept; the
    // others are left out (counted in TBuildStats::LeftOutWords). Letters
    // compare after "A".."Z" are folded, here and in the words; a letter is
    // a byte, or a whole UTF-8 sequence where the bytes make one ("\xC3\xA9"
    // keeps the words with "é" in them, not every word with either byte).
    // ExpandLetterSet makes it of a set such as "a-z". A left-out word is
    // read as an empty line is: it is not shown, not added, and counts
    // neither as a word added nor as a duplicate, so every notification and
    // byte is that of the list without it.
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

    // The words of the dictionary: the words added, each once.
    std::int64_t Words() const noexcept { return WordsAdded - DuplicateWords; }
};

// A dictionary built in memory, and the build's figures.
struct TBuildResult {
    std::vector<std::uint8_t> Bytes;  // the dictionary file's bytes
    TBuildStats Stats;
};

// Reads the next bytes of a word list into buffer, at most size of them,
// and returns how many; 0 once the list has ended. It may throw: the build
// then ends with that exception.
using TReadProc = std::function<std::size_t(char* buffer, std::size_t size)>;

// Where a build reads its word list: a named file, the process's standard
// input, bytes in memory that the caller keeps unchanged until the build
// returns, or a stream that the build reads piece by piece through a
// routine of the caller's (so that its memory follows the words, not the
// list's size). Name() is the name that errors and EStopped carry: the
// file's name, "standard input", or the name given with the bytes or the
// stream.
class TWordListSource {
public:
    enum class TKind { File, StandardInput, Memory, Stream };

    static TWordListSource File(std::string fileName) { return TWordListSource(TKind::File, std::move(fileName)); }
    static TWordListSource StandardInput() { return TWordListSource(TKind::StandardInput, StandardInputName); }
    static TWordListSource Memory(std::string_view bytes, std::string name = {}) {
        TWordListSource source(TKind::Memory, std::move(name));
        source.Bytes_ = bytes;
        return source;
    }
    // A stream read on the thread that runs the build, until read returns 0.
    static TWordListSource Stream(TReadProc read, std::string name = {}) {
        TWordListSource source(TKind::Stream, std::move(name));
        source.Read_ = std::move(read);
        return source;
    }

    TKind Kind() const noexcept { return Kind_; }
    const std::string& Name() const noexcept { return Name_; }
    // The bytes of a Memory source; empty for the others.
    std::string_view Bytes() const noexcept { return Bytes_; }
    // The routine of a Stream source; empty for the others.
    const TReadProc& Read() const noexcept { return Read_; }

private:
    TWordListSource(TKind kind, std::string name) : Kind_(kind), Name_(std::move(name)) {}

    TKind Kind_;
    std::string Name_;
    std::string_view Bytes_;
    TReadProc Read_;
};

// Where a build writes its dictionary: a named file (written beside it and
// moved over it once complete and on the disk, so that a failure leaves an
// existing file as it was), the process's standard output, or a vector of
// bytes that the caller owns. Standard output and memory get nothing until
// the whole dictionary is built: after the final progress -1 it is written
// out in one go, so that a failure or a stop before then writes nothing
// there and leaves the vector as it was. Name() is the name errors carry:
// the file's name, "standard output", or the name given with the vector.
class TDictionaryTarget {
public:
    enum class TKind { File, StandardOutput, Memory };

    static TDictionaryTarget File(std::string fileName) {
        return TDictionaryTarget(TKind::File, std::move(fileName), nullptr);
    }
    static TDictionaryTarget StandardOutput() {
        return TDictionaryTarget(TKind::StandardOutput, StandardOutputName, nullptr);
    }
    static TDictionaryTarget Memory(std::vector<std::uint8_t>& bytes, std::string name = {}) {
        return TDictionaryTarget(TKind::Memory, std::move(name), &bytes);
    }

    TKind Kind() const noexcept { return Kind_; }
    const std::string& Name() const noexcept { return Name_; }
    // The vector of a Memory target; null for the others.
    std::vector<std::uint8_t>* Bytes() const noexcept { return Bytes_; }

private:
    TDictionaryTarget(TKind kind, std::string name, std::vector<std::uint8_t>* bytes)
        : Kind_(kind), Name_(std::move(name)), Bytes_(bytes) {}

    TKind Kind_;
    std::string Name_;
    std::vector<std::uint8_t>* Bytes_;
};

// Converts the word list of source into the dictionary of target and
// returns the build's figures, reporting each phase through the options'
// Status and Progress on the calling thread. The word list is read as
// makedawg reads a file: a line ends at CR, CR LF or LF, byte 26 ends the
// list, a leading UTF-8 byte-order mark is skipped, a UTF-16 list (with its
// byte-order mark) is read as its text in UTF-8 (a mark U+FEFF at the start
// of that text skipped too), empty lines are skipped, "A".."Z" are folded.
//
// Throws EIoError when a file or stream cannot be read or written (a
// dictionary file that cannot be created, its folder missing or taking no
// new file or the target a folder or read-only, is found once the word list
// is open, before a line of it is read, with the error creating it would
// give);
// EBuildError for a line that holds a control character (or is broken
// UTF-16), for more words than the format can hold (a line longer than
// 4,194,303 bytes as soon as it passes that length), for a word list that
// is a dictionary file, and for a dictionary that would replace the word
// list ("The dictionary file would replace the word list", naming the
// dictionary, before anything is read or written: a file source and a file
// target that are one file, or standard input or output redirected from or
// to the file on the other side, or both from and to one file; memory and
// streams are never compared); EStopped when stopped. Errors on standard
// input or output name "standard input" or "standard output".
DICTCONV_API TBuildStats ConvertWordList(const TWordListSource& source, const TDictionaryTarget& target,
                                         const TBuildOptions& options = {});

// Builds a dictionary of count words in memory. "A".."Z" are folded to
// "a".."z"; an empty word is skipped; a word holding a control character
// (bytes 0..31 and 127, the line ends CR and LF included) is refused. Throws
// EBuildError for such a word (naming its index, from 0) or for more words
// than the format can hold, EStopped when stopped.
DICTCONV_API TBuildResult BuildBytes(const std::string_view* words, std::size_t count,
                                     const TBuildOptions& options = {});

// Builds a dictionary of count words in memory as BuildBytes does and writes
// it to dictionaryName as a file target is written. Throws EIoError when the
// file cannot be written, and as BuildBytes does.
DICTCONV_API TBuildStats BuildFile(const std::string_view* words, std::size_t count,
                                   const std::string& dictionaryName, const TBuildOptions& options = {});

#if __cplusplus >= 202002L
// The words of a span, as the pointer form takes them.
DICTCONV_API TBuildResult BuildBytes(std::span<const std::string_view> words, const TBuildOptions& options = {});
// The words of a span into dictionaryName, as the pointer form takes them.
DICTCONV_API TBuildStats BuildFile(std::span<const std::string_view> words, const std::string& dictionaryName,
                                   const TBuildOptions& options = {});
#endif

// Builds a dictionary of a word list in memory, read as ConvertWordList
// reads one, and throws as it does.
DICTCONV_API TBuildResult ConvertBytes(std::string_view wordList, const TBuildOptions& options = {});

// Converts the word list file wordListName into the dictionary file
// dictionaryName, as makedawg does, and throws as ConvertWordList does.
DICTCONV_API TBuildStats ConvertFile(const std::string& wordListName, const std::string& dictionaryName,
                                     const TBuildOptions& options = {});

// Returns every letter of set, one after another, for
// TBuildOptions::KeepOnlyLetters. A letter is a UTF-8 sequence (é), or a
// single byte where the bytes make none (the Latin-1 byte E9). "X-Y" stands
// for X, Y and every letter between them: between their bytes when both are
// single bytes, else between their code points (à-ÿ); a "-" first or last
// stands for itself. Letters of code points come first and single bytes
// above 7F last, in ascending order, so that no two of those ever read as
// one UTF-8 sequence. Throws std::invalid_argument for an empty set, a range
// whose end comes before its start, and a range from a single byte above
// 7F to a UTF-8 letter or back; its message names the set as name does
// ("invalid letters range 'z-a'", "letters needs at least one letter").
DICTCONV_API std::string ExpandLetterSet(std::string_view set, std::string_view name = "letters");

// Makes the interruption signals (Ctrl-C, SIGTERM, SIGHUP) remove the
// temporary file of every build to a file under way before they end the
// program as they would have, for a program that may be interrupted while
// it builds. On Windows nothing is needed: such files go when the program
// ends in any way.
DICTCONV_API void RemoveTemporaryFilesOnSignals();

namespace detail {
#if __cplusplus >= 202002L
template <class TRange>
using IsSpanOfViews = std::is_convertible<TRange, std::span<const std::string_view>>;
#else
template <class TRange>
using IsSpanOfViews = std::false_type;
#endif
// Tells whether TRange is a range of words that BuildBytes and BuildFile take.
template <class TRange, class = void>
struct TIsWordRange : std::false_type {};
template <class TRange>
struct TIsWordRange<TRange, std::void_t<decltype(std::begin(std::declval<TRange&>()) != std::end(std::declval<TRange&>())),
                                        decltype(*std::begin(std::declval<TRange&>()))>> {
    using TReference = decltype(*std::begin(std::declval<TRange&>()));
    static constexpr bool value = std::is_convertible_v<TReference, std::string_view> &&
                                  (std::is_lvalue_reference_v<TReference> ||
                                   std::is_trivially_copyable_v<std::remove_reference_t<TReference>>) &&
                                  !IsSpanOfViews<TRange>::value;
};
}  // namespace detail

// Tells whether TRange is a range of words that BuildBytes and BuildFile
// take: elements that convert to std::string_view and outlive the step that
// reads them (references, or views and pointers). A range of std::string
// made on the fly does not.
template <class TRange>
inline constexpr bool IsWordRange = detail::TIsWordRange<std::remove_reference_t<TRange>>::value;

#if __cplusplus >= 202002L
// IsWordRange as a concept.
template <class TRange>
concept WordRange = IsWordRange<TRange>;
#endif

// Builds a dictionary of a range of words (std::vector<std::string>, a list
// of C strings, ...) as the pointer form does.
template <class TRange, class = std::enable_if_t<IsWordRange<TRange>>>
TBuildResult BuildBytes(TRange&& words, const TBuildOptions& options = {}) {
    std::vector<std::string_view> views;
    for (auto&& word : words) views.emplace_back(word);
    return BuildBytes(views.data(), views.size(), options);
}

// Builds a range of words into dictionaryName as the pointer form does.
template <class TRange, class = std::enable_if_t<IsWordRange<TRange>>>
TBuildStats BuildFile(TRange&& words, const std::string& dictionaryName, const TBuildOptions& options = {}) {
    std::vector<std::string_view> views;
    for (auto&& word : words) views.emplace_back(word);
    return BuildFile(views.data(), views.size(), dictionaryName, options);
}

// Builds a dictionary of the words of a braced list, BuildBytes({"cat", "dog"}).
inline TBuildResult BuildBytes(std::initializer_list<std::string_view> words, const TBuildOptions& options = {}) {
    return BuildBytes(words.begin(), words.size(), options);
}

// Builds the words of a braced list into dictionaryName.
inline TBuildStats BuildFile(std::initializer_list<std::string_view> words, const std::string& dictionaryName,
                             const TBuildOptions& options = {}) {
    return BuildFile(words.begin(), words.size(), dictionaryName, options);
}

}  // namespace dictconv
