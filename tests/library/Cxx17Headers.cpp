// Compiled as C++17 with every warning an error: the public headers that a
// C++17 program may include. The format's worked examples are static_asserts
// of the header itself.
#include "dictconv/Format.h"

namespace {

// The codec's routines in a C++17 constant expression.
constexpr dictconv::format::TRecord Decoded = dictconv::format::UnpackRecord(0x00000F74u);
static_assert(Decoded.ChildIndex == 3 && Decoded.Last && Decoded.EndOfWord && Decoded.Letter == 't');
static_assert(dictconv::format::PackRecord(Decoded) == 0x00000F74u);

}  // namespace
