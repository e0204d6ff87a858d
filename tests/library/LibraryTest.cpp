// The public library as its users see it: dictionaries opened from files
// and bytes, checked and unchecked; the cursor's walk against the word list;
// the queries against answers found by scanning the word list; the errors
// of bytes that are no dictionary.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "WordQueries.h"
#include "dictconv/DictConv.h"

namespace {

using TWords = std::vector<std::string>;
using dictconv::support::FileOf;
using dictconv::support::Node;

// cat, cats, dog, dogs as the builder writes them.
const std::vector<std::uint32_t> CatsAndDogs = {0xA61, 0xF74, 0x373, 0x166F, 0xF67, 0x463, 0x1264};

std::vector<std::uint8_t> DictionaryOf(const TWords& words) { return dictconv::support::ReferenceConvert(words).Bytes; }

// The words a dictionary of the list holds: folded by the tests' own table,
// without empty ones, unique, in byte order.
TWords Expected(const TWords& list) {
    std::set<std::string> unique;
    for (const std::string& word : list)
        if (!word.empty()) unique.insert(dictconv::support::Lowered(word));
    return TWords(unique.begin(), unique.end());
}

// Every word below the root, walked as a move generator walks: a stack of
// cursors, a node's list with range-for, its child list one level down.
TWords WalkedWithCursors(const dictconv::TDictionary& dictionary) {
    struct TLevel {
        dictconv::TNodeList::TIterator At, End;
    };
    TWords words;
    std::vector<TLevel> stack;
    std::string word;
    const dictconv::TNodeList top = dictionary.Root().List();
    if (dictionary.Root()) stack.push_back({top.begin(), top.end()});
    while (!stack.empty()) {
        TLevel& level = stack.back();
        if (level.At == level.End) {
            stack.pop_back();
            if (!word.empty()) word.pop_back();
            continue;
        }
        const dictconv::TCursor node = *level.At++;
        word.push_back(static_cast<char>(node.Letter()));
        if (node.EndsWord()) words.push_back(word);
        if (node.HasChildren()) {
            const dictconv::TNodeList below = node.Child().List();
            stack.push_back({below.begin(), below.end()});
        } else {
            word.pop_back();
        }
    }
    return words;
}

TEST(Cursor, WalksTheWorkedExample) {
    const auto bytes = FileOf(CatsAndDogs);
    const auto dictionary = dictconv::TDictionary::View(bytes);
    const dictconv::TCursor c = dictionary.Root();
    ASSERT_TRUE(c);
    EXPECT_EQ(c.Index(), 6u);
    EXPECT_EQ(c.Letter(), 'c');
    EXPECT_FALSE(c.IsLast());
    EXPECT_FALSE(c.EndsWord());
    const dictconv::TCursor d = c.Next();
    EXPECT_EQ(d.Letter(), 'd');
    EXPECT_TRUE(d.IsLast());
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(c.Find('d'), d);
    EXPECT_FALSE(c.Find('e'));
    EXPECT_FALSE(d.Find('c'));  // only this node and the ones after it
    // The lists below "cat" and "dog" are one stored list: the same node.
    EXPECT_EQ(c.Follow("cats"), c.Follow("dogs"));
    EXPECT_EQ(c.Follow("cats").Index(), 3u);
    EXPECT_EQ(d.Follow("dogs"), c.Follow("dogs"));
    EXPECT_FALSE(d.Follow("cats"));  // from d on: "c" comes before it
    EXPECT_TRUE(c.Follow("cat").EndsWord());
    EXPECT_FALSE(c.Follow("ca").EndsWord());
    EXPECT_FALSE(c.Follow("catz"));
    EXPECT_FALSE(c.Follow("ats"));
    EXPECT_EQ(c.Follow(""), c);
    EXPECT_FALSE(c.Follow("cats").HasChildren());
    EXPECT_FALSE(c.Follow("cats").Child());
    EXPECT_EQ(c.Follow("ca").Child(), c.Follow("cat"));
    const dictconv::TCursor none;
    EXPECT_FALSE(none.Child() || none.Next() || none.Find('a') || none.EndsWord() || none.IsLast());
    EXPECT_EQ(none.Letter(), 0);
    EXPECT_EQ(WalkedWithCursors(dictionary), (TWords{"cat", "cats", "dog", "dogs"}));
}

// Every node of a list, its letters ascending, and a Find for each of them.
TEST(Cursor, ListsAndFindAgreeOnEveryList) {
    // The list mixes a node that both ends a word and has a child ("b"), an apostrophe and a byte
    // above 0x7F, so that the order of letters is tested beyond plain a to z.
    const auto bytes = DictionaryOf({"ab", "ac", "b", "ba", "zz", "\xE9t\xE9", "a'b"});
    const auto dictionary = dictconv::TDictionary::View(bytes);
    std::vector<dictconv::TCursor> lists = {dictionary.Root()};
    std::size_t nodes = 0;
    while (!lists.empty()) {
        // This must be a copy: the pop below removes the element, and the pushes in the loop may
        // move the others.
        const dictconv::TCursor first = lists.back();
        lists.pop_back();
        // -1 lies below every byte value, so the first letter of each list passes. The comparison
        // also needs Letter to be unsigned: 0xE9 has to count as 233, above "z".
        int before = -1;
        for (const dictconv::TCursor node : first.List()) {
            ++nodes;
            EXPECT_GT(node.Letter(), before);
            before = node.Letter();
            EXPECT_EQ(first.Find(node.Letter()), node);
            if (node.HasChildren()) lists.push_back(node.Child());
        }
    }
    // Guards against a walk that visits nothing and so passes without a check. The seven words
    // have 12 different prefixes, themselves included, and each is one visit.
    EXPECT_GT(nodes, 8u);
}

// Find from any node of any list, for every letter byte, against a scan of
// one node at a time along Next: lists of every length from 1 to 40, which
// the file may hold before other lists (whose letters Find must not take)
// or as its last records.
TEST(Cursor, FindAgreesWithAScanOfTheListFromEveryNode) {
    std::mt19937 random(40);
    for (int round = 0; round < 40; ++round) {
        TWords list;
        const int letters = 1 + round;
        for (int w = 0; w < 60; ++w) {
            std::string word;
            for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n)
                word.push_back(static_cast<char>("abcdefghijklmnopqrstuvwxyz'-\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\xF5\xFA\xFE\xFF"
                                                     [std::uniform_int_distribution<int>(0, letters - 1)(random)]));
            list.push_back(word);
        }
        const auto bytes = DictionaryOf(list);
        const auto dictionary = dictconv::TDictionary::View(bytes);
        for (std::uint32_t record = 1; record <= dictionary.RecordCount(); ++record) {
            const dictconv::TCursor from = dictionary.CursorAt(record);
            for (int letter = 0; letter < 256; ++letter) {
                dictconv::TCursor expected;
                for (dictconv::TCursor node = from; node; node = node.Next())
                    if (node.Letter() == letter) expected = node;
                ASSERT_EQ(from.Find(static_cast<std::uint8_t>(letter)), expected)
                    << "round " << round << ", record " << record << ", letter " << letter;
            }
        }
    }
}

