// The word queries of the dawg tool over a dictionary: whether a word is in
// it, the words with a prefix, the anagrams of a rack with blanks, and the
// words a wildcard pattern matches. Each folds "A".."Z" in its argument as a
// build folds words, and gives words in byte order, each once. A word is
// bytes: a letter of two UTF-8 bytes is two letters of it. The words of a
// query come through a sink (ForEach...), in a list, or, for anagrams and
// matches, from a TWordSearch that the caller advances and may leave at any
// word (TWordWalker does as much for every word and a prefix's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dictconv/Dictionary.h"
#include "dictconv/Export.h"

namespace dictconv {

// The most letters a rack may hold, blanks included; every rack up to it
// can be asked.
inline constexpr std::size_t MaxRackLength = 64;
// The most search states an anagram search remembers (in 48 MiB); past them
// it goes on without remembering more, to the same answer.
inline constexpr std::size_t MaxAnagramStates = 2097152;
// The most steps an anagram search takes to find its next word; past them
// it gives up with EQueryError. Only a dictionary made to make the search
// hard comes near.
inline constexpr std::uint64_t MaxAnagramSteps = 67108864;
// The most pairs of a record and a pattern position a match decides, two
// bits each (16 MiB): the dictionary's records times the pattern's items
// (a run of "*" one item) and one.
inline constexpr std::uint64_t MaxMatchStates = 67108864;

// Receives one word of an answer; the view is valid during the call only. A
// sink may throw: the query ends with its exception. Words come as they are
// found, so a query whose answer is too large to list sends its first words
// at once.
//
// On a dictionary opened unchecked whose bytes break the rules, answers are
// unspecified, but every query ends and holds no more than a valid
// dictionary of as many records would make it hold: where a valid one could
// not go on (a path through its lists longer than its records, a cycle; or
// more steps than records without a word), the query throws EFormatError
// naming the dictionary, after the words it has sent.
using TWordSink = std::function<void(std::string_view word)>;

// The words of an anagram or match query, found one at a time: each call of
// Next finds the next word, so that the caller takes as many as it wants
// and the search holds no more than its memo however many there are. Moved,
// not copied; it must not outlive its dictionary.
class DICTCONV_API TWordSearch {
public:
    // A search that finds nothing.
    TWordSearch() noexcept;
    TWordSearch(TWordSearch&& other) noexcept;
    TWordSearch& operator=(TWordSearch&& other) noexcept;
    TWordSearch(const TWordSearch&) = delete;
    TWordSearch& operator=(const TWordSearch&) = delete;
    ~TWordSearch();

    // The words of at least minLength letters that rack spells, as
    // ForEachAnagram says, which throws what this throws at once; Next
    // throws what ForEachAnagram throws after the words it has sent.
    static TWordSearch Anagrams(const TDictionary& dictionary, std::string_view rack, std::size_t minLength);
    // The words that pattern matches, as ForEachMatch says and throws.
    static TWordSearch Matches(const TDictionary& dictionary, std::string_view pattern);

    // Moves to the next word; false when there is none left.
    bool Next();
    // The word Next moved to; valid until the next call.
    std::string_view Word() const noexcept;

private:
    struct TImpl;
    explicit TWordSearch(std::unique_ptr<TImpl> impl) noexcept;

    std::unique_ptr<TImpl> Impl_;
};

// Tells whether word is in the dictionary.
DICTCONV_API bool Has(const TDictionary& dictionary, std::string_view word);

// A walker whose Next moves to the first word that is word or comes after
// it (in byte order, "A".."Z" folded), then on word by word: the lower bound
// of word. Its Next throws EFormatError without the dictionary's name on
// bytes opened unchecked that are no dictionary (see TWordWalker).
inline TWordWalker LowerBound(const TDictionary& dictionary, std::string_view word) {
    TWordWalker walker;
    walker.StartAt(dictionary.Root(), word);
    return walker;
}

// A walker of the words from from, included, to to, left out: with "qu" and
// "qz", the words that begin with "qu" to "qy". As LowerBound otherwise.
inline TWordWalker WordsBetween(const TDictionary& dictionary, std::string_view from, std::string_view to) {
    TWordWalker walker;
    walker.StartAt(dictionary.Root(), from);
    walker.StopBefore(to);
    return walker;
}

// A walker of the words that come after word, whether word is there or
// not: a page of n words after the last one shown is n calls of its Next.
// As LowerBound otherwise.
inline TWordWalker WordsAfter(const TDictionary& dictionary, std::string_view word) {
    TWordWalker walker;
    walker.StartAfter(dictionary.Root(), word);
    return walker;
}

// Sends every word of the dictionary.
DICTCONV_API void ForEachWord(const TDictionary& dictionary, const TWordSink& sink);

// Sends every word that begins with prefix, prefix itself included.
DICTCONV_API void ForEachWithPrefix(const TDictionary& dictionary, std::string_view prefix, const TWordSink& sink);

// Sends every word of at least minLength letters that the letters of rack
// spell, each letter of the rack used at most once and "?" a blank that
// stands for any one letter byte. minLength = rack.size() asks for the words
// that use the whole rack. Its memory stays within MaxAnagramStates
// remembered states. Throws EQueryError for a rack of more than
// MaxRackLength letters, and (after the words found) for a search that takes
// more than MaxAnagramSteps steps to find the next word.
DICTCONV_API void ForEachAnagram(const TDictionary& dictionary, std::string_view rack, std::size_t minLength,
                                 const TWordSink& sink);

// Sends every word that pattern matches: "?" one letter byte, "*" any run of
// them (none included), a backslash and the byte after it that byte itself
// (\? a question mark, \* a star, \\ a backslash), every other byte itself.
// Each pair of a record and a pattern position is decided once, in time and
// memory linear in their number. Throws EQueryError for a pattern that ends
// in a lone backslash, and for one whose pairs would pass MaxMatchStates.
DICTCONV_API void ForEachMatch(const TDictionary& dictionary, std::string_view pattern, const TWordSink& sink);

// Every word of the dictionary.
inline std::vector<std::string> Words(const TDictionary& dictionary) {
    std::vector<std::string> words;
    ForEachWord(dictionary, [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

// The words that begin with prefix (ForEachWithPrefix).
inline std::vector<std::string> WithPrefix(const TDictionary& dictionary, std::string_view prefix) {
    std::vector<std::string> words;
    ForEachWithPrefix(dictionary, prefix, [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

// The words of at least minLength letters that rack spells (ForEachAnagram,
// whose exceptions it throws).
inline std::vector<std::string> Anagrams(const TDictionary& dictionary, std::string_view rack,
                                         std::size_t minLength) {
    std::vector<std::string> words;
    ForEachAnagram(dictionary, rack, minLength, [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

// The words that use every letter of rack (ForEachAnagram, whose exceptions
// it throws).
inline std::vector<std::string> Anagrams(const TDictionary& dictionary, std::string_view rack) {
    return Anagrams(dictionary, rack, rack.size());
}

// The words that pattern matches (ForEachMatch, whose exceptions it throws).
inline std::vector<std::string> Matches(const TDictionary& dictionary, std::string_view pattern) {
    std::vector<std::string> words;
    ForEachMatch(dictionary, pattern, [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

}  // namespace dictconv
