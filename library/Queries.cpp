// The queries: has and prefix walk the graph with cursors; anagram and match
// are the reader's walks, which remember the dead ends of their search.
#include "dictconv/Queries.h"

#include "DawgReader.h"
#include "Internal.h"
#include "dictconv/Cursor.h"
#include "dictconv/Errors.h"

namespace dictconv {

bool Has(const TDictionary& dictionary, std::string_view word) {
    if (word.empty()) return false;
    return dictionary.Root().Follow(FoldWord(word)).EndsWord();
}

void ForEachWord(const TDictionary& dictionary, const TWordSink& sink) {
    TWordWalker walker(dictionary.Root());
    while (walker.Next()) sink(walker.Word());
}

void ForEachWithPrefix(const TDictionary& dictionary, std::string_view prefix, const TWordSink& sink) {
    const std::string folded = FoldWord(prefix);
    if (folded.empty()) return ForEachWord(dictionary, sink);
    const TCursor node = dictionary.Root().Follow(folded);
    if (!node) return;
    if (node.EndsWord()) sink(folded);
    TWordWalker walker(node.Child(), folded);
    while (walker.Next()) sink(walker.Word());
}

void ForEachAnagram(const TDictionary& dictionary, std::string_view rack, std::size_t minLength,
                    const TWordSink& sink) {
    const reader::TDawgReader& reader = TDictionaryAccess::Reader(dictionary);
    Translated([&] { reader.Anagrams(rack, minLength, sink); });
}

void ForEachMatch(const TDictionary& dictionary, std::string_view pattern, const TWordSink& sink) {
    const reader::TDawgReader& reader = TDictionaryAccess::Reader(dictionary);
    Translated([&] { reader.Match(pattern, sink); });
}

}  // namespace dictconv