TEST(Cursor, WalksAndWalkerGiveEveryWordOfRandomLists) {
    std::mt19937 random(18);
    const std::string alphabets[] = {"ab", "abcAB", "aeiou", "abcdefghijklmnopqrstuvwxyz", "xy'-\x80\xFF"};
    for (int round = 0; round < 60; ++round) {
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        TWords list(std::uniform_int_distribution<int>(0, 80)(random));
        for (std::string& word : list) {
            word.resize(std::uniform_int_distribution<std::size_t>(0, 9)(random));
            for (char& ch : word) ch = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        }
        const auto bytes = DictionaryOf(list);
        const auto dictionary = dictconv::TDictionary::View(bytes);
        const TWords expected = Expected(list);
        EXPECT_EQ(WalkedWithCursors(dictionary), expected) << "round " << round;
        EXPECT_EQ(dictconv::Words(dictionary), expected) << "round " << round;
        dictconv::TWordWalker walker(dictionary.Root(), "pre-");
        for (const std::string& word : expected) {
            ASSERT_TRUE(walker.Next());
            EXPECT_EQ(walker.Word(), "pre-" + word);
            EXPECT_TRUE(walker.Node().EndsWord());
            EXPECT_EQ(walker.Node(), dictionary.Root().Follow(word));
        }
        EXPECT_FALSE(walker.Next());
        EXPECT_FALSE(walker.Next());
    }
}

