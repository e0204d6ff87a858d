// Word numbers and counts against the sorted word list: every word's number
// is its place in byte order, the word at each place is that word, a node
// counts the words of its prefix; counts past 32 bits and past 64 bits;
// cursors kept as record numbers; bytes opened unchecked that hold a cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "WordQueries.h"
#include "dictconv/DictConv.h"

namespace {

using Words = std::vector<std::string>;
using dictconv::support::FileOf;
using dictconv::support::Node;

// The words of a list as a dictionary holds them: lower case, unique, in
// byte order.
Words Sorted(const Words& list) {
    std::set<std::string> unique;
    for (const std::string& word : list)
        if (!word.empty()) unique.insert(dictconv::support::Lowered(word));
    return Words(unique.begin(), unique.end());
}

// Random words of 1 to 8 letters from a few letters, some capitals, so that
// lists share beginnings and endings, and some child lists are tails of the
// top-level list (which the file then holds twice).
Words RandomWords(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<int> letter(0, 4);
    Words words;
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        for (int n = length(random); n > 0; --n) word.push_back("abcdE"[letter(random)]);
        words.push_back(word);
    }
    return words;
}

// Checks every number and word of dictionary against words, sorted, and the
// count of every node on the words' way against the words of its prefix.
void ExpectNumbered(const dictconv::TDictionary& dictionary, const Words& words, const std::string& label) {
    ASSERT_EQ(dictionary.WordCount(), words.size()) << label;
    std::string word;
    for (std::size_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(dictionary.NumberOf(words[i]), std::optional<std::uint64_t>(i)) << label << ": " << words[i];
        ASSERT_TRUE(dictionary.WordAt(i, word)) << label << ": " << i;
        ASSERT_EQ(word, words[i]) << label;
        const dictconv::TCursor node = dictionary.Root().Follow(words[i]);
        const auto prefixed = static_cast<std::uint64_t>(
            std::lower_bound(words.begin(), words.end(), words[i] + '\xFF') - words.begin() - std::ptrdiff_t(i));
        ASSERT_EQ(dictionary.WordCount(node), prefixed) << label << ": " << words[i];
    }
    EXPECT_FALSE(dictionary.WordAt(words.size(), word)) << label;
    EXPECT_TRUE(word.empty()) << label;
    EXPECT_EQ(dictionary.WordAt(std::numeric_limits<std::uint64_t>::max()), std::nullopt) << label;
}

TEST(WordNumbers, FollowByteOrderOnRandomLists) {
    std::mt19937 random(22);
    for (int round = 0; round < 40; ++round) {
        const Words list = RandomWords(random, 1 + static_cast<std::size_t>(round) * 7);
        const Words words = Sorted(list);
        const auto built = dictconv::BuildBytes(list);
        const auto label = "round " + std::to_string(round);
        // Checked (counted on opening) and unchecked (counted on first use).
        ExpectNumbered(dictconv::TDictionary::View(built.Bytes), words, label + " checked");
        ExpectNumbered(dictconv::TDictionary::View(built.Bytes, dictconv::TCheck::Unchecked), words,
                       label + " unchecked");
    }
}

TEST(WordNumbers, AreTheSameThroughEitherCopyOfTheTopLevelList) {
    // The child list of "a" is the tail "b" of the top-level list "a b": the
    // file holds that list twice, the earlier copy first.
    const Words list = {"a", "ab", "b"};
    const auto built = dictconv::BuildBytes(list);
    const auto dictionary = dictconv::TDictionary::View(built.Bytes);
    const std::uint32_t top = dictionary.Root().Index();
    ASSERT_EQ(top, 3u) << "the file holds no earlier copy of the top-level list";
    ExpectNumbered(dictionary, list, "a ab b");
    // A node of the copy, kept by its record number, counts as its twin.
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(dictionary.WordCount(dictionary.CursorAt(1 + i)), dictionary.WordCount(dictionary.CursorAt(top + i)));
    EXPECT_EQ(dictionary.WordCount(dictionary.CursorAt(1)), 2u);
}

TEST(WordNumbers, AnswerNothingForWhatIsNotAWord) {
    const auto built = dictconv::BuildBytes({"cat", "cats", "dog"});
    const auto dictionary = dictconv::TDictionary::View(built.Bytes);
    for (const char* absent : {"", "c", "ca", "catsup", "cow", "a", "z", "dogs", "do"})
        EXPECT_EQ(dictionary.NumberOf(absent), std::nullopt) << absent;
    EXPECT_EQ(dictionary.NumberOf("CATS"), std::optional<std::uint64_t>(1));
    EXPECT_EQ(dictionary.WordCount(dictconv::TCursor()), 0u);

    // Nothing of another dictionary is counted as a node of this one.
    const auto other = dictconv::BuildBytes({"cat"});
    const auto otherDictionary = dictconv::TDictionary::View(other.Bytes);
    EXPECT_EQ(dictionary.WordCount(otherDictionary.Root()), 0u);

    const dictconv::TDictionary empty;
    EXPECT_EQ(empty.WordCount(), 0u);
    EXPECT_EQ(empty.NumberOf("cat"), std::nullopt);
    EXPECT_EQ(empty.WordAt(0), std::nullopt);
}

