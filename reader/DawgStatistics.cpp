// The figures of a dictionary, counted over the graph reachable from the
// top-level list.
#include "DawgStatistics.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "DawgGraph.h"
#include "dictconv/Format.h"

namespace dictconv::reader {

namespace {

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

// Counts words and the longest word for every reachable record, each from the
// figures of the records it leads to, in one pass over them. On bytes with a
// cycle the walk stops at it, and the records it did not reach count none.
TDictionaryStats Statistics(std::span<const std::uint8_t> bytes, const TValidatedFile& file) {
    TDictionaryStats stats;
    stats.Records = file.Records;
    const TGraph graph(bytes);
    const auto last = static_cast<std::uint32_t>(file.Records);
    const std::uint32_t top = file.TopLevel;
    for (std::uint32_t r = 1; r <= last; ++r) stats.StoredLists += format::IsLast(graph.Value(r)) ? 1 : 0;
    if (top > last) return stats;

    std::vector<std::uint32_t> order;
    std::vector<std::uint8_t> colour(std::size_t{last} + 1, White);
    DepthFirst(graph, top, Black, colour, &order);
    // For each record, the words and the longest word (-1: none) spelt from
    // it or from a later record of its list.
    std::vector<std::uint64_t> words(std::size_t{last} + 2, 0);
    std::vector<std::int64_t> longest(std::size_t{last} + 2, -1);
    std::array<bool, 256> used{};
    for (const std::uint32_t r : order) {
        const std::uint32_t value = graph.Value(r);
        const std::uint32_t child = graph.Child(value);
        std::uint64_t own = format::EndsWord(value) ? 1 : 0;
        std::int64_t ownLongest = format::EndsWord(value) ? 1 : -1;
        if (child != 0) {
            own = SaturatingAdd(own, words[child]);
            if (longest[child] >= 0) ownLongest = std::max(ownLongest, longest[child] + 1);
        }
        if (own > 0) used[format::LetterOf(value)] = true;
        words[r] = format::IsLast(value) ? own : SaturatingAdd(own, words[r + 1]);
        longest[r] = format::IsLast(value) ? ownLongest : std::max(ownLongest, longest[r + 1]);
    }
    stats.Words = words[top];
    stats.LongestWord = std::max<std::int64_t>(longest[top], 0);
    for (int c = 0; c < 256; ++c)
        if (used[static_cast<std::size_t>(c)]) stats.LettersUsed.push_back(static_cast<char>(c));

    // Earlier lists that are copies of the top-level list, record for record.
    for (std::uint32_t start = 1; start < top;) {
        const std::uint32_t end = graph.ListEnd(start);
        if (graph.IsCopyOfFinalList(start, end, top)) stats.DuplicatedTopLevelRecords += end - start + 1;
        start = end + 1;
    }
    return stats;
}

}  // namespace dictconv::reader