// The queries against a scan of the list's words, checked and unchecked
// alike: what the dawg tool prints.
TEST(Queries, AnswerAsAScanOfTheWords) {
    using dictconv::support::GlobMatches;
    using dictconv::support::Lowered;
    using dictconv::support::Pick;
    using dictconv::support::SpellsFromRack;
    const std::vector<TWords> lists = {
        {"cat", "cats", "dog", "dogs", "act", "tac", "scat", "coats", "taco"},
        {"a", "ab", "abc", "abcd", "b", "ba", "bab", "Baba", "z*", "?q", "a\\b"},
        {"\xC3\xA9t\xC3\xA9", "ete", "et\xC3\xA9", "\xFF", "x y", "x-y"},
    };
    const TWords prefixes = {"", "a", "AB", "ca", "x", "zz", "\xC3", "abcde"};
    const std::vector<std::pair<std::string, std::size_t>> racks = {
        {"tac", 3}, {"stac?", 4}, {"??", 1}, {"abab", 2}, {"Z*", 1}, {"", 0}, {"a", 5}, {"et\xC3\xA9?", 3}};
    const TWords patterns = {"*", "?", "*s", "c*", "?a*", "z\\*", "\\?q", "a\\\\b", "*\xA9*", "b?b*", ""};
    for (const TWords& list : lists) {
        const auto bytes = DictionaryOf(list);
        const TWords all = Expected(list);
        const auto holds = [&all](const std::string& word) {
            return std::find(all.begin(), all.end(), Lowered(word)) != all.end();
        };
        for (const dictconv::TCheck check : {dictconv::TCheck::Checked, dictconv::TCheck::Unchecked}) {
            const auto dictionary = dictconv::TDictionary::View(bytes, check);
            EXPECT_EQ(dictconv::Words(dictionary), all);
            for (const std::string& word : list) {
                EXPECT_EQ(dictconv::Has(dictionary, word), holds(word)) << word;
                EXPECT_EQ(dictconv::Has(dictionary, word + "s"), holds(word + "s")) << word;
            }
            EXPECT_FALSE(dictconv::Has(dictionary, ""));
            for (const std::string& prefix : prefixes)
                EXPECT_EQ(dictconv::WithPrefix(dictionary, prefix),
                          Pick(all, [&](const std::string& w) { return w.rfind(Lowered(prefix), 0) == 0; }))
                    << prefix;
            for (const auto& [rack, minLength] : racks)
                EXPECT_EQ(dictconv::Anagrams(dictionary, rack, minLength), Pick(all, [&](const std::string& w) {
                              return w.size() >= std::max<std::size_t>(minLength, 1) && SpellsFromRack(w, rack);
                          }))
                    << rack;
            EXPECT_EQ(dictconv::Anagrams(dictionary, "tac"), dictconv::Anagrams(dictionary, "tac", 3));
            for (const std::string& pattern : patterns)
                EXPECT_EQ(dictconv::Matches(dictionary, pattern),
                          Pick(all, [&](const std::string& w) { return GlobMatches(pattern, w); }))
                    << pattern;
        }
    }
}

// No dictionary holds the empty word, not even one whose first top-level
// node ends a word (the root cursor's EndsWord is that node's).
TEST(Queries, TheEmptyWordIsNeverThere) {
    for (const TWords& list : std::vector<TWords>{{"a"}, {"a", "b", "ab"}, {"A", "zz"}, {"?", "a"}}) {
        const auto bytes = DictionaryOf(list);
        for (const dictconv::TCheck check : {dictconv::TCheck::Checked, dictconv::TCheck::Unchecked}) {
            const auto dictionary = dictconv::TDictionary::View(bytes, check);
            ASSERT_TRUE(dictionary.Root().EndsWord()) << list.front();
            EXPECT_TRUE(dictconv::Has(dictionary, list.front())) << list.front();
            EXPECT_FALSE(dictconv::Has(dictionary, "")) << list.front();
        }
    }
}

