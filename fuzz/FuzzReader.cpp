// Fuzz target: any bytes as a dictionary file. The library either refuses
// them with a format error or answers every query, in bounded time and
// memory, with what a plain walk of the records' paths gives, through its
// queries and its cursors alike. Bytes that pass only the layout check are
// walked unchecked by every query and by the cursors, without reading
// outside them: each walk ends, by itself or with a format error, having
// sent no word longer than the records.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "WordQueries.h"
#include "dictconv/DictConv.h"
#include "dictconv/Format.h"

namespace dictconv::fuzz {

namespace {

using namespace support;
using TWords = std::vector<std::string>;

// Files with more words than this are only probed, not listed whole.
constexpr std::uint64_t MaxListedWords = 20000;

// Stops the run with the reason, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "FuzzReader: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

// Thrown by a sink that has seen enough words; the queries must let it pass.
struct TEnough {};

// Sends at most limit words to words, then stops the query.
TWordSink Collector(TWords& words, std::size_t limit) {
    return [&words, limit](std::string_view word) {
        if (words.size() == limit) throw TEnough{};
        words.emplace_back(word);
    };
}

// The words of every path from the top-level list, by a plain walk of the
// records, or nothing past limit steps.
std::optional<TWords> PlainWords(std::span<const std::uint8_t> bytes, std::uint32_t top, std::size_t limit) {
    TWords words;
    struct TStep {
        std::uint32_t Record;
        std::size_t Depth;
    };
    std::vector<TStep> stack;
    if (top < bytes.size() / format::RecordSize) stack.push_back({top, 0});
    std::string word;
    for (std::size_t steps = 0; !stack.empty(); ++steps) {
        if (steps == limit) return std::nullopt;
        const TStep step = stack.back();
        stack.pop_back();
        const auto record = format::UnpackRecord(
            format::LoadRecord(bytes.data() + std::size_t{step.Record} * format::RecordSize));
        word.resize(step.Depth);
        word += static_cast<char>(record.Letter);
        if (record.EndOfWord) words.push_back(word);
        if (!record.Last) stack.push_back({step.Record + 1, step.Depth});
        if (record.ChildIndex != 0) stack.push_back({record.ChildIndex, step.Depth + 1});
    }
    return words;
}

// Asks the queries whose answers may be huge with a capped sink: each must
// end, either by itself or when the sink stops it.
void Probe(const TDictionary& dictionary) {
    for (const char* pattern : {"*q", "?*", "a*b", "*", "???"}) {
        TWords words;
        try {
            ForEachMatch(dictionary, pattern, Collector(words, 1000));
        } catch (const TEnough&) {
        }
    }
    for (const char* rack : {"abc?", "????", "etaoin"}) {
        TWords words;
        try {
            ForEachAnagram(dictionary, rack, 2, Collector(words, 1000));
        } catch (const TEnough&) {
        }
    }
    (void)Has(dictionary, "abcdeabcdeq");
    if (Has(dictionary, "")) Fail("the empty word is in the dictionary");
    try {
        ForEachAnagram(dictionary, std::string(MaxRackLength + 1, 'a'), 1, [](std::string_view) {});
        Fail("a rack longer than the limit was taken");
    } catch (const EQueryError&) {
    }
    // Racks of the limit: every byte value once, and a blank.
    for (int first : {0, 64, 128, 192}) {
        std::string rack;
        for (int c = first; c < first + 64; ++c) rack.push_back(static_cast<char>(c));
        TWords words;
        try {
            ForEachAnagram(dictionary, rack, 1, Collector(words, 1000));
        } catch (const TEnough&) {
        }
    }
}

// Asks every query of bytes checked in part: each ends, by itself, when the
// sink stops it, or with a format error, and sends no word whose letters
// below the list it starts from outnumber the records.
void ProbeUnchecked(const TDictionary& dictionary) {
    const auto records = static_cast<std::size_t>(dictionary.RecordCount());
    const auto ask = [&](const auto& query, std::size_t prefix = 0) {
        const std::size_t longest = records + prefix;
        TWords words;
        try {
            query(Collector(words, 1000));
        } catch (const TEnough&) {
        } catch (const EFormatError& error) {
            if (std::string_view(error.what()).rfind("fuzz.DAW is not a dictionary file: ", 0) != 0)
                Fail("a format error that does not name the file", error.what());
        }
        for (const std::string& word : words)
            if (word.size() > longest) Fail("a word longer than the records", word);
    };
    (void)Has(dictionary, "abcdeabcdeq");
    ask([&](const TWordSink& sink) { ForEachWord(dictionary, sink); });
    for (const std::string_view prefix : {"a", "b", "\x01"})
        ask([&](const TWordSink& sink) { ForEachWithPrefix(dictionary, prefix, sink); }, prefix.size());
    for (const char* pattern : {"*", "*q", "?*", "a*b*"})
        ask([&](const TWordSink& sink) { ForEachMatch(dictionary, pattern, sink); });
    for (const char* rack : {"abc?", "????", "etaoin"})
        ask([&](const TWordSink& sink) { ForEachAnagram(dictionary, rack, 2, sink); });
    ask([&](const TWordSink& sink) { ForEachAnagram(dictionary, std::string(MaxRackLength, '?'), 1, sink); });
}

// Checks every query against a scan of the listed words.
void CheckQueries(const TDictionary& dictionary, const TWords& all) {
    const auto stored = [&](const std::string& w) { return std::find(all.begin(), all.end(), Lowered(w)) != all.end(); };
    for (std::size_t i = 0; i < all.size() && i < 20; ++i) {
        const std::string& word = all[i];
        if (Has(dictionary, word) != stored(word)) Fail("Has disagrees with the listed words", word);
        const std::string prefix = word.substr(0, 2);
        if (Sorted(WithPrefix(dictionary, prefix)) !=
            Sorted(Pick(all, [&](const std::string& w) { return w.starts_with(Lowered(prefix)); })))
            Fail("WordsWithPrefix disagrees with the listed words", prefix);
        // A pattern made of the word: its middle letter any, a run after its first.
        std::string pattern = word;
        pattern[pattern.size() / 2] = '?';
        pattern.insert(1, "*");
        if (EndsInLoneBackslash(pattern)) {
            try {
                Matches(dictionary, pattern);
                Fail("a pattern that ends in a lone backslash was taken", pattern);
            } catch (const EQueryError&) {
            }
        } else if (Sorted(Matches(dictionary, pattern)) !=
                   Sorted(Pick(all, [&](const std::string& w) { return GlobMatches(pattern, w); }))) {
            Fail("Match disagrees with the listed words", pattern);
        }
        // The word with its wildcards and backslashes quoted matches it alone.
        if (Matches(dictionary, Escaped(word)) != TWords{word}) Fail("the quoted word matches other words", word);
        std::string rack = word.substr(0, MaxRackLength - 1) + "?";
        std::reverse(rack.begin(), rack.end());
        const std::size_t minLength = 1 + i % 3;
        if (Sorted(Anagrams(dictionary, rack, minLength)) != Sorted(Pick(all, [&](const std::string& w) {
                return w.size() >= minLength && SpellsFromRack(w, rack);
            })))
            Fail("Anagrams disagrees with the listed words", rack);
    }
}

// Walks the graph with the library's cursors, depth first, for at most
// limit nodes (an unchecked graph may hold a cycle): every node within the
// records, every list in a record's own list order.
void WalkCursors(const TDictionary& dictionary, std::size_t limit) {
    std::vector<dictconv::TCursor> lists;
    if (dictionary.Root()) lists.push_back(dictionary.Root());
    std::size_t steps = 0;
    while (!lists.empty() && steps < limit) {
        const dictconv::TCursor first = lists.back();
        lists.pop_back();
        std::uint32_t before = 0;
        for (const dictconv::TCursor node : first.List()) {
            if (++steps == limit) return;
            if (node.Index() == 0 || node.Index() > dictionary.RecordCount()) Fail("a cursor outside the records");
            if (before != 0 && node.Index() != before + 1) Fail("a list's nodes that are not one record after another");
            before = node.Index();
            if (node.Child()) lists.push_back(node.Child());
        }
    }
}

}  // namespace

int TestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::optional<TDictionary> checked;
    try {
        checked.emplace(TDictionary::View(bytes, TCheck::Checked, "fuzz.DAW"));
    } catch (const EFormatError& error) {
        if (std::string_view(error.what()).rfind("fuzz.DAW is not a dictionary file: ", 0) != 0)
            Fail("a format error that does not name the file", error.what());
        try {
            const TDictionary unchecked = TDictionary::View(bytes, TCheck::Unchecked, "fuzz.DAW");
            ProbeUnchecked(unchecked);
            WalkCursors(unchecked, 100000);
            (void)Statistics(unchecked);
            (void)unchecked.NumberOf("abcdeabcdeq");
            (void)unchecked.WordAt(unchecked.WordCount() / 2);
            // A walk from a word ends, or says that the bytes are no
            // dictionary, as every walk does.
            try {
                TWordWalker from = LowerBound(unchecked, "abcdeabcdeq");
                for (int i = 0; i < 100 && from.Next(); ++i) {
                }
            } catch (const EFormatError&) {
            }
            TWordWalker walker(unchecked.Root());
            try {
                for (int i = 0; i < 1000 && walker.Next(); ++i)
                    if (walker.Word().size() > unchecked.RecordCount()) Fail("a walked word longer than the records");
            } catch (const EFormatError&) {
            }
        } catch (const EFormatError&) {
        }
        return 0;
    }
    const TDictionary& dictionary = *checked;
    const TDictionaryStats stats = Statistics(dictionary);
    if (stats.Records != dictionary.RecordCount()) Fail("the statistics count other records");
    Probe(dictionary);
    if (stats.Words > MaxListedWords) return 0;

