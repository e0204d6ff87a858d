// The searches that the queries of the library run over a dictionary's
// records: the anagrams of a rack with blanks and the words a wildcard
// pattern matches, each a search the caller advances a word at a time.
// Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "DawgValidation.h"

namespace dictconv::reader {

// A search of words, found one at a time in byte order, each once.
class TSearch {
public:
    virtual ~TSearch() = default;
    // Moves to the next word; false when there is none left.
    virtual bool Next() = 0;
    // The word Next moved to; valid until the next call.
    virtual std::string_view Word() const = 0;
};

// The words of at least minLength letters that the letters of rack spell,
// each letter used once and "?" a blank for any one letter byte, in the
// dictionary of bytes (laid out as file says; fileName names it in errors).
// The bytes must outlive the search. Throws EQueryError for a rack of more
// than MaxRackLength letters; Next throws it (after the words found) for a
// search that takes more than MaxAnagramSteps steps to find the next word,
// and EFormatError where bytes checked in part break the rules as no valid
// dictionary could.
std::unique_ptr<TSearch> SearchAnagrams(std::span<const std::uint8_t> bytes, const TValidatedFile& file,
                                        const std::string& fileName, std::string_view rack, std::size_t minLength);

// The words that pattern matches ("?" one letter byte, "*" any run of them,
// a backslash and the byte after it that byte itself), as SearchAnagrams
// says. Throws EQueryError for a pattern that ends in a lone backslash, and
// for one whose positions (its items, a run of "*" one item, and one more)
// times the records pass MaxMatchStates.
std::unique_ptr<TSearch> SearchMatches(std::span<const std::uint8_t> bytes, const TValidatedFile& file,
                                       const std::string& fileName, std::string_view pattern);

}  // namespace dictconv::reader
