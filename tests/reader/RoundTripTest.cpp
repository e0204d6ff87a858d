// Word lists through the builder and back through the reader: the words
// come back lower-cased, unique and in byte order, and every query gives what
// a scan of the list gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "WordQueries.h"
#include "dictconv/Build.h"
#include "dictconv/DictConv.h"

namespace dictconv::reader {

namespace {

using namespace support;
using TWords = std::vector<std::string>;

// The words a dictionary of the list must hold: the lines with "A".."Z"
// lower-cased (by the tests' own table), without empty ones, unique, in byte
// order.
TWords ExpectedWords(const std::string& listBytes) {
    // A std::set of std::string compares characters as unsigned bytes, so byte 0xE9 sorts after
    // "z". It also drops duplicates that appear only after lower-casing: "Ab" and "aB" both become
    // "ab".
    std::set<std::string> unique;
    for (const std::string& line : support::SplitLines(listBytes))
        if (!line.empty()) unique.insert(Lowered(line));
    return TWords(unique.begin(), unique.end());
}

// Queries are kept as a user would type them, capitals included; the words they are compared with
// are already lower-cased.
struct TQueries {
    std::vector<std::string> Prefixes;
    std::vector<std::pair<std::string, std::size_t>> Racks;  // rack, least length
    std::vector<std::string> Patterns;
};

// Compares every query of the table with a scan of words.
void ExpectQueriesMatchTheScan(const TDictionary& reader, const TWords& words, const TQueries& queries) {
    for (const std::string& prefix : queries.Prefixes) {
        // Only the prefix is folded here. The rack and the pattern go to SpellsFromRack and
        // GlobMatches as typed, so those two have to treat capitals as the reader does.
        const std::string folded = Lowered(prefix);
        EXPECT_EQ(WithPrefix(reader, prefix),
                  Pick(words, [&](const std::string& w) { return w.compare(0, folded.size(), folded) == 0; }))
            << "prefix " << prefix;
    }
    for (const auto& [rack, minLength] : queries.Racks) {
        EXPECT_EQ(Anagrams(reader, rack, minLength), Pick(words, [&](const std::string& w) {
                      return w.size() >= minLength && SpellsFromRack(w, rack);
                  })) << "rack " << rack << " --min " << minLength;
    }
    for (const std::string& pattern : queries.Patterns) {
        EXPECT_EQ(Matches(reader, pattern), Pick(words, [&](const std::string& w) { return GlobMatches(pattern, w); }))
            << "pattern " << pattern;
    }
}

TEST(RoundTrip, RandomListsThroughTheReferenceConversion) {
    // The fixed seed repeats the same lists from run to run, so a round named in a failure can be
    // run again. An extra draw anywhere in the loop changes every later list.
    std::mt19937 random(4);
    // Each alphabet needs at least two characters, because the first two go into the prefixes and
    // patterns below. Those two must not be wildcards or backslashes. The last alphabet brings in
    // bytes above 0x7F, the shorter ones make duplicates likely.
    const std::string alphabets[] = {"ab", "abc", "aeiouAEIOU", "abcdefghijklmnopqrstuvwxyz", "xy'- \x80\xFF"};
    for (int round = 0; round < 300; ++round) {
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        std::vector<std::string> lines;
        // A count of 0 to 119 and lengths of 0 to 8 let empty lists and empty words occur as well.
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) {
            std::string word;
            const int length = static_cast<int>(random() % 9);
            for (int k = 0; k < length; ++k) word += alphabet[random() % alphabet.size()];
            lines.push_back(word);
        }
        std::string listBytes;
        for (const std::string& line : lines) listBytes += line + "\r\n";
        const auto bytes = support::ReferenceConvert(lines).Bytes;
        const TDictionary reader = DictionaryOf(bytes, "random.DAW");
        const TWords words = ExpectedWords(listBytes);
        // This has to stop the test on a mismatch, since the checks below take words as the truth.
        ASSERT_EQ(Words(reader), words) << "round " << round;
        const TDictionaryStats stats = Statistics(reader);
        EXPECT_EQ(stats.Words, words.size());
        for (const std::string& word : words) ASSERT_TRUE(Has(reader, word)) << word;
        // The empty case must come first, or the modulo would divide by zero. One more letter may
        // or may not give another listed word, so the list decides what is expected.
        std::string probe = words.empty() ? "a" : words[random() % words.size()] + alphabet[random() % alphabet.size()];
        EXPECT_EQ(Has(reader, probe), std::binary_search(words.begin(), words.end(), Lowered(probe)));
        const std::string first(1, alphabet[0]);
        const std::string second(1, alphabet[1]);
        const std::string star = "*";
        ExpectQueriesMatchTheScan(reader, words,
                                  {{"", first, first + second},
                                   {{alphabet.substr(0, 3).append("?"), 1}, {"????", 4}, {alphabet, 2}},
                                   {"*", "?", star + first, std::string("?*?").append(second).append("*")}});
    }
}

struct TWordList {
    const char* Name;
    const char* Path;
};

// Without this overload a failing case would be listed by the raw bytes of its two pointers.
void PrintTo(const TWordList& list, std::ostream* out) { *out << list.Path; }

class RealWordLists : public testing::TestWithParam<TWordList> {};

TEST_P(RealWordLists, ComeBackWholeAndAnswerLikeAScan) {
#ifdef _WIN32
    GTEST_SKIP() << "the word lists are Debian packages";
#endif
    const std::string path = GetParam().Path;
    // A missing list fails the test instead of skipping it, so the check cannot silently drop out.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing: bash scripts/deps.sh installs it";
    support::TScratchDir dir;
    const TBuildStats built = ConvertFile(path, dir / "list.DAW");
    const TDictionary reader = TDictionary::Open(dir / "list.DAW");
    const TWords words = ExpectedWords(support::ReadFile(path));
    ASSERT_EQ(Words(reader), words);

    const TDictionaryStats stats = Statistics(reader);
    EXPECT_EQ(stats.Records, built.Records);
    // Duplicates are included in WordsAdded: 5 added with 2 duplicates leave 3 words.
    EXPECT_EQ(stats.Words, static_cast<std::uint64_t>(built.WordsAdded - built.DuplicateWords));
    EXPECT_EQ(stats.Words, words.size());
    EXPECT_EQ(stats.LongestWord, built.LongestWord);
    // The reader counts a second copy of the top-level list as a list of its own, the builder does
    // not.
    EXPECT_EQ(stats.StoredLists, built.StoredLists + (stats.DuplicatedTopLevelRecords > 0 ? 1 : 0));
    std::set<char> letters;
    for (const std::string& word : words) letters.insert(word.begin(), word.end());
    std::string lettersUsed(letters.begin(), letters.end());
    // Where char is signed, the set puts 0xC3 before "a", hence the second sort by unsigned value.
    std::sort(lettersUsed.begin(), lettersUsed.end(),
              [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
    EXPECT_EQ(stats.LettersUsed, lettersUsed);

    // Every 97th word is enough here, as the whole list was compared above.
    for (std::size_t i = 0; i < words.size(); i += 97) {
        ASSERT_TRUE(Has(reader, words[i])) << words[i];
        const std::string longer = words[i] + "qx";
        EXPECT_EQ(Has(reader, longer), std::binary_search(words.begin(), words.end(), longer)) << longer;
    }
    ExpectQueriesMatchTheScan(
        reader, words,
        {{"", "a", "qu", "zym", "Ca", "xyzzy", "abc", "s", "\xC3\xA9"},
         {{"listen", 6}, {"te?", 2}, {"aeinrst", 3}, {"??", 2}, {"retains?", 8}, {"QUIZ??", 4}, {"\xC3\xA9t\xC3\xA9", 3}},
         {"*", "q*", "*ing", "?a?e", "*q*z*", "c?t", "*'s", "**a**b", "a*b*c*d", "\xC3\xA9*", "???????????????*", "Z*"}});
}

// The test name comes from Name because googletest allows no slashes or hyphens there, and the
// paths contain them.
INSTANTIATE_TEST_SUITE_P(Debian, RealWordLists,
                         testing::Values(TWordList{"AmericanEnglish", "/usr/share/dict/american-english"},
                                         TWordList{"French", "/usr/share/dict/french"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace dictconv::reader
