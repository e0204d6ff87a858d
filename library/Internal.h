// What the library's sources share and its users never see: a dictionary's
// bytes as the reader's walks take them, and the index of its first two
// letters.
#pragma once

#include <cstdint>
#include <span>

#include "DawgValidation.h"
#include "dictconv/Dictionary.h"

namespace dictconv {

class TLetterIndex;

// The layout of a dictionary's bytes, found when it was opened (for an
// empty or moved-from dictionary that of a file of no records), and the
// index of its first two letters.
struct TDictionaryAccess {
    static const reader::TValidatedFile& Layout(const TDictionary& dictionary);
    static const TLetterIndex& Letters(const TDictionary& dictionary);
};

}  // namespace dictconv
