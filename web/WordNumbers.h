// Word numbers over a dictionary's cursors: every word's place in byte
// order, the word at a place, and how many words run through a node.
// Kept by the WebAssembly binding until the library numbers words itself;
// then the binding calls the library and this file goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictconv/Dictionary.h"

namespace dictconv::web {

// The words of one dictionary, numbered 0.. in byte order (the order of
// Words). The figures are counted once, on first use, in a table of one
// number a record; counts beyond 2^64 - 2 stay there.
class TWordNumbers {
public:
    explicit TWordNumbers(const TDictionary& dictionary) : Dictionary_(dictionary) {}

    // The words of the dictionary.
    std::uint64_t WordCount();
    // The words that end at node or below it; 0 at no node.
    std::uint64_t CountBelow(TCursor node);
    // The number of word (capitals folded), or nothing when it is not there.
    std::optional<std::uint64_t> NumberOf(std::string_view word);
    // The word numbered number, or nothing past the last.
    std::optional<std::string> WordAt(std::uint64_t number);

private:
    // The words that start at node or a node after it in its list.
    std::uint64_t ListCount(TCursor node);
    void Count();

    const TDictionary& Dictionary_;
    std::vector<std::uint64_t> ListCounts_;  // by record; empty until counted
};

}  // namespace dictconv::web