// Has against the words of random lists whose letters lie in every quarter
// of the byte values (the third letter of a word is looked up among the
// letters of its list, a set of 256 bits), for every word of up to three
// letters over the alphabet and every word of the list with a letter more.
TEST(Queries, HasFindsTheWordsOfListsOverEveryByteQuarter) {
    const std::string alphabet = "!0_amz\x80\xA5\xC3\xFF";
    std::mt19937 random(22);
    for (int round = 0; round < 30; ++round) {
        TWords list(std::uniform_int_distribution<int>(1, 300)(random));
        for (std::string& word : list) {
            word.resize(std::uniform_int_distribution<std::size_t>(1, 6)(random));
            for (char& ch : word) ch = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        }
        const auto bytes = DictionaryOf(list);
        const TWords all = Expected(list);
        const std::set<std::string> held(all.begin(), all.end());
        TWords probes;
        for (const char a : alphabet) {
            probes.push_back({a});
            for (const char b : alphabet) {
                probes.push_back({a, b});
                for (const char c : alphabet) probes.push_back({a, b, c});
            }
        }
        for (const std::string& word : all)
            for (const char more : alphabet) probes.push_back(word + more);
        for (const dictconv::TCheck check : {dictconv::TCheck::Checked, dictconv::TCheck::Unchecked}) {
            const auto dictionary = dictconv::TDictionary::View(bytes, check);
            for (const std::string& word : all) ASSERT_TRUE(dictconv::Has(dictionary, word)) << word;
            for (const std::string& probe : probes)
                ASSERT_EQ(dictconv::Has(dictionary, probe), held.count(probe) == 1) << "round " << round << ": " << probe;
        }
    }
}

// Bytes opened unchecked whose third-letter list is out of order: Has
// answers as the cursor's walk does, which stops at a larger letter and
// goes on past a smaller one.
TEST(Queries, HasOnAThirdListOutOfOrderAnswersAsTheWalk) {
    // a -> b -> [x, w, z]: "abx", "abw" and "abz" stored, w after x.
    const auto bytes = FileOf({Node('x', 0, false, true), Node('w', 0, false, true), Node('z', 0, true, true),
                               Node('b', 1, true, false), Node('a', 4, true, false)});
    EXPECT_THROW((void)dictconv::TDictionary::View(bytes), dictconv::EFormatError);
    const auto dictionary = dictconv::TDictionary::View(bytes, dictconv::TCheck::Unchecked);
    for (const char* word : {"abx", "abw", "abz", "ABZ", "aby", "ab", "abzz"})
        EXPECT_EQ(dictconv::Has(dictionary, word), dictionary.Root().Follow(dictconv::FoldWord(word)).EndsWord()) << word;
    EXPECT_TRUE(dictconv::Has(dictionary, "abz"));
    EXPECT_FALSE(dictconv::Has(dictionary, "abw"));
}

TEST(Queries, RefuseWhatCannotBeAskedWithThePublicError) {
    const auto bytes = FileOf(CatsAndDogs);
    const auto dictionary = dictconv::TDictionary::View(bytes);
    const dictconv::TDictionary empty;
    // The empty dictionary is asked too: a bad rack or pattern must be refused even when there is
    // nothing to search.
    for (const dictconv::TDictionary* d : {&dictionary, &empty}) {
        EXPECT_THROW(dictconv::Anagrams(*d, std::string(dictconv::MaxRackLength + 1, 'a'), 1), dictconv::EQueryError);
        EXPECT_NO_THROW(dictconv::Anagrams(*d, std::string(dictconv::MaxRackLength, 'a'), 1));
        EXPECT_THROW(dictconv::Matches(*d, "ca\\"), dictconv::EQueryError);
        // These are two backslashes after "ca", an escaped one, so the pattern is complete. The
        // one above ends in a single backslash with nothing to escape.
        EXPECT_NO_THROW(dictconv::Matches(*d, "ca\\\\"));
    }
    // A sink's own exception ends the query as it is.
    EXPECT_THROW(dictconv::ForEachMatch(dictionary, "*", [](std::string_view) { throw std::out_of_range("enough"); }),
                 std::out_of_range);
}

