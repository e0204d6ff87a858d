// What the library's sources share and its users never see: the internal
// errors turned into the public ones, and the reader behind a dictionary.
#pragma once

#include <utility>

#include "DawgReader.h"
#include "dictconv/Dictionary.h"

namespace dictconv {

// Throws the public counterpart of the exception being handled (the
// EDawgError family and the reader's EQueryError), or rethrows it as it is.
// Call it only inside a catch block.
[[noreturn]] void ThrowPublicError();

// Runs work and gives its result, with the internal exceptions it throws
// turned into the public ones.
template <class TWork>
decltype(auto) Translated(TWork&& work) {
    try {
        return std::forward<TWork>(work)();
    } catch (...) {
        ThrowPublicError();
    }
}

class TLetterIndex;

// The reader that answers a dictionary's queries, for an empty (or
// moved-from) dictionary one of no words; and the index of its first two
// letters.
struct TDictionaryAccess {
    static const reader::TDawgReader& Reader(const TDictionary& dictionary);
    static const TLetterIndex& Letters(const TDictionary& dictionary);
};

}  // namespace dictconv