// A level of the letters a..z for each of levels letters, every node ending
// a word and leading to the next level: 26 + 26^2 + ... + 26^levels words in
// 26 * levels records, a valid dictionary.
std::vector<std::uint8_t> Levels(int levels) {
    std::vector<std::uint32_t> records;
    for (int level = 0; level < levels; ++level) {
        const std::uint32_t below = level == 0 ? 0 : static_cast<std::uint32_t>(records.size()) - 25;
        for (char letter = 'a'; letter <= 'z'; ++letter) records.push_back(Node(letter, below, letter == 'z', true));
    }
    return FileOf(records);
}

TEST(WordNumbers, CountPast32Bits) {
    // 26 + ... + 26^7 = 8,353,082,582 words.
    const auto bytes = Levels(7);
    const auto dictionary = dictconv::TDictionary::View(bytes);
    const std::uint64_t count = 8353082582u;
    ASSERT_EQ(dictionary.WordCount(), count);
    EXPECT_EQ(dictionary.NumberOf("a"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(dictionary.NumberOf("zzzzzzz"), std::optional<std::uint64_t>(count - 1));
    EXPECT_EQ(dictionary.WordAt(count - 1), std::optional<std::string>("zzzzzzz"));
    EXPECT_EQ(dictionary.WordAt(count), std::nullopt);
    // "b" comes after "a" and the 26 + ... + 26^6 words below it.
    EXPECT_EQ(dictionary.NumberOf("b"), std::optional<std::uint64_t>(1 + 321272406u));
    for (const std::uint64_t number : {std::uint64_t{1}, std::uint64_t{4294967295u}, std::uint64_t{4294967296u},
                                       std::uint64_t{6000000000u}, count - 2}) {
        const std::optional<std::string> word = dictionary.WordAt(number);
        ASSERT_TRUE(word) << number;
        EXPECT_EQ(dictionary.NumberOf(*word), std::optional<std::uint64_t>(number)) << *word;
    }
}

TEST(WordNumbers, StayAtTheMostPast64Bits) {
    // 26^14 passes 2^64.
    const auto bytes = Levels(14);
    const auto dictionary = dictconv::TDictionary::View(bytes);
    EXPECT_EQ(dictionary.WordCount(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(dictionary.NumberOf("a"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(dictionary.WordAt(0), std::optional<std::string>("a"));
    EXPECT_EQ(dictionary.WordAt(1), std::optional<std::string>("aa"));
}

TEST(WordNumbers, EndOnACycleOpenedUnchecked) {
    // b <-> a, the top-level list b, a word at each: b, ba, bab, ... The
    // counts are unspecified, but every call ends.
    const auto bytes = FileOf({Node('a', 2, true, true), Node('b', 1, true, true)});
    const auto dictionary = dictconv::TDictionary::View(bytes, dictconv::TCheck::Unchecked);
    const std::uint64_t count = dictionary.WordCount();
    EXPECT_LE(count, 2u);
    for (std::uint64_t number = 0; number <= count + 1; ++number) dictionary.WordAt(number);
    dictionary.NumberOf(std::string(1000, 'b'));
    dictionary.NumberOf("bababababa");
    dictionary.WordCount(dictionary.Root().Child());
}

TEST(Cursor, IsMadeAgainFromItsRecordNumber) {
    const auto built = dictconv::BuildBytes({"cat", "cats", "dog", "dogs"});
    const auto dictionary = dictconv::TDictionary::View(built.Bytes);
    for (const char* word : {"c", "ca", "cat", "cats", "d", "do", "dog", "dogs"}) {
        const dictconv::TCursor node = dictionary.Root().Follow(word);
        ASSERT_TRUE(node) << word;
        EXPECT_EQ(dictionary.CursorAt(node.Index()), node) << word;
    }
    EXPECT_FALSE(dictionary.CursorAt(0));
    EXPECT_FALSE(dictionary.CursorAt(dictionary.RecordCount() + 1));
    EXPECT_TRUE(dictionary.CursorAt(dictionary.RecordCount()));
    EXPECT_FALSE(dictconv::TDictionary().CursorAt(1));
}

}  // namespace
