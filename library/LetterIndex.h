// The nodes of the first two letters of the words, by letter: made on
// opening, so that a lookup starts two letters down, without scanning the
// top-level list and the long lists below it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dictconv/Cursor.h"

namespace dictconv {

class TLetterIndex {
public:
    // An index of no letters.
    TLetterIndex() = default;
    // Indexes the top-level list that root starts and the child lists of its
    // nodes: at most 256 lists of 256 nodes, whatever the dictionary's size.
    explicit TLetterIndex(TCursor root);

    // The record of letter's node in the top-level list; 0 for none.
    std::uint32_t First(std::uint8_t letter) const noexcept {
        const std::uint32_t slot = Slots_[letter];
        return slot == 0 ? 0 : Records_[(slot - 1) * Width];
    }
    // The record of second's node in the child list of first's node in the
    // top-level list; 0 for none.
    std::uint32_t Second(std::uint8_t first, std::uint8_t second) const noexcept {
        const std::uint32_t slot = Slots_[first];
        return slot == 0 ? 0 : Records_[(slot - 1) * Width + 1 + second];
    }

private:
    static constexpr std::size_t Width = 257;  // a first node, then one a second letter

    std::array<std::uint16_t, 256> Slots_{};  // by first letter: 1 + its row in Records_, 0 for none
    std::vector<std::uint32_t> Records_;      // Width records a first letter
};

}  // namespace dictconv
