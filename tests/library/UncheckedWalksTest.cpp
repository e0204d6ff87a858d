// The library's walks and queries on bytes opened unchecked that break the
// rules: each ends, after the words a valid dictionary of as many records
// could hold, with a format error that names the dictionary; and the
// limits of the queries as the public API states them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WordQueries.h"
#include "dictconv/DictConv.h"

namespace {

using TWords = std::vector<std::string>;
using dictconv::support::FileOf;
using dictconv::support::Node;

// b <-> a, the top-level list b, a word at each: b, ba, bab, ...
const std::vector<std::uint8_t> TwoCycle = FileOf({Node('a', 2, true, true), Node('b', 1, true, true)});
const char* const Cycle = "its lists form a cycle: a path through them is longer than its 2 records";

// 2^30 paths of 30 letters a or b, and no word.
std::vector<std::uint8_t> WordlessPaths() {
    std::vector<std::uint32_t> records;
    for (int k = 30; k >= 1; --k) {
        const std::uint32_t child = k == 30 ? 0 : static_cast<std::uint32_t>(records.size() - 1);
        records.push_back(Node('a', child, false, false));
        records.push_back(Node('b', child, true, false));
    }
    return FileOf(records);
}

using TQuery = std::function<void(const dictconv::TDictionary&, const dictconv::TWordSink&)>;

TEST(UncheckedWalks, EndWithAFormatErrorNamingTheDictionary) {
    const auto dictionary = dictconv::TDictionary::View(TwoCycle, dictconv::TCheck::Unchecked, "cycle.DAW");
    struct TCase {
        const char* Name;
        TQuery Query;
        TWords Sent;
    };
    const TCase cases[] = {
        {"ForEachWord", [](const auto& d, const auto& s) { dictconv::ForEachWord(d, s); }, {"b", "ba"}},
        {"ForEachWithPrefix", [](const auto& d, const auto& s) { dictconv::ForEachWithPrefix(d, "b", s); },
         {"b", "ba", "bab"}},
        {"ForEachMatch", [](const auto& d, const auto& s) { dictconv::ForEachMatch(d, "*", s); }, {"b", "ba"}},
        {"ForEachAnagram", [](const auto& d, const auto& s) { dictconv::ForEachAnagram(d, "????", 1, s); },
         {"b", "ba"}},
    };
    for (const TCase& c : cases) {
        TWords sent;
        try {
            c.Query(dictionary, [&](std::string_view word) { sent.emplace_back(word); });
            ADD_FAILURE() << c.Name << " ended without an error";
        } catch (const dictconv::EFormatError& error) {
            EXPECT_EQ(error.FileName(), "cycle.DAW") << c.Name;
            EXPECT_EQ(error.Reason(), Cycle) << c.Name;
            EXPECT_EQ(std::string(error.what()), std::string("cycle.DAW is not a dictionary file: ") + Cycle);
        }
        EXPECT_EQ(sent, c.Sent) << c.Name;
    }
    EXPECT_THROW(dictconv::Words(dictionary), dictconv::EFormatError);
    EXPECT_FALSE(dictconv::Has(dictionary, std::string(100, 'b')));
}

TEST(UncheckedWalks, TheWordWalkerEndsWhereAValidDictionaryCouldNotGoOn) {
    const auto cycle = dictconv::TDictionary::View(TwoCycle, dictconv::TCheck::Unchecked);
    dictconv::TWordWalker walker(cycle.Root(), "pre-");
    TWords sent;
    try {
        while (walker.Next()) sent.emplace_back(walker.Word());
        FAIL() << "the walk ended";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.FileName(), "");
        EXPECT_EQ(std::string(error.what()), std::string("Not a dictionary file: ") + Cycle);
    }
    EXPECT_EQ(sent, (TWords{"pre-b", "pre-ba"}));

    const auto paths = WordlessPaths();
    const auto wordless = dictconv::TDictionary::View(paths, dictconv::TCheck::Unchecked, "paths.DAW");
    walker.Start(wordless.Root());
    try {
        walker.Next();
        FAIL() << "a word was found";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.Reason(), "its lists lead to no word: a walk through them takes more than 61 steps without one");
    }
    try {
        dictconv::ForEachWord(wordless, [](std::string_view) {});
        FAIL() << "the walk ended";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.FileName(), "paths.DAW");
    }
    // The searches that remember dead ends find that there is no word.
    EXPECT_EQ(dictconv::Matches(wordless, "*"), TWords{});
    EXPECT_EQ(dictconv::Anagrams(wordless, std::string(64, '?'), 1), TWords{});
}

TEST(UncheckedWalks, AWordAsLongAsTheRecordsIsWalked) {
    // One word of 100,000 letters, each record a list of its own: the walk
    // goes as deep as a valid dictionary can, and the first word is found
    // in as many steps as there are records.
    constexpr std::uint32_t Length = 100000;
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < Length; ++k) records.push_back(Node('q', k, true, k == 0));
    const auto bytes = FileOf(records);
    for (const auto check : {dictconv::TCheck::Checked, dictconv::TCheck::Unchecked}) {
        const auto dictionary = dictconv::TDictionary::View(bytes, check);
        EXPECT_EQ(dictconv::Words(dictionary), TWords{std::string(Length, 'q')});
        EXPECT_EQ(dictconv::WithPrefix(dictionary, "qq"), TWords{std::string(Length, 'q')});
        dictconv::TWordWalker walker(dictionary.Root());
        ASSERT_TRUE(walker.Next());
        EXPECT_EQ(walker.Word().size(), Length);
        EXPECT_EQ(walker.Node().Index(), 1u);
        EXPECT_FALSE(walker.Next());
    }
}

TEST(QueryLimits, AsThePublicApiStatesThem) {
    std::string rack;  // 64 distinct bytes
    for (int c = '!'; rack.size() < dictconv::MaxRackLength; ++c)
        if (c != '?' && (c < 'A' || c > 'Z')) rack.push_back(static_cast<char>(c));
    const std::string_view words[] = {"ab", "zz", "hello"};
    const auto dictionary = dictconv::TDictionary::Adopt(dictconv::BuildBytes(words).Bytes);
    EXPECT_EQ(dictconv::Anagrams(dictionary, rack, 1), TWords{"ab"});
    EXPECT_THROW(dictconv::Anagrams(dictionary, rack + "a", 1), dictconv::EQueryError);
    // A pattern of up to MaxMatchStates / records positions is searched.
    const std::size_t positions = dictconv::MaxMatchStates / dictionary.RecordCount();
    EXPECT_EQ(dictconv::Matches(dictionary, std::string(positions - 1, '?')), TWords{});
    try {
        dictconv::Matches(dictionary, std::string(positions, '?'));
        FAIL() << "the pattern was taken";
    } catch (const dictconv::EQueryError& error) {
        EXPECT_EQ(std::string(error.what()), "the pattern is too long for this dictionary: its " +
                                                 std::to_string(positions + 1) + " positions times " +
                                                 std::to_string(dictionary.RecordCount()) + " records pass 67108864");
    }
}

}  // namespace
