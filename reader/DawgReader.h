// Reads a dictionary file: validates its records once, then answers word
// queries by walking the records in place (see DawgFormat.h for the layout).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DawgErrors.h"

namespace dictconv::reader {

// Thrown for a query that cannot be asked: a rack of too many letters, a
// pattern that ends in a lone backslash or is too long for the dictionary;
// or that cannot be answered: an anagram search that would take too long.
class EQueryError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Receives one word of a query's answer; the view is valid during the call.
using TWordSink = std::function<void(std::string_view Word)>;

// Figures of a dictionary file, counted over the graph reachable from the
// top-level list.
struct TDawgStats {
    std::int64_t Records = 0;      // node records after the header
    std::int64_t StoredLists = 0;  // runs of records ended by a last bit, every copy counted
    std::uint64_t Words = 0;       // saturates at the largest value
    std::int64_t LongestWord = 0;  // in bytes
    std::string LettersUsed;       // the distinct letter bytes of the words, ascending
    std::int64_t DuplicatedTopLevelRecords = 0;  // records of earlier copies of the top-level list
};

// A validated dictionary over bytes that the caller keeps alive, or over the
// bytes of a file that the reader owns (Open). Queries fold "A".."Z" to lower
// case as the conversion does, and give words in byte order: validation holds
// the letters of every list to ascending bytes, so every word comes once.
// A letter is one byte of a word, whatever it is: an accented letter in
// UTF-8 is two.
class TDawgReader {
public:
    // The most records after the header that a child index can address.
    static constexpr std::int64_t MaxRecords = (std::int64_t{1} << 22) - 1;
    // The most letters a rack may hold (blanks included); every rack up to
    // it can be asked, of any bytes.
    static constexpr std::size_t MaxRackLength = 64;
    // The most search states that Anagrams remembers (in 48 MiB); past them
    // it goes on without remembering more, to the same answer.
    static constexpr std::size_t MaxAnagramStates = std::size_t{1} << 21;
    // The most steps that Anagrams searches for the next word; past them it
    // gives up with EQueryError. Only a dictionary made to make the search
    // hard comes near: racks of 64 letters over Debian's largest word lists
    // took 4,200,000 at most.
    static constexpr std::uint64_t MaxAnagramSteps = std::uint64_t{1} << 26;
    // The most pairs of a record and a pattern position that Match decides,
    // two bits each (16 MiB): records times (pattern items + 1).
    static constexpr std::uint64_t MaxMatchStates = std::uint64_t{1} << 26;

    // How much of the bytes a reader checks: every rule, or only the size,
    // the header and the last record, for bytes that were checked before.
    // No query reads outside the bytes either way; on bytes that break the
    // other rules their answers are unspecified, but every query ends, and
    // holds no more than a valid file of as many records would make it
    // hold: where a valid file could go no further (a path through the lists
    // longer than the records, or more steps than records without a word
    // where every list leads to one) it throws EDawgFormatError, after the
    // words it has sent. Statistics needs bytes checked in full.
    enum class TCheck { Full, Layout };

    // Validates bytes as check says (see DawgValidation.h for the rules);
    // fileName is only used in messages. Throws EDawgFormatError.
    TDawgReader(std::span<const std::uint8_t> bytes, std::string fileName, TCheck check = TCheck::Full);

    // Reads fileName whole and validates it. Throws EInOutError
    // when it cannot be read, EDawgFormatError when it is no dictionary file.
    static TDawgReader Open(const std::string& fileName);
    // Reads standard input to its end and validates it, as Open does; errors
    // name "standard input".
    static TDawgReader ReadStandardInput();

    TDawgReader(TDawgReader&&) noexcept = default;
    TDawgReader& operator=(TDawgReader&&) noexcept = default;
    TDawgReader(const TDawgReader&) = delete;
    TDawgReader& operator=(const TDawgReader&) = delete;

    const std::string& FileName() const { return FileName_; }
    std::int64_t RecordCount() const { return RecordCount_; }
    // The first record of the top-level list (RecordCount() + 1 when it is empty).
    std::uint32_t TopLevelList() const { return TopLevel_; }

    // Tells whether word is in the dictionary.
    bool Has(std::string_view word) const;
    // Sends every word.
    void ListWords(const TWordSink& sink) const;
    // Sends every word that begins with prefix (prefix itself included).
    void WordsWithPrefix(std::string_view prefix, const TWordSink& sink) const;
    // Sends every word of at least minLength letters that the letters of rack
    // can spell, each rack letter used once and "?" a blank that stands for
    // any one letter byte. The words come as they are found, so a search
    // with more answers than can ever be listed still sends its first ones
    // at once. Its memory stays within MaxAnagramStates remembered states.
    // Throws EQueryError for a rack of more than MaxRackLength letters, and
    // (after the words found) for a search that takes more than
    // MaxAnagramSteps steps to find the next word.
    void Anagrams(std::string_view rack, std::size_t minLength, const TWordSink& sink) const;
    // Sends every word that pattern matches: "?" one letter, "*" any run of
    // letters (none included), a backslash and the byte after it that byte
    // itself (\? a question mark, \* a star, \\ a backslash), every other
    // byte itself. Each pair of a record and a pattern position is decided
    // once, in time and memory linear in their number. Throws EQueryError
    // for a pattern that ends in a lone backslash, and for one whose
    // positions (its items, a run of "*" one item, and one more) times the
    // records pass MaxMatchStates.
    void Match(std::string_view pattern, const TWordSink& sink) const;

    TDawgStats Statistics() const;

private:
    // Takes bytes read from a file named fileName.
    static TDawgReader FromBytes(std::vector<std::uint8_t> bytes, const std::string& fileName);

    std::vector<std::uint8_t> Owned_;  // the file's bytes when the reader read them
    std::span<const std::uint8_t> Bytes_;
    std::string FileName_;
    std::int64_t RecordCount_ = 0;
    std::uint32_t TopLevel_ = 1;
};

// Lower-cases "A".."Z" the way the conversion does; every other byte stays.
std::string FoldWord(std::string_view word);

}  // namespace dictconv::reader
