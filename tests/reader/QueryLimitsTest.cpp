// The queries on inputs made to break them: racks of every size up to the
// limit and of any bytes, valid graphs whose anagram searches have more
// states than any memo holds, patterns whose searches pass the match
// bound, and bytes checked in part whose lists form cycles or lead nowhere.
// Each either gives its answer or fails with its own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "ReferenceDawg.h"
#include "WordQueries.h"
#include "dictconv/DictConv.h"

namespace dictconv::reader {

namespace {

using namespace support;
using TWords = std::vector<std::string>;

// Printable bytes from "!" on, without "?" and the capitals, which a rack
// would read as a blank or fold: 68 distinct letters.
std::string DistinctLetters(std::size_t count, std::string_view without = {}) {
    std::string letters;
    for (int c = '!'; c < 127 && letters.size() < count; ++c)
        if (c != '?' && (c < 'A' || c > 'Z') && without.find(static_cast<char>(c)) == std::string_view::npos)
            letters.push_back(static_cast<char>(c));
    return letters;
}

std::string Reversed(std::string text) {
    std::reverse(text.begin(), text.end());
    return text;
}

struct TRackCase {
    const char* Name;
    TWords List;
    std::string Rack;
    std::size_t MinLength;
};

void PrintTo(const TRackCase& c, std::ostream* out) { *out << c.Name; }

class Racks : public testing::TestWithParam<TRackCase> {};

// Every rack up to the limit, blanks or not, against a scan of the words.
TEST_P(Racks, UpToTheLimitAreAnsweredAsAScanAnswers) {
    const TRackCase& c = GetParam();
    const auto bytes = support::ReferenceConvert(c.List).Bytes;
    const TDictionary reader = DictionaryOf(bytes, "racks.DAW");
    const TWords all = Words(reader);
    const TWords expected =
        Pick(all, [&](const std::string& w) { return w.size() >= c.MinLength && SpellsFromRack(w, c.Rack); });
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Anagrams(reader, c.Rack, c.MinLength), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Anagram, Racks,
    testing::Values(
        TRackCase{"SixtyFourDistinctLetters", {"ab", "zz", "hello"}, DistinctLetters(64), 1},
        TRackCase{"SixtyThreeDistinctLettersAndABlank", {"abxx", "bac"}, DistinctLetters(63, "x") + "?", 1},
        TRackCase{"SixtyFourDistinctLettersUsedWhole",
                  {"ab", DistinctLetters(64), Reversed(DistinctLetters(64)), DistinctLetters(63) + "!"},
                  Reversed(DistinctLetters(64)), 64},
        TRackCase{"SixtyThreeDistinctLettersAndABlankUsedWhole",
                  {DistinctLetters(63) + "~", DistinctLetters(64), "ab"}, "?" + DistinctLetters(63), 64},
        TRackCase{"SixtyFourBlanks", {"ab", "hello", std::string(64, 'q'), std::string(65, 'q')}, std::string(64, '?'), 1},
        TRackCase{"ThirtyTwoPairs", {"aabb", "ab", std::string(32, 'a') + std::string(32, 'b')},
                  std::string(32, 'b') + std::string(32, 'a'), 2},
        TRackCase{"HighBytes", {"\xE9t\xE9", "\xFF"}, "\xFF\xE9\xE9t" + DistinctLetters(60), 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RackBytes, AnyBytesUpToTheLimitAndNoMore) {
    const auto bytes = support::ReferenceConvert({"ab", " !", "\x7E\x80"}).Bytes;
    const TDictionary reader = DictionaryOf(bytes, "bytes.DAW");
    // The 64 bytes from 0: control characters no word holds, one "?", a blank.
    std::string low;
    for (int c = 0; c < 64; ++c) low.push_back(static_cast<char>(c));
    EXPECT_EQ(Anagrams(reader, low, 1), (TWords{" !"}));
    EXPECT_EQ(Anagrams(reader, std::string(64, '\0'), 1), TWords{});
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    try {
        Anagrams(reader, all, 1);
        FAIL() << "a rack of 256 bytes was taken";
    } catch (const EQueryError& error) {
        EXPECT_STREQ(error.what(), "a rack holds at most 64 letters");
    }
    EXPECT_THROW(Anagrams(reader, std::string(65, '?'), 1), EQueryError);
}

// n lists of count letters from a, each leading to the next, the deepest
// (level n) holding the letters last instead when given; words end on the
// deepest level, or with wordsOnEveryLevel on every node. The top-level list
// is level 1.
std::vector<std::uint8_t> Levels(int n, int count, std::string_view last, bool wordsOnEveryLevel) {
    std::string letters;
    for (int i = 0; i < count; ++i) letters.push_back(static_cast<char>('a' + i));
    std::vector<std::uint32_t> records;
    std::uint32_t child = 0;
    for (int level = n; level >= 1; --level) {
        const std::string own = level == n && !last.empty() ? std::string(last) : letters;
        const auto first = static_cast<std::uint32_t>(records.size() + 1);
        for (std::size_t i = 0; i < own.size(); ++i)
            records.push_back(Node(own[i], child, i + 1 == own.size(), wordsOnEveryLevel || level == n));
        child = first;
    }
    return FileOf(records);
}

const std::string AToY = "abcdefghijklmnopqrstuvwxy";

// Thrown by a sink that has seen enough words.
struct TEnough {};

TEST(AnagramSearch, ManyWordsStreamFromTheFirst) {
    // Every string of up to 26 letters a..z: 25! words use the whole rack.
    const auto bytes = Levels(26, 26, {}, true);
    const TDictionary reader = DictionaryOf(bytes, "all.DAW");
    TWords words;
    try {
        ForEachAnagram(reader, AToY, AToY.size(), [&](std::string_view word) {
            words.emplace_back(word);
            if (words.size() == 1000) throw TEnough{};
        });
        FAIL() << "the search ended";
    } catch (const TEnough&) {
    }
    TWords expected;
    for (std::string order = AToY; expected.size() < 1000; std::next_permutation(order.begin(), order.end()))
        expected.push_back(order);
    EXPECT_EQ(words, expected);
}

struct TDeadRack {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    std::string Rack;
    std::size_t MinLength;
};

void PrintTo(const TDeadRack& c, std::ostream* out) { *out << c.Name; }

class DeadRacks : public testing::TestWithParam<TDeadRack> {};

// Valid graphs of a few hundred records where the rack spells no word,
// though the search could try every order of its letters: more pairs of
// a record and the letters left than any memo holds.
TEST_P(DeadRacks, FindNoWord) {
    const TDictionary reader = DictionaryOf(GetParam().Bytes, "dead.DAW");
    EXPECT_EQ(Anagrams(reader, GetParam().Rack, GetParam().MinLength), TWords{});
}

INSTANTIATE_TEST_SUITE_P(
    Anagram, DeadRacks,
    testing::Values(
        // TWords of 26 letters only, 25 on the rack.
        TDeadRack{"TooFewLetters", Levels(26, 26, {}, false), AToY, 1},
        TDeadRack{"TooFewLettersForTheWholeRack", Levels(26, 26, {}, false), AToY, AToY.size()},
        // Every word ends in z, which the rack lacks.
        TDeadRack{"EveryWordHoldsALetterTheRackLacks", Levels(26, 26, "z", false), AToY + "a", 1},
        // TWords of 25 letters a..y and an a, and a z on the rack that no word holds.
        TDeadRack{"ALetterNoWordHolds", Levels(26, 25, "a", false), AToY + "z", 1},
        TDeadRack{"ALetterNoWordHoldsForTheWholeRack", Levels(26, 25, "a", false), AToY + "z", AToY.size() + 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AnagramSearch, AHopelessSearchIsGivenUp) {
    // Every word ends in "aa"; the rack holds one a, and each of the 24! orders
    // of the other letters fails only at the last letter.
    std::vector<std::uint32_t> records = {Node('a', 0, true, true), Node('a', 1, true, false)};
    std::uint32_t child = 2;
    for (int level = 24; level >= 1; --level) {
        const auto first = static_cast<std::uint32_t>(records.size() + 1);
        for (int i = 0; i < 25; ++i) records.push_back(Node(static_cast<char>('a' + i), child, i == 24, false));
        child = first;
    }
    const auto bytes = FileOf(records);
    const TDictionary reader = DictionaryOf(bytes, "hard.DAW");
    try {
        Anagrams(reader, AToY + "b", 1);
        FAIL() << "the search ended";
    } catch (const EQueryError& error) {
        EXPECT_STREQ(error.what(),
                     "the search for the rack's words takes too long in this dictionary: 67108864 steps without a word");
    }
}

// A dictionary of words with a region before them that a rack fills the
// memo in: "!" and then 26 more letters a..y, 24 of them on the rack. The
// region comes first in the top-level list, so the rest of the words are
// searched with the memo full. Records are moved to make room, so the copies
// of the top-level list that the builder may write no longer match it: the
// reader checks the layout only.
std::vector<std::uint8_t> WithDeadRegion(const TWords& list) {
    const auto base = support::ReferenceConvert(list).Bytes;
    const TDictionary plain = DictionaryOf(base, "base.DAW");
    const std::uint32_t top = plain.Root().Index();
    const auto count = static_cast<std::uint32_t>(plain.RecordCount());
    std::vector<std::uint32_t> region;
    std::uint32_t child = 0;
    for (int level = 26; level >= 1; --level) {
        const auto first = static_cast<std::uint32_t>(top + region.size());
        for (int i = 0; i < 25; ++i)
            region.push_back(Node(static_cast<char>('a' + i), child, i == 24, level == 26));
        child = first;
    }
    const auto moved = static_cast<std::uint32_t>(region.size() + 1);
    std::vector<std::uint32_t> records;
    for (std::uint32_t r = 1; r <= count; ++r) {
        if (r == top) {
            records.insert(records.end(), region.begin(), region.end());
            records.push_back(Node('!', child, false, false));
        }
        auto record = format::UnpackRecord(format::LoadRecord(base.data() + 4 * std::size_t{r}));
        if (record.ChildIndex >= top) record.ChildIndex += moved;
        records.push_back(format::PackRecord(record.ChildIndex, record.Last, record.EndOfWord, record.Letter));
    }
    return FileOf(records);
}

// TWords of 2..10 letters a..l, from a fixed sequence.
TWords SomeWords(std::size_t count) {
    TWords words;
    std::uint32_t x = 12345;
    const auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
    for (std::size_t i = 0; i < count; ++i) {
        std::string word(2 + next() % 9, ' ');
        for (char& ch : word) ch = static_cast<char>('a' + next() % 12);
        words.push_back(word);
    }
    return words;
}

TEST(AnagramSearch, AnswersStayRightOnceTheMemoIsFull) {
    const TWords list = SomeWords(6000);
    const auto bytes = WithDeadRegion(list);
    const TDictionary reader = DictionaryOf(bytes, "region.DAW", TCheck::Unchecked);
    const TWords unique = Words(DictionaryOf(support::ReferenceConvert(list).Bytes, "words.DAW"));
    for (const auto& [rack, minLength] : {std::pair<std::string, std::size_t>{"!abcdefghijklmnopqrstuvwx", 2},
                                          {"!aabbccddeeffgghhiijjkkll", 5},
                                          {"!abcdefghijkl???????????x", 4},
                                          {"!abcdefghijk?mnopqrstuvwx", 3},
                                          {"!abcdefghijklmnopqrstuvwx", 25}}) {
        const TWords expected = Pick(unique, [&](const std::string& w) {
            return w.size() >= minLength && SpellsFromRack(w, rack);
        });
        EXPECT_EQ(Anagrams(reader, rack, minLength), expected) << rack;
    }
}

// One word of count letters q: a chain of one-record lists.
std::vector<std::uint8_t> Chain(std::uint32_t count) {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < count; ++k) records.push_back(Node('q', k, true, k == 0));
    return FileOf(records);
}

TEST(MatchSearch, PatternsUpToTheBoundAreAnsweredAndLongerOnesRefused) {
    // 2^20 records: patterns of up to 63 items (64 positions) are searched.
    const auto bytes = Chain(1u << 20);
    const TDictionary reader = DictionaryOf(bytes, "long.DAW");
    const std::string word(1u << 20, 'q');
    EXPECT_EQ(Matches(reader, std::string(63, '?')), TWords{});
    EXPECT_EQ(Matches(reader, "*q*q*q*"), TWords{word});
    EXPECT_EQ(Matches(reader, "q" + std::string(61, '*') + "?*q"), TWords{word});
    EXPECT_EQ(Matches(reader, "*x*"), TWords{});
    std::string alternating;
    for (int i = 0; i < 32; ++i) alternating += "*?";
    for (const std::string& pattern : {std::string(64, '?'), alternating}) {
        try {
            Matches(reader, pattern);
            FAIL() << pattern;
        } catch (const EQueryError& error) {
            EXPECT_EQ(std::string(error.what()), "the pattern is too long for this dictionary: its " +
                                                     std::to_string(pattern.size() + 1) +
                                                     " positions times 1048576 records pass 67108864");
        }
    }
    EXPECT_EQ(Words(reader), TWords{word});
    EXPECT_EQ(WithPrefix(reader, "qqq"), TWords{word});
    EXPECT_FALSE(Has(reader, std::string(1000, 'q')));
}

struct TBrokenCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    std::function<void(const TDictionary&, const TWordSink&)> Query;
    TWords Sent;          // the words sent before the query ends
    const char* Reason;  // the format error it ends with; none when it ends by itself
};

void PrintTo(const TBrokenCase& c, std::ostream* out) { *out << c.Name; }

class BrokenFiles : public testing::TestWithParam<TBrokenCase> {};

// Bytes checked in part whose lists form a cycle or hold no word: each walk
// ends, after the words a valid file of as many records could hold.
TEST_P(BrokenFiles, EveryWalkEnds) {
    const TBrokenCase& c = GetParam();
    const TDictionary reader = DictionaryOf(c.Bytes, "broken.DAW", TCheck::Unchecked);
    TWords sent;
    try {
        c.Query(reader, [&](std::string_view word) { sent.emplace_back(word); });
        EXPECT_EQ(c.Reason, nullptr) << "the walk ended without an error";
    } catch (const EFormatError& error) {
        ASSERT_NE(c.Reason, nullptr) << error.what();
        EXPECT_EQ(error.Reason(), c.Reason);
        EXPECT_EQ(error.FileName(), "broken.DAW");
    }
    EXPECT_EQ(sent, c.Sent);
}

// b <-> a, the top-level list b: with words at both, b, ba, bab, ...
const auto TwoCycle = FileOf({Node('a', 2, true, true), Node('b', 1, true, true)});
// The list a, b under b, both leading back to it; b ends a word.
const auto ListCycle = FileOf({Node('a', 1, false, false), Node('b', 1, true, true), Node('b', 1, true, false)});
// b <-> a with no word.
const auto WordlessCycle = FileOf({Node('a', 2, true, false), Node('b', 1, true, false)});

// 2^40 paths of 40 letters a or b and no word.
std::vector<std::uint8_t> WordlessPaths() {
    std::vector<std::uint32_t> records;
    for (int k = 40; k >= 1; --k) {
        const std::uint32_t child = k == 40 ? 0 : static_cast<std::uint32_t>(records.size() - 1);
        records.push_back(Node('a', child, false, false));
        records.push_back(Node('b', child, true, false));
    }
    return FileOf(records);
}

const char* const Cycle2 = "its lists form a cycle: a path through them is longer than its 2 records";
const char* const Cycle3 = "its lists form a cycle: a path through them is longer than its 3 records";

void List(const TDictionary& r, const TWordSink& s) { ForEachWord(r, s); }
void PrefixB(const TDictionary& r, const TWordSink& s) { ForEachWithPrefix(r, "b", s); }
void AnyRun(const TDictionary& r, const TWordSink& s) { ForEachMatch(r, "*", s); }
void BThenAnyRun(const TDictionary& r, const TWordSink& s) { ForEachMatch(r, "b*", s); }
void Blanks(const TDictionary& r, const TWordSink& s) { ForEachAnagram(r, std::string(64, '?'), 1, s); }

INSTANTIATE_TEST_SUITE_P(
    Unchecked, BrokenFiles,
    testing::Values(
        TBrokenCase{"TwoCycleList", TwoCycle, List, {"b", "ba"}, Cycle2},
        TBrokenCase{"TwoCyclePrefix", TwoCycle, PrefixB, {"b", "ba", "bab"}, Cycle2},
        TBrokenCase{"TwoCycleMatch", TwoCycle, AnyRun, {"b", "ba"}, Cycle2},
        TBrokenCase{"TwoCycleMatchAfterALetter", TwoCycle, BThenAnyRun, {"b", "ba"}, Cycle2},
        TBrokenCase{"TwoCycleAnagram", TwoCycle, Blanks, {"b", "ba"}, Cycle2},
        TBrokenCase{"ListCycleList", ListCycle, List, {}, Cycle3},
        TBrokenCase{"ListCycleMatch", ListCycle, AnyRun, {}, Cycle3},
        TBrokenCase{"ListCycleAnagram", ListCycle, Blanks, {}, Cycle3},
        TBrokenCase{"WordlessCycleList", WordlessCycle, List, {}, Cycle2},
        TBrokenCase{"WordlessCyclePrefix", WordlessCycle, PrefixB, {}, Cycle2},
        TBrokenCase{"WordlessCycleMatch", WordlessCycle, AnyRun, {}, nullptr},
        TBrokenCase{"WordlessCycleAnagram", WordlessCycle, Blanks, {}, Cycle2},
        TBrokenCase{"WordlessPathsList", WordlessPaths(), List, {},
                    "its lists lead to no word: a walk through them takes more than 81 steps without one"},
        TBrokenCase{"WordlessPathsMatch", WordlessPaths(), AnyRun, {}, nullptr},
        TBrokenCase{"WordlessPathsAnagram", WordlessPaths(), Blanks, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace dictconv::reader