TEST(Dictionary, OpensAFileMappedAndNamesItInErrors) {
    dictconv::support::TScratchDir dir;
    const auto bytes = FileOf(CatsAndDogs);
    dictconv::support::WriteFile(dir / "words.DAW", std::string(bytes.begin(), bytes.end()));
    for (const dictconv::TCheck check : {dictconv::TCheck::Checked, dictconv::TCheck::Unchecked}) {
        const auto dictionary = dictconv::TDictionary::Open(dir / "words.DAW", check);
        EXPECT_TRUE(dictionary.IsMapped());
        EXPECT_EQ(dictionary.IsChecked(), check == dictconv::TCheck::Checked);
        EXPECT_EQ(dictionary.Name(), dir / "words.DAW");
        EXPECT_EQ(dictionary.RecordCount(), 7u);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dictionary.Bytes().begin(), dictionary.Bytes().end()));
        EXPECT_EQ(dictconv::Words(dictionary), (TWords{"cat", "cats", "dog", "dogs"}));
    }

    // An empty file cannot be mapped; it is read, and refused.
    dictconv::support::WriteFile(dir / "empty.DAW", "");
    try {
        dictconv::TDictionary::Open(dir / "empty.DAW", dictconv::TCheck::Unchecked);
        FAIL();
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(std::string(error.what()), dir / "empty.DAW" + " is not a dictionary file: it is empty");
        EXPECT_EQ(error.Reason(), "it is empty");
        EXPECT_EQ(error.FileName(), dir / "empty.DAW");
    }
    try {
        dictconv::TDictionary::Open(dir / "missing.DAW");
        FAIL();
    } catch (const dictconv::EIoError& error) {
        EXPECT_EQ(error.Code(), 2);
        EXPECT_STREQ(error.what(), "File not found");
        EXPECT_EQ(error.FileName(), dir / "missing.DAW");
    }
    try {
        dictconv::TDictionary::Open(dir.Path().string());
        FAIL();
    } catch (const dictconv::EIoError& error) {
        EXPECT_EQ(error.Code(), 5);
    }
    // Larger than any dictionary: refused before it is walked.
    dictconv::support::WriteFile(dir / "big.DAW",
                                 std::string(4 * (std::size_t{dictconv::TDictionary::MaxRecords} + 1) + 4, '\0'));
    try {
        dictconv::TDictionary::Open(dir / "big.DAW", dictconv::TCheck::Unchecked);
        FAIL();
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.Reason(), "it is larger than a dictionary file can be (4194303 records after the header)");
    }
}

#ifndef _WIN32
// A pipe cannot be mapped: it is read whole instead.
TEST(Dictionary, OpensAPipeByReadingIt) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const auto bytes = FileOf(CatsAndDogs);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    const auto dictionary = dictconv::TDictionary::Open("/dev/fd/" + std::to_string(ends[0]));
    close(ends[0]);
    EXPECT_FALSE(dictionary.IsMapped());
    EXPECT_EQ(dictconv::Words(dictionary), (TWords{"cat", "cats", "dog", "dogs"}));
}
#endif

TEST(Dictionary, AdoptedAndMovedDictionariesKeepTheirBytes) {
    auto bytes = FileOf(CatsAndDogs);
    auto adopted = dictconv::TDictionary::Adopt(bytes, dictconv::TCheck::Checked, "mine");
    EXPECT_FALSE(adopted.IsMapped());
    EXPECT_EQ(adopted.Name(), "mine");
    const dictconv::TCursor root = adopted.Root();
    dictconv::TDictionary moved = std::move(adopted);
    // Cursors stay valid as long as the bytes do, whoever holds them.
    EXPECT_EQ(moved.Root(), root);
    EXPECT_EQ(dictconv::Words(moved).size(), 4u);
    EXPECT_FALSE(adopted.Root());  // NOLINT(bugprone-use-after-move): a moved-from dictionary is empty
    EXPECT_EQ(adopted.RecordCount(), 0u);
    EXPECT_TRUE(dictconv::Words(adopted).empty());

    // A header without records is a valid file with no words, so View takes it and even "*" finds
    // nothing.
    const auto header = FileOf({});
    const auto empty = dictconv::TDictionary::View(header);
    EXPECT_FALSE(empty.Root());
    EXPECT_TRUE(dictconv::Matches(empty, "*").empty());
    EXPECT_FALSE(dictconv::Has(empty, "a"));
}

struct TBadBytes {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    bool RefusedUnchecked;  // a rule of the size, the header or the last record
};

void PrintTo(const TBadBytes& c, std::ostream* out) { *out << c.Name; }

class BadBytes : public testing::TestWithParam<TBadBytes> {};

