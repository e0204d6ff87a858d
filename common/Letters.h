// Letters are bytes: the word list's capitals "A".."Z" are stored folded to
// "a".."z", every other byte as it is.
#pragma once

#include <cstdint>

namespace dictconv::common {

// Returns c with "A".."Z" folded to "a".."z".
constexpr std::uint8_t FoldLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
}

// Tells whether a folded byte is one of "a".."z".
constexpr bool IsLetter(std::uint8_t folded) { return folded >= 'a' && folded <= 'z'; }

static_assert(FoldLetter('A') == 'a' && FoldLetter('Z') == 'z' && FoldLetter('[') == '[' && FoldLetter('@') == '@');

}  // namespace dictconv::common
