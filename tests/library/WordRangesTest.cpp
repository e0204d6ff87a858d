// Walks that start at or after a word and stop before one, against the
// sorted word list: a table of the edges on a small dictionary, random bounds
// on random lists, walks below a node behind a prefix, and bytes opened
// unchecked that hold a cycle.
#include <gtest/gtest.h>

#include <algorithm>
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

// Takes the walker by value, so a caller's walker keeps its place and can be reused after the
// walk.
Words Walked(dictconv::TWordWalker walker) {
    Words words;
    while (walker.Next()) words.emplace_back(walker.Word());
    // An ended walk has to stay ended: one more Next must neither wrap round nor resume.
    EXPECT_FALSE(walker.Next()) << "a walk went on after its end";
    return words;
}

TEST(WordRanges, StartAndStopWhereTheBoundsFall) {
    // The words share beginnings on purpose: "cat" is both a word and the start of three others,
    // and "qua", "quiz" and "qzar" part after the q.
    const auto built = dictconv::BuildBytes({"cat", "cater", "caters", "cats", "dog", "qua", "quiz", "qzar", "zoo"});
    const auto d = dictconv::TDictionary::View(built.Bytes);
    struct TCase {
        const char* Name;
        dictconv::TWordWalker Walker;
        Words Expected;
    };
    // Bounds need not be words. "dogs" sorts after "dog" and before "qua", so that walk starts at
    // "qua". Bounds are folded: an unfolded "D" would sort before "c" and leave its range empty.
    // "\xFF" must compare as an unsigned byte, or it would sort before "a" and give the whole
    // list. An empty stop bound means a stop before every word, not a missing bound.
    const TCase cases[] = {
        {"from the empty word", dictconv::LowerBound(d, ""), {"cat", "cater", "caters", "cats", "dog", "qua", "quiz",
                                                            "qzar", "zoo"}},
        {"from a word", dictconv::LowerBound(d, "quiz"), {"quiz", "qzar", "zoo"}},
        {"from a capital word", dictconv::LowerBound(d, "QUIZ"), {"quiz", "qzar", "zoo"}},
        {"from a beginning of words", dictconv::LowerBound(d, "cate"), {"cater", "caters", "cats", "dog", "qua",
                                                                      "quiz", "qzar", "zoo"}},
        {"from past a word's end", dictconv::LowerBound(d, "dogs"), {"qua", "quiz", "qzar", "zoo"}},
        {"from between letters", dictconv::LowerBound(d, "e"), {"qua", "quiz", "qzar", "zoo"}},
        {"from before the first", dictconv::LowerBound(d, "a"), {"cat", "cater", "caters", "cats", "dog", "qua",
                                                              "quiz", "qzar", "zoo"}},
        {"from past the last", dictconv::LowerBound(d, "zoos"), {}},
        {"from past every letter", dictconv::LowerBound(d, "\xFF"), {}},
        {"qu to qz", dictconv::WordsBetween(d, "qu", "qz"), {"qua", "quiz"}},
        {"a word to itself", dictconv::WordsBetween(d, "cats", "cats"), {}},
        {"to before the start", dictconv::WordsBetween(d, "dog", "cat"), {}},
        {"to a word, left out", dictconv::WordsBetween(d, "cat", "cats"), {"cat", "cater", "caters"}},
        {"to a capital bound", dictconv::WordsBetween(d, "c", "D"), {"cat", "cater", "caters", "cats"}},
        {"to the empty word", dictconv::WordsBetween(d, "", ""), {}},
        {"after a word", dictconv::WordsAfter(d, "cater"), {"caters", "cats", "dog", "qua", "quiz", "qzar", "zoo"}},
        {"after a word not there", dictconv::WordsAfter(d, "cb"), {"dog", "qua", "quiz", "qzar", "zoo"}},
        {"after a beginning of words", dictconv::WordsAfter(d, "q"), {"qua", "quiz", "qzar", "zoo"}},
        {"after the last", dictconv::WordsAfter(d, "zoo"), {}},
        {"after the empty word", dictconv::WordsAfter(d, ""), {"cat", "cater", "caters", "cats", "dog", "qua", "quiz",
                                                            "qzar", "zoo"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Walked(c.Walker), c.Expected) << c.Name;

    // A page of two words after the last one shown, then the next page.
    dictconv::TWordWalker page = dictconv::WordsAfter(d, "cats");
    Words first;
    // The count is tested before Next, so a full page does not step on to a third word. The next
    // page needs only the last word shown, not this walker.
    for (int i = 0; i < 2 && page.Next(); ++i) first.emplace_back(page.Word());
    EXPECT_EQ(first, Words({"dog", "qua"}));
    EXPECT_EQ(Walked(dictconv::WordsAfter(d, first.back())), Words({"quiz", "qzar", "zoo"}));

    // An empty dictionary has no words to start at.
    EXPECT_EQ(Walked(dictconv::LowerBound(dictconv::TDictionary(), "a")), Words());
}

TEST(WordRanges, MatchTheSortedListOnRandomBounds) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw differently in another.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> length(0, 6);
    // Four letters keep the words crowded, so bounds often hit a word or the beginning of one.
    std::uniform_int_distribution<int> letter(0, 3);
    const auto randomWord = [&](int most) {
        std::string word;
        for (int n = std::min(most, length(random)); n > 0; --n) word.push_back("abcd"[letter(random)]);
        return word;
    };
    for (int round = 0; round < 30; ++round) {
        // The set sorts the words and drops duplicates; the binary searches below rely on that
        // order.
        std::set<std::string> unique;
        for (int i = 0; i < 5 + round * 5; ++i)
            if (std::string word = randomWord(6); !word.empty()) unique.insert(word);
        const Words words(unique.begin(), unique.end());
        const auto built = dictconv::BuildBytes(words);
        const auto d = dictconv::TDictionary::View(built.Bytes);
        for (int probe = 0; probe < 40; ++probe) {
            const std::string from = randomWord(7), to = randomWord(7);
            // The two differ only when from is itself a word: lower keeps it, upper steps past it.
            const auto lower = std::lower_bound(words.begin(), words.end(), from);
            const auto upper = std::upper_bound(words.begin(), words.end(), from);
            // Clamped so that a reversed range is empty, not an invalid pair of iterators. With a,
            // b, d and the bounds "c" to "ab", lower is at d and the stop at b, so end becomes d.
            const auto end = std::max(lower, std::lower_bound(words.begin(), words.end(), to));
            ASSERT_EQ(Walked(dictconv::LowerBound(d, from)), Words(lower, words.end())) << from;
            ASSERT_EQ(Walked(dictconv::WordsAfter(d, from)), Words(upper, words.end())) << from;
            ASSERT_EQ(Walked(dictconv::WordsBetween(d, from, to)), Words(lower, end)) << from << " to " << to;
        }
    }
}

TEST(WordRanges, StartBelowANodeBehindAPrefix) {
    const auto built = dictconv::BuildBytes({"cab", "cat", "cater", "cats", "dog"});
    const auto d = dictconv::TDictionary::View(built.Bytes);
    // The list under "ca", whose records are b and t.
    const dictconv::TCursor below = d.Root().Follow("ca").Child();
    dictconv::TWordWalker walker;
    // The bound is relative to the list, while the prefix is only put before each word: "t" finds
    // "cat".
    walker.StartAt(below, "t", "ca");
    EXPECT_EQ(Walked(walker), Words({"cat", "cater", "cats"}));
    walker.StartAfter(below, "t", "ca");
    // The stop is relative too: "ts" stands for "cats", which leaves only "cater" after "cat".
    walker.StopBefore("ts");
    EXPECT_EQ(Walked(walker), Words({"cater"}));
    // Start clears the end that StopBefore set.
    walker.StopBefore("a");
    // Were the end "a" still in force, nothing would be walked, as the list begins at b.
    walker.Start(below, "ca");
    EXPECT_EQ(Walked(walker), Words({"cab", "cat", "cater", "cats"}));
}

TEST(WordRanges, EndOnACycleOpenedUnchecked) {
    // b <-> a, the top-level list b, a word at each: b, ba, bab, ...
    const auto bytes = FileOf({Node('a', 2, true, true), Node('b', 1, true, true)});
    // This stands outside the try blocks: opening must succeed, so that the seek and the walk meet
    // the cycle themselves.
    const auto d = dictconv::TDictionary::View(bytes, dictconv::TCheck::Unchecked);
    // Without a cycle a path passes each record at most once, so a third letter on a path through
    // 2 records proves one.
    const std::string reason = "its lists form a cycle: a path through them is longer than its 2 records";
    try {
        // Six letters already exceed the 2 records. The error may come from LowerBound or from the
        // walk, as both are inside the try.
        Walked(dictconv::LowerBound(d, "bababa"));
        // Unlike FAIL, this does not return, so the second case still runs.
        ADD_FAILURE() << "a seek along a cycle ended without an error";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.Reason(), reason);
    }
    try {
        Words words;
        // "ba" fits in 2 records, so here the error is due from going on past it.
        dictconv::TWordWalker walker = dictconv::LowerBound(d, "ba");
        while (walker.Next()) words.emplace_back(walker.Word());
        ADD_FAILURE() << "a walk along a cycle ended without an error";
    } catch (const dictconv::EFormatError& error) {
        EXPECT_EQ(error.Reason(), reason);
    }
}

}  // namespace
