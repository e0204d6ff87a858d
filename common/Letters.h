// Letters are bytes: the word list's capitals "A".."Z" are stored folded to
// "a".."z" (format::FoldLetter), every other byte as it is.
#pragma once

#include <cstdint>

namespace dictconv::common {

// Tells whether a folded byte is one of "a".."z".
constexpr bool IsLetter(std::uint8_t folded) { return folded >= 'a' && folded <= 'z'; }

}  // namespace dictconv::common
