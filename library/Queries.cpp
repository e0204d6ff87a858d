// The queries: has and prefix walk the graph with cursors; anagram and match
// are the reader's walks, which remember the dead ends of their search.
#include "dictconv/Queries.h"

#include "DawgReader.h"
#include "Internal.h"
#include "LetterIndex.h"
#include "dictconv/Cursor.h"
#include "dictconv/Errors.h"

namespace dictconv {

namespace {

// Moves walker to its next word; a format error it finds names the
// dictionary. The sink's own exceptions do not pass through here.
bool NextWord(TWordWalker& walker, const TDictionary& dictionary) {
    try {
        return walker.Next();
    } catch (const EFormatError& error) {
        throw EFormatError(dictionary.Name(), error.Reason());
    }
}

}  // namespace

static_assert(MaxRackLength == reader::TDawgReader::MaxRackLength);
static_assert(MaxAnagramStates == reader::TDawgReader::MaxAnagramStates);
static_assert(MaxAnagramSteps == reader::TDawgReader::MaxAnagramSteps);
static_assert(MaxMatchStates == reader::TDawgReader::MaxMatchStates);

bool Has(const TDictionary& dictionary, std::string_view word) {
    if (word.empty()) return false;
    // The first two letters from the index, the rest down the graph, each
    // letter folded as the walk goes, so that no call allocates.
    const TLetterIndex& letters = TDictionaryAccess::Letters(dictionary);
    const auto letterAt = [word](std::size_t i) { return FoldLetter(static_cast<std::uint8_t>(word[i])); };
    TCursor node = dictionary.CursorAt(word.size() == 1 ? letters.First(letterAt(0))
                                                        : letters.Second(letterAt(0), letterAt(1)));
    for (std::size_t i = 2; i < word.size() && node; ++i) node = node.Child().Find(letterAt(i));
    return node.EndsWord();
}

void ForEachWord(const TDictionary& dictionary, const TWordSink& sink) {
    TWordWalker walker(dictionary.Root());
    while (NextWord(walker, dictionary)) sink(walker.Word());
}

void ForEachWithPrefix(const TDictionary& dictionary, std::string_view prefix, const TWordSink& sink) {
    const std::string folded = FoldWord(prefix);
    if (folded.empty()) return ForEachWord(dictionary, sink);
    // No word of a valid dictionary is longer than its records.
    if (folded.size() > dictionary.RecordCount()) return;
    const TCursor node = dictionary.Root().Follow(folded);
    if (!node) return;
    if (node.EndsWord()) sink(folded);
    TWordWalker walker(node.Child(), folded);
    while (NextWord(walker, dictionary)) sink(walker.Word());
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
