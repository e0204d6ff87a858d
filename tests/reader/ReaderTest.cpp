// The reader on small files made record by record: what validation refuses
// and says, the queries on odd but valid graphs, the statistics, and graphs
// whose paths outnumber any walk that does not remember dead ends.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "WordQueries.h"
#include "dictconv/Build.h"
#include "dictconv/DictConv.h"

namespace dictconv::reader {

namespace {

using namespace support;
using TWords = std::vector<std::string>;

struct TBadFile {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    const char* Reason;
};

// Shows a case in test listings by its name and reason, not its bytes.
void PrintTo(const TBadFile& c, std::ostream* out) { *out << c.Name << ": " << c.Reason; }

class BadFiles : public testing::TestWithParam<TBadFile> {};

TEST_P(BadFiles, AreRefusedWithTheReason) {
    try {
        const TDictionary reader = DictionaryOf(GetParam().Bytes, "words.DAW");
        FAIL() << "the file was taken";
    } catch (const EFormatError& error) {
        EXPECT_EQ(error.Reason(), GetParam().Reason);
        EXPECT_EQ(error.FileName(), "words.DAW");
        EXPECT_EQ(std::string(error.what()), std::string("words.DAW is not a dictionary file: ") + GetParam().Reason);
    }
}

std::vector<std::uint8_t> WithTail(std::vector<std::uint8_t> bytes, std::size_t extra) {
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Validation, BadFiles,
    testing::Values(
        TBadFile{"Empty", {}, "it is empty"},
        TBadFile{"OneByte", {0}, "its size, 1 byte, is not a multiple of 4"},
        TBadFile{"ShortHeader", {0, 0, 3}, "its size, 3 bytes, is not a multiple of 4"},
        TBadFile{"TrailingBytes", WithTail(FileOf({Node('a', 0, true, true)}), 2),
                 "its size, 10 bytes, is not a multiple of 4"},
        TBadFile{"WrongHeader", {0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03, 0x61},
                 "its header is 00 00 03 01, not 00 00 03 00"},
        TBadFile{"TextFile", {'c', 'a', 't', '\n'}, "its header is 63 61 74 0A, not 00 00 03 00"},
        TBadFile{"LastRecordOpen", FileOf({Node('a', 0, true, true), Node('b', 0, false, true)}),
                 "its last record, 2, does not end a list"},
        TBadFile{"ChildPastTheEnd", FileOf({Node('a', 0, true, true), Node('b', 3, true, false)}),
                 "record 2 points past the end"},
        // Every child index counts, also in records that no walk reaches.
        TBadFile{"UnreachableChildPastTheEnd", FileOf({Node('a', 9, true, true), Node('b', 0, true, true)}),
                 "record 1 points past the end"},
        TBadFile{"SelfLoop", FileOf({Node('a', 1, true, false)}), "record 1 is part of a cycle"},
        TBadFile{"TwoListCycle", FileOf({Node('b', 2, true, true), Node('a', 1, true, false)}),
                 "record 2 is part of a cycle"},
        // The cycle runs through the next record of a list, then back up.
        TBadFile{"CycleThroughAListsNextRecord",
                 FileOf({Node('x', 0, true, true), Node('a', 3, false, true), Node('b', 2, true, false)}),
                 "record 2 is part of a cycle"},
        // The cycle lies in a list that the top-level list does not reach.
        TBadFile{"CycleOutsideTheReachableGraph", FileOf({Node('a', 1, true, true), Node('b', 0, true, true)}),
                 "record 1 is part of a cycle"},
        // 00 00 03 00 | 00 00 01 62 | 00 00 03 61: "b" before "a" in one list.
        TBadFile{"LettersOutOfOrder", {0, 0, 3, 0, 0, 0, 1, 0x62, 0, 0, 3, 0x61}, "record 2 is out of letter order"},
        TBadFile{"LetterTwiceInAList", {0, 0, 3, 0, 0, 0, 1, 0x61, 0, 0, 3, 0x61}, "record 2 is out of letter order"},
        // Letters are compared as unsigned bytes: 0xE9 comes after "z".
        TBadFile{"HighByteBeforeALetter", FileOf({Node('\xE9', 0, false, true), Node('z', 0, true, true)}),
                 "record 2 is out of letter order"},
        TBadFile{"DeadEnd", FileOf({Node('a', 0, false, true), Node('b', 0, true, false)}),
                 "record 2 has neither a child nor the end of a word"},
        TBadFile{"CapitalLetter", FileOf({Node('a', 0, false, true), Node('Z', 0, true, true)}),
                 "record 2 holds the capital letter 'Z'"},
        TBadFile{"CapitalInAnUnreachableList", FileOf({Node('A', 0, true, true), Node('a', 0, true, true)}),
                 "record 1 holds the capital letter 'A'"},
        TBadFile{"ControlCharacter", FileOf({Node('\t', 0, true, true)}), "record 1 holds the control character 0x09"},
        TBadFile{"Delete", FileOf({Node('a', 0, false, true), Node('\x7F', 0, true, true)}),
                 "record 2 holds the control character 0x7F"},
        // The lowest record that breaks a rule of its own is named, whatever
        // the rule: record 2 points past the end, record 1 holds a capital.
        TBadFile{"FirstFaultyRecordIsNamed", FileOf({Node('B', 0, false, true), Node('c', 9, true, true)}),
                 "record 1 holds the capital letter 'B'"},
        TBadFile{"UnreachableList", FileOf({Node('q', 0, true, true), Node('b', 0, true, true)}),
                 "record 1 is not reachable from the top-level list"},
        // x leads into the middle of the list a, b: record 1 is left over.
        TBadFile{"UnreachableHeadOfAList",
                 FileOf({Node('a', 0, false, true), Node('b', 0, true, true), Node('x', 2, true, false)}),
                 "record 1 is not reachable from the top-level list"},
        // Like the copy of the top-level list that the builder writes, but
        // for one letter.
        TBadFile{"AlmostACopyOfTheTopLevelList", FileOf({0x1061, 0x363, 0x1061, 0x362}),
                 "record 1 is not reachable from the top-level list"},
        TBadFile{"TooManyRecords",
                 WithTail(FileOf({}), 4 * static_cast<std::size_t>(TDictionary::MaxRecords + 1)),
                 "it holds 4194304 records after the header, more than 4194303"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Validation, HeaderAloneIsAnEmptyDictionary) {
    const auto bytes = FileOf({});
    const TDictionary reader = DictionaryOf(bytes, "empty.DAW");
    EXPECT_EQ(reader.RecordCount(), 0);
    EXPECT_TRUE(Words(reader).empty());
    EXPECT_FALSE(Has(reader, "a"));
    EXPECT_TRUE(Matches(reader, "*").empty());
    EXPECT_TRUE(Anagrams(reader, "a?", 1).empty());
    const TDictionaryStats stats = Statistics(reader);
    EXPECT_EQ(stats.Records, 0);
    EXPECT_EQ(stats.StoredLists, 0);
    EXPECT_EQ(stats.Words, 0u);
    EXPECT_EQ(stats.LongestWord, 0);
    EXPECT_EQ(stats.LettersUsed, "");
}

TEST(Open, ReadsAFileWholeAndNamesItInErrors) {
    support::TScratchDir dir;
    const auto bytes = FileOf({Node('a', 0, true, true)});
    support::WriteFile(dir / "a.DAW", std::string(bytes.begin(), bytes.end()));
    const TDictionary reader = TDictionary::Open(dir / "a.DAW");
    EXPECT_EQ(Words(reader), TWords{"a"});
    EXPECT_EQ(reader.Name(), dir / "a.DAW");

    support::WriteFile(dir / "short.DAW", "abcde");
    try {
        TDictionary::Open(dir / "short.DAW");
        FAIL();
    } catch (const EFormatError& error) {
        EXPECT_EQ(std::string(error.what()), dir / "short.DAW" + " is not a dictionary file: its size, 5 bytes, is not a multiple of 4");
    }
}

TEST(Open, FailuresAreInOutErrors) {
    support::TScratchDir dir;
    try {
        TDictionary::Open(dir / "missing.DAW");
        FAIL();
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 2);
        EXPECT_STREQ(error.what(), "File not found");
        EXPECT_EQ(error.FileName(), dir / "missing.DAW");
    }
    try {
        TDictionary::Open(dir.Path().string());
        FAIL();
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 5);
    }
}

TEST(Open, FileLargerThanTheFormatIsRefusedWithoutReadingItAll) {
    support::TScratchDir dir;
    support::WriteFile(dir / "big.DAW",
                       std::string(4 * static_cast<std::size_t>(TDictionary::MaxRecords + 1) + 4, '\0'));
    try {
        TDictionary::Open(dir / "big.DAW");
        FAIL();
    } catch (const EFormatError& error) {
        EXPECT_EQ(error.Reason(), "it is larger than a dictionary file can be (4194303 records after the header)");
    }
}

// cat, cats, dog, dogs as the builder writes them.
const std::vector<std::uint32_t> CatsAndDogs = {0xA61, 0xF74, 0x373, 0x166F, 0xF67, 0x463, 0x1264};

TEST(Queries, OnTheWorkedExample) {
    const auto bytes = FileOf(CatsAndDogs);
    const TDictionary reader = DictionaryOf(bytes, "cats.DAW");
    EXPECT_EQ(Words(reader), (TWords{"cat", "cats", "dog", "dogs"}));
    EXPECT_EQ(WithPrefix(reader, "ca"), (TWords{"cat", "cats"}));
    EXPECT_EQ(WithPrefix(reader, "cats"), (TWords{"cats"}));
    EXPECT_EQ(WithPrefix(reader, "catsup"), TWords{});
    EXPECT_EQ(WithPrefix(reader, ""), Words(reader));
    EXPECT_EQ(Anagrams(reader, "tac", 3), (TWords{"cat"}));
    EXPECT_EQ(Anagrams(reader, "stac", 3), (TWords{"cat", "cats"}));
    EXPECT_EQ(Anagrams(reader, "sgo?", 4), (TWords{"dogs"}));
    EXPECT_EQ(Anagrams(reader, "????", 1), (TWords{"cat", "cats", "dog", "dogs"}));
    EXPECT_EQ(Anagrams(reader, "???", 4), TWords{});
    EXPECT_EQ(Matches(reader, "*s"), (TWords{"cats", "dogs"}));
    EXPECT_EQ(Matches(reader, "?o*"), (TWords{"dog", "dogs"}));
    EXPECT_EQ(Matches(reader, "***"), Words(reader));
    EXPECT_EQ(Matches(reader, "c?t?"), (TWords{"cats"}));
    EXPECT_EQ(Matches(reader, "*a*t*"), (TWords{"cat", "cats"}));
    EXPECT_EQ(Matches(reader, "cat"), (TWords{"cat"}));
    EXPECT_EQ(Matches(reader, ""), TWords{});
    EXPECT_TRUE(Has(reader, "dog"));
    EXPECT_FALSE(Has(reader, "do"));
    EXPECT_FALSE(Has(reader, "dogsx"));
    EXPECT_FALSE(Has(reader, ""));
}

TEST(Queries, FoldCapitalsAsTheConversionDoes) {
    const auto bytes = FileOf(CatsAndDogs);
    const TDictionary reader = DictionaryOf(bytes, "cats.DAW");
    EXPECT_TRUE(Has(reader, "CAT"));
    EXPECT_TRUE(Has(reader, "DoGs"));
    EXPECT_EQ(WithPrefix(reader, "DO"), (TWords{"dog", "dogs"}));
    EXPECT_EQ(Anagrams(reader, "TAC", 3), (TWords{"cat"}));
    EXPECT_EQ(Matches(reader, "C?T*"), (TWords{"cat", "cats"}));
    EXPECT_EQ(FoldWord("AZaz@[\xC9"), "azaz@[\xC9");
}

TEST(Queries, ChildIndexIntoTheMiddleOfAList) {
    // Records 1..3 hold a, b, c; x leads to all three, y only to b and c.
    const auto bytes = FileOf({Node('a', 0, false, true), Node('b', 0, false, true), Node('c', 0, true, true),
                               Node('x', 1, false, false), Node('y', 2, true, false)});
    const TDictionary reader = DictionaryOf(bytes, "mid.DAW");
    EXPECT_EQ(Words(reader), (TWords{"xa", "xb", "xc", "yb", "yc"}));
    EXPECT_FALSE(Has(reader, "ya"));
    EXPECT_EQ(Matches(reader, "?a"), (TWords{"xa"}));
    EXPECT_EQ(Anagrams(reader, "ay", 2), TWords{});
    EXPECT_EQ(Statistics(reader).Words, 5u);
}

// Words with the pattern characters, and with the bytes next to the control
// characters, as the builder writes them.
const std::vector<std::string> Punctuated = {"a?", "a*", "a\\", "ab", "a\\b", "?", "*", "\\", "a ", "a~", "a\xFF"};

struct TEscapeCase {
    const char* Name;
    const char* Pattern;
    std::vector<std::string> Words;
};

// By its name alone: a backslash in a listing would run into the next test's.
void PrintTo(const TEscapeCase& c, std::ostream* out) { *out << c.Name; }

class Escapes : public testing::TestWithParam<TEscapeCase> {};

TEST_P(Escapes, QuoteTheWildcardsAndTheBackslash) {
    const auto bytes = support::ReferenceConvert(Punctuated).Bytes;
    const TDictionary reader = DictionaryOf(bytes, "punctuated.DAW");
    const std::string pattern = GetParam().Pattern;
    EXPECT_EQ(Matches(reader, pattern), GetParam().Words);
    EXPECT_EQ(Matches(reader, pattern), Pick(Words(reader), [&](const std::string& w) { return GlobMatches(pattern, w); }));
}

INSTANTIATE_TEST_SUITE_P(
    Match, Escapes,
    testing::Values(TEscapeCase{"QuestionMark", "a\\?", {"a?"}},
                    TEscapeCase{"Star", "a\\*", {"a*"}},
                    TEscapeCase{"Backslash", "a\\\\", {"a\\"}},
                    TEscapeCase{"BackslashThenAnyRun", "a\\\\*", {"a\\", "a\\b"}},
                    TEscapeCase{"Alone", "\\?", {"?"}},
                    TEscapeCase{"OtherByteStandsForItself", "a\\b", {"ab"}},
                    TEscapeCase{"EscapedCapitalIsFolded", "A\\B", {"ab"}},
                    TEscapeCase{"WildcardsStillWork", "a?", {"a ", "a*", "a?", "a\\", "ab", "a~", "a\xFF"}},
                    TEscapeCase{"OneByteWords", "?", {"*", "?", "\\"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Match, ALoneBackslashAtTheEndIsRefused) {
    const auto bytes = support::ReferenceConvert(Punctuated).Bytes;
    const TDictionary reader = DictionaryOf(bytes, "punctuated.DAW");
    for (const char* pattern : {"\\", "a\\", "a\\\\\\", "*\\"}) {
        try {
            Matches(reader, pattern);
            FAIL() << pattern;
        } catch (const EQueryError& error) {
            EXPECT_STREQ(error.what(), "a pattern cannot end in a lone backslash") << pattern;
        }
    }
    const auto empty = FileOf({});
    EXPECT_THROW(Matches(DictionaryOf(empty, "empty.DAW"), "\\"), EQueryError);
    // Only match reads escapes: the other queries take a backslash as it is.
    EXPECT_TRUE(Has(reader, "a\\"));
    EXPECT_EQ(WithPrefix(reader, "a\\"), (TWords{"a\\", "a\\b"}));
    EXPECT_EQ(Anagrams(reader, "\\a", 2), (TWords{"a\\"}));
}

TEST(Statistics, TopLevelListStoredTwice) {
    // ab, b: records 1 and 2 are an unreachable first copy of the top-level list.
    const auto bytes = FileOf({0x1061, 0x362, 0x1061, 0x362});
    const TDictionary reader = DictionaryOf(bytes, "ab.DAW");
    EXPECT_EQ(reader.Root().Index(), 3u);
    EXPECT_EQ(Words(reader), (TWords{"ab", "b"}));
    const TDictionaryStats stats = Statistics(reader);
    EXPECT_EQ(stats.Records, 4);
    EXPECT_EQ(stats.StoredLists, 2);
    EXPECT_EQ(stats.Words, 2u);
    EXPECT_EQ(stats.LongestWord, 2);
    EXPECT_EQ(stats.LettersUsed, "ab");
    EXPECT_EQ(stats.DuplicatedTopLevelRecords, 2);
}

// Lists L1..Lk of two records each, both leading to the next list; the
// top-level list L1 is stored last. Without end-of-word bits no word exists
// although there are 2^k paths; with them on the last list there are 2^k
// words of k letters.
std::vector<std::uint8_t> Doubling(int lists, char first, char second, bool words) {
    std::vector<std::uint32_t> records;
    for (int k = lists; k >= 1; --k) {
        const std::uint32_t child = k == lists ? 0 : static_cast<std::uint32_t>(records.size() - 1);
        records.push_back(Node(first, child, false, words && k == lists));
        records.push_back(Node(second, child, true, words && k == lists));
    }
    return FileOf(records);
}

TEST(Bounded, ManyPathsWithoutWordsAreRefusedInOnePass) {
    // 2^80 paths and no word, or a letter twice in each list: validation
    // visits each record once and names the first that breaks a rule.
    for (const auto& [bytes, reason] :
         {std::pair{Doubling(80, 'a', 'b', false), "record 1 has neither a child nor the end of a word"},
          std::pair{Doubling(80, 'a', 'a', true), "record 2 is out of letter order"}}) {
        try {
            const TDictionary reader = DictionaryOf(bytes, "dead.DAW");
            FAIL() << reason;
        } catch (const EFormatError& error) {
            EXPECT_EQ(error.Reason(), reason);
        }
    }
}

TEST(Bounded, ManyWordsButNoAnswerIsFound) {
    const auto bytes = Doubling(70, 'a', 'b', true);
    const TDictionary reader = DictionaryOf(bytes, "many.DAW");
    const TDictionaryStats stats = Statistics(reader);
    EXPECT_EQ(stats.Words, std::numeric_limits<std::uint64_t>::max());  // 2^70 saturates
    EXPECT_EQ(stats.LongestWord, 70);
    EXPECT_TRUE(Has(reader, std::string(35, 'a') + std::string(35, 'b')));
    EXPECT_FALSE(Has(reader, std::string(69, 'a')));
    EXPECT_TRUE(Matches(reader, "*a*b*a*c").empty());
    EXPECT_TRUE(Matches(reader, std::string(69, '?')).empty());
    EXPECT_TRUE(Anagrams(reader, std::string(64, '?'), 1).empty());
    EXPECT_TRUE(Anagrams(reader, std::string(32, 'a') + std::string(32, 'b'), 1).empty());
    // Only the answer's own size costs: one word of 70 letters.
    EXPECT_EQ(Matches(reader, std::string(70, 'b')), TWords{std::string(70, 'b')});
    EXPECT_EQ(WithPrefix(reader, std::string(69, 'a')), (TWords{std::string(70, 'a'), std::string(69, 'a') + "b"}));
}

TEST(Limits, RackOfMoreThan64LettersIsRefused) {
    const auto bytes = FileOf(CatsAndDogs);
    const TDictionary reader = DictionaryOf(bytes, "cats.DAW");
    EXPECT_NO_THROW(Anagrams(reader, std::string(64, '?'), 1));
    EXPECT_THROW(Anagrams(reader, std::string(65, '?'), 1), std::invalid_argument);
    EXPECT_THROW(Anagrams(reader, std::string(65, '?'), 1), EQueryError);
}

TEST(Limits, LongWordsAreWalkedWithoutRecursion) {
    // One word of a million letters: a chain of one-record lists.
    constexpr std::uint32_t Length = 1'000'000;
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < Length; ++k) records.push_back(Node('q', k == 0 ? 0 : k, true, k == 0));
    const auto bytes = FileOf(records);
    const TDictionary reader = DictionaryOf(bytes, "long.DAW");
    const TWords all = Words(reader);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], std::string(Length, 'q'));
    EXPECT_TRUE(Has(reader, std::string(Length, 'q')));
    EXPECT_EQ(Matches(reader, "q*q").size(), 1u);
    EXPECT_EQ(Statistics(reader).LongestWord, Length);
}

}  // namespace

}  // namespace dictconv::reader