    const TWords all = Words(dictionary);
    if (all.size() != stats.Words) Fail("the statistics count other words than are listed");
    std::size_t longest = 0;
    for (const std::string& word : all) longest = std::max(longest, word.size());
    if (static_cast<std::size_t>(stats.LongestWord) != longest) Fail("the statistics give another longest word");
    // The top-level list's first record (one past the records for none).
    const std::uint32_t top = dictionary.Root() ? dictionary.Root().Index() : dictionary.RecordCount() + 1;
    const std::optional<TWords> plain = PlainWords(bytes, top, 1'000'000);
    if (plain && Sorted(*plain) != Sorted(all)) Fail("the listed words are not those of the file's paths");
    CheckQueries(dictionary, all);
    WalkCursors(dictionary, 1'000'000);
    for (std::size_t i = 0; i < all.size() && i < 20; ++i)
        if (!dictionary.Root().Follow(all[i]).EndsWord()) Fail("a listed word that the cursor cannot follow", all[i]);
    // Word numbers are places in the list, and a walk from a word starts
    // where the word would be in it.
    if (dictionary.WordCount() != all.size()) Fail("the word count is not the listed words'");
    for (std::size_t i = 0; i < all.size() && i < 50; ++i) {
        const std::size_t at = i * 7919 % all.size();
        if (dictionary.NumberOf(all[at]) != std::optional<std::uint64_t>(at)) Fail("a word's number is not its place", all[at]);
        if (dictionary.WordAt(at) != all[at]) Fail("the word at a place is another", all[at]);
        const std::string probe = all[at].substr(0, all[at].size() / 2) + (i % 2 == 0 ? "" : "\x7F");
        const auto lower = static_cast<std::size_t>(std::lower_bound(all.begin(), all.end(), probe) - all.begin());
        TWordWalker from = LowerBound(dictionary, probe);
        if (from.Next() ? all.at(lower) != from.Word() : lower != all.size()) Fail("a walk from a word starts elsewhere", probe);
    }
    return 0;
}

}  // namespace dictconv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return dictconv::fuzz::TestOneInput(data, size);
}
