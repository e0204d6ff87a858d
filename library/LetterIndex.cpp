// The index of the first two letters, filled from the top-level list and the
// child lists of its nodes.
#include "LetterIndex.h"

namespace dictconv {

TLetterIndex::TLetterIndex(TCursor root) {
    std::uint16_t rows = 0;
    for (const TCursor first : root.List()) {
        // A list holds each letter once; bytes opened unchecked may not.
        if (Slots_[first.Letter()] != 0) continue;
        Slots_[first.Letter()] = ++rows;
        Records_.resize(std::size_t{rows} * Width, 0);
        std::uint32_t* row = Records_.data() + (std::size_t{rows} - 1) * Width;
        row[0] = first.Index();
        for (const TCursor second : first.Child().List())
            if (row[1 + second.Letter()] == 0) row[1 + second.Letter()] = second.Index();
    }
}

}  // namespace dictconv
