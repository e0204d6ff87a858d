// The nodes of the first three letters of the words, by letter: made on
// opening, so that a lookup starts three letters down, without scanning the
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
    // Indexes the top-level list that root starts, the child lists of its
    // nodes and theirs: at most 256 lists of 256 nodes and, below them, a
    // letter set of each of their child lists, whatever the dictionary's
    // size.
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
    // The record of third's node in the child list of Second(first, second);
    // 0 for none.
    std::uint32_t Third(std::uint8_t first, std::uint8_t second, std::uint8_t third) const noexcept {
        const std::uint32_t slot = Slots_[first];
        if (slot == 0) return 0;
        const std::uint32_t list = Lists_[(slot - 1) * Width + 1 + second];
        if (list == 0) return 0;
        const TLetters& letters = Letters_[list - 1];
        if (!letters.Ascending) return letters.Node.Find(third).Index();
        // A node's place in its list is the count of the list's letters
        // below its own.
        const std::uint64_t word = letters.Bits[third >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (third & 63u);
        if ((word & bit) == 0) return 0;
        return letters.Node.Index() + letters.Below[third >> 6] + Ones(word & (bit - 1));
    }

private:
    // The bits set in bits, in a few instructions where the processor may
    // lack one for it.
    static constexpr std::uint32_t Ones(std::uint64_t bits) noexcept {
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
    }

    static constexpr std::size_t Width = 257;  // a first node, then one a second letter

    // The letters of a third-letter list: a bit a letter byte, and the count
    // of letters in the words before each of Bits. Only a list whose letters
    // ascend (every list of a checked file) is looked up by them; another is
    // scanned from Node.
    struct alignas(64) TLetters {
        std::array<std::uint64_t, 4> Bits{};
        TCursor Node;  // the list's first node
        std::array<std::uint8_t, 4> Below{};
        bool Ascending = true;
    };

    std::array<std::uint16_t, 256> Slots_{};  // by first letter: 1 + its row in Records_, 0 for none
    std::vector<std::uint32_t> Records_;      // Width records a first letter
    std::vector<std::uint32_t> Lists_;        // as Records_: 1 + the second node's child list in Letters_, 0 for none
    std::vector<TLetters> Letters_;
};

}  // namespace dictconv
