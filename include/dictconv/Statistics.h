// The figures of a dictionary, as "dawg info" shows them: its records, its
// stored lists, its words, the longest word, the letters its words use and
// the records of earlier copies of its top-level list.
#pragma once

#include <cstdint>
#include <string>

#include "dictconv/Dictionary.h"
#include "dictconv/Export.h"

namespace dictconv {

// Figures of a dictionary, the words counted over the graph that its
// top-level list reaches.
struct TDictionaryStats {
    std::int64_t Records = 0;      // node records after the header
    std::int64_t StoredLists = 0;  // runs of records ended by a last bit, every copy counted
    std::uint64_t Words = 0;       // its words; saturates at the largest value
    std::int64_t LongestWord = 0;  // in bytes
    std::string LettersUsed;       // the distinct letter bytes of the words, ascending
    std::int64_t DuplicatedTopLevelRecords = 0;  // records of earlier copies of the top-level list
};

// Works the figures out in one pass over the records, in time and memory
// linear in them. On a dictionary opened unchecked whose bytes break the
// rules the figures are unspecified, but the pass ends and reads nothing
// outside the bytes.
DICTCONV_API TDictionaryStats Statistics(const TDictionary& dictionary);

}  // namespace dictconv