// Checked, the bytes are refused with the checker's message (the rules'
// own wording is tested with the reader), named or not, viewed, adopted or
// opened alike; unchecked, only for the rules that take no walk, and the
// rest is walked without reading outside the bytes (which the sanitizers
// would catch).
TEST_P(BadBytes, AreRefusedWithTheCheckersMessage) {
    const TBadBytes& c = GetParam();
    std::string reason;
    try {
        dictconv::TDictionary::Adopt(c.Bytes, dictconv::TCheck::Checked, "adopted.DAW");
        FAIL() << "the library took it";
    } catch (const dictconv::EFormatError& error) {
        reason = error.Reason();
        EXPECT_FALSE(reason.empty());
    }
    try {
        dictconv::TDictionary::View(c.Bytes, dictconv::TCheck::Checked, "bad.DAW");
        FAIL() << "the library took it";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.Reason(), reason);
        EXPECT_EQ(std::string(error.what()), "bad.DAW is not a dictionary file: " + reason);
        EXPECT_EQ(error.FileName(), "bad.DAW");
    }
    try {
        dictconv::TDictionary::View(c.Bytes);
        FAIL() << "the library took it";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(std::string(error.what()), "Not a dictionary file: " + reason);
        EXPECT_EQ(error.FileName(), "");
    }
    const dictconv::support::TScratchDir dir;
    dictconv::support::WriteFile(dir / "bad.DAW", std::string(c.Bytes.begin(), c.Bytes.end()));
    try {
        dictconv::TDictionary::Open(dir / "bad.DAW");
        FAIL() << "the library took it";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.Reason(), reason);
        EXPECT_EQ(error.FileName(), dir / "bad.DAW");
    }
    if (c.RefusedUnchecked) {
        EXPECT_THROW(dictconv::TDictionary::View(c.Bytes, dictconv::TCheck::Unchecked), dictconv::EFormatError);
        return;
    }
    const auto dictionary = dictconv::TDictionary::View(c.Bytes, dictconv::TCheck::Unchecked);
    EXPECT_FALSE(dictionary.IsChecked());
    const dictconv::TCursor root = dictionary.Root();
    for (const dictconv::TCursor node : root.List()) {
        (void)node.Child().Letter();
        (void)node.Child().Next().EndsWord();
    }
    (void)dictconv::Has(dictionary, "ab");
    (void)dictconv::Anagrams(dictionary, "ab?", 1);
}

// Node takes the letter, the child index, whether it ends its list and whether it ends a word. The
// last field of a case must be true just for faults in the size, the header or the last record.
// Names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Validation, BadBytes,
    testing::Values(TBadBytes{"Empty", {}, true},
                    TBadBytes{"OddSize", {0, 0, 3, 0, 0, 0}, true},
                    TBadBytes{"TextFile", {'c', 'a', 't', '\n'}, true},
                    TBadBytes{"LastRecordOpen", FileOf({Node('a', 0, true, true), Node('b', 0, false, true)}), true},
                    TBadBytes{"ChildPastTheEnd", FileOf({Node('a', 0, true, true), Node('b', 3, true, false)}), false},
                    TBadBytes{"ChildFarPastTheEnd", FileOf({Node('a', 0x3FFFFF, true, false)}), false},
                    TBadBytes{"CapitalLetter", FileOf({Node('A', 0, true, true)}), false},
                    TBadBytes{"LettersOutOfOrder", FileOf({Node('b', 0, false, true), Node('a', 0, true, true)}), false},
                    TBadBytes{"NeitherChildNorWord", FileOf({Node('a', 0, true, false)}), false},
                    TBadBytes{"Unreachable", FileOf({Node('a', 0, true, true), Node('b', 0, true, true)}), false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Version, TheLibraryIsTheHeadersVersion) {
    // One string comes from the library and the other from the header, so a program built with the
    // header of one version and linked to another is noticed.
    EXPECT_STREQ(dictconv::LibraryVersion(), dictconv::HeaderVersion);
    EXPECT_EQ(std::string(DICTCONV_VERSION_STRING),
              std::to_string(DICTCONV_VERSION_MAJOR) + "." + std::to_string(DICTCONV_VERSION_MINOR) + "." +
                  std::to_string(DICTCONV_VERSION_PATCH));
}

}  // namespace
