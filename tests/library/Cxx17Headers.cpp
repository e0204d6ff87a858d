// Compiled as C++17 with every warning an error: the public headers used as a
// C++17 program uses them (the build compiles each header on its own as
// well). The format's worked examples are static_asserts of the header
// itself.
#include "dictconv/DictConv.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The codec's routines in a C++17 constant expression.
constexpr dictconv::format::TRecord Decoded = dictconv::format::UnpackRecord(0x00000F74u);
static_assert(Decoded.ChildIndex == 3 && Decoded.Last && Decoded.EndOfWord && Decoded.Letter == 't');
static_assert(dictconv::format::PackRecord(Decoded) == 0x00000F74u);

// Cursors compare in constant expressions, equal and unequal.
static_assert(dictconv::TCursor() == dictconv::TCursor());
static_assert(!(dictconv::TCursor() != dictconv::TCursor()));
static_assert(dictconv::TNodeList(dictconv::TCursor()).begin() == dictconv::TNodeList(dictconv::TCursor()).end());

// What a C++17 engine calls: building from words, opening bytes, word
// numbers, ranges and a walk of a list.
[[maybe_unused]] std::uint64_t UseEveryPart() {
    const std::vector<std::string> words = {"cat", "dog"};
    const dictconv::TBuildResult built = dictconv::BuildBytes(words);
    const std::string_view views[] = {"cow"};
    const dictconv::TBuildResult more = dictconv::BuildBytes(views, 1);
    const dictconv::TDictionary dictionary =
        dictconv::TDictionary::View(built.Bytes.data(), built.Bytes.size(), dictconv::TCheck::Checked, "words");
    std::uint64_t sum = dictionary.WordCount() + dictionary.WordCount(dictionary.Root()) + more.Bytes.size();
    if (const std::optional<std::uint64_t> number = dictionary.NumberOf("dog")) sum += *number;
    if (const std::optional<std::string> word = dictionary.WordAt(1)) sum += word->size();
    dictconv::TWordWalker walker = dictconv::WordsBetween(dictionary, "c", "d");
    while (walker.Next()) sum += walker.Word().size();
    for (const dictconv::TCursor node : dictionary.Root().List()) sum += node.Letter();
    sum += dictionary.CursorAt(dictionary.Root().Index()).Letter();
    return sum + dictionary.Size() + (dictconv::Has(dictionary, "cat") ? 1 : 0);
}

}  // namespace
