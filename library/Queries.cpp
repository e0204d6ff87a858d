// The queries: has and prefix walk the graph with cursors; anagram and match
// are the reader's searches, which remember the dead ends of their walk.
#include "dictconv/Queries.h"

#include <utility>

#include "DawgQueries.h"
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

struct TWordSearch::TImpl {
    std::unique_ptr<reader::TSearch> Search;
};

TWordSearch::TWordSearch() noexcept = default;
TWordSearch::TWordSearch(std::unique_ptr<TImpl> impl) noexcept : Impl_(std::move(impl)) {}
TWordSearch::TWordSearch(TWordSearch&& other) noexcept = default;
TWordSearch& TWordSearch::operator=(TWordSearch&& other) noexcept = default;
TWordSearch::~TWordSearch() = default;

TWordSearch TWordSearch::Anagrams(const TDictionary& dictionary, std::string_view rack, std::size_t minLength) {
    return TWordSearch(std::make_unique<TImpl>(TImpl{reader::SearchAnagrams(
        dictionary.Bytes(), TDictionaryAccess::Layout(dictionary), dictionary.Name(), rack, minLength)}));
}

TWordSearch TWordSearch::Matches(const TDictionary& dictionary, std::string_view pattern) {
    return TWordSearch(std::make_unique<TImpl>(TImpl{
        reader::SearchMatches(dictionary.Bytes(), TDictionaryAccess::Layout(dictionary), dictionary.Name(), pattern)}));
}

bool TWordSearch::Next() { return Impl_ && Impl_->Search->Next(); }

std::string_view TWordSearch::Word() const noexcept { return Impl_ ? Impl_->Search->Word() : std::string_view(); }

bool Has(const TDictionary& dictionary, std::string_view word) {
    if (word.empty()) return false;
    // The first three letters from the index, the rest down the graph,
    // each letter folded as the walk goes, so that no call allocates.
    const TLetterIndex& letters = TDictionaryAccess::Letters(dictionary);
    const auto letterAt = [word](std::size_t i) { return FoldLetter(static_cast<std::uint8_t>(word[i])); };
    TCursor node = dictionary.CursorAt(word.size() == 1   ? letters.First(letterAt(0))
                                       : word.size() == 2 ? letters.Second(letterAt(0), letterAt(1))
                                                          : letters.Third(letterAt(0), letterAt(1), letterAt(2)));
    for (std::size_t i = 3; i < word.size() && node; ++i) node = node.Child().Find(letterAt(i));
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
    TWordSearch search = TWordSearch::Anagrams(dictionary, rack, minLength);
    while (search.Next()) sink(search.Word());
}

void ForEachMatch(const TDictionary& dictionary, std::string_view pattern, const TWordSink& sink) {
    TWordSearch search = TWordSearch::Matches(dictionary, pattern);
    while (search.Next()) sink(search.Word());
}

}  // namespace dictconv
