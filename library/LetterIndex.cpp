// The index of the first three letters, filled from the top-level list, the
// child lists of its nodes and the letters of theirs.
#include "LetterIndex.h"

namespace dictconv {

namespace {

// The most nodes of a list whose letters ascend, one a letter byte.
constexpr std::size_t MostNodes = 256;

}  // namespace

TLetterIndex::TLetterIndex(TCursor root) {
    std::uint16_t rows = 0;
    for (const TCursor first : root.List()) {
        // A list holds each letter once; bytes opened unchecked may not.
        if (Slots_[first.Letter()] != 0) continue;
        Slots_[first.Letter()] = ++rows;
        Records_.resize(std::size_t{rows} * Width, 0);
        Lists_.resize(std::size_t{rows} * Width, 0);
        const std::size_t row = (std::size_t{rows} - 1) * Width;
        Records_[row] = first.Index();
        for (const TCursor second : first.Child().List()) {
            if (Records_[row + 1 + second.Letter()] != 0) continue;
            Records_[row + 1 + second.Letter()] = second.Index();
            const TCursor third = second.Child();
            if (!third) continue;
            TLetters letters;
            letters.Node = third;
            std::size_t nodes = 0;
            int before = -1;
            for (const TCursor node : third.List()) {
                // Bytes opened unchecked may hold a list out of order, or one
                // that never ends: such a list is scanned, not counted.
                if (++nodes > MostNodes || node.Letter() <= before) {
                    letters.Ascending = false;
                    break;
                }
                before = node.Letter();
                letters.Bits[node.Letter() >> 6] |= std::uint64_t{1} << (node.Letter() & 63u);
            }
            for (std::size_t i = 1; i < letters.Below.size(); ++i)
                letters.Below[i] = static_cast<std::uint8_t>(letters.Below[i - 1] + Ones(letters.Bits[i - 1]));
            Letters_.push_back(letters);
            Lists_[row + 1 + second.Letter()] = static_cast<std::uint32_t>(Letters_.size());
        }
    }
}

}  // namespace dictconv
