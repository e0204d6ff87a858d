// The stop polls of the loops that run on the threads of a stage, where no
// notification comes between the start of the loop and its end: a stop
// raised just before such a loop ends it, by the loop's own poll.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "stages/ConversionProgress.h"
#include "stages/NodeClasses.h"
#include "stages/WordTrie.h"

namespace {

// A trie of one subtrie of some 30,000 nodes, the words of "a" and four
// more letters, laid out in preorder.
struct TLaidOutTrie {
    TWordTrie Trie{"words"};
    TPreorderTrie Preorder;

    explicit TLaidOutTrie(const TConversionProgress& progress) {
        TStopPoll poll(progress);
        for (int i = 0; i < 26 * 26 * 26 * 26; i += 17) {
            std::string word = "a";
            for (int n = i, digit = 0; digit < 4; ++digit, n /= 26) word += static_cast<char>('a' + n % 26);
            Trie.AddWord(word, poll);
        }
        Trie.FinishAdding();
        Preorder = Trie.StartPreorderLayout();
    }
};

TEST(StagePolls, ClassifyingASubtrieOnAThreadSeesAStop) {
    std::atomic<bool> stop{false};
    const TConversionProgress progress(nullptr, nullptr, &stop, "words");
    TLaidOutTrie laidOut(progress);
    const TPreorderTrie::TSubtrie& subtrie = laidOut.Preorder.Subtries.at(0);
    ASSERT_GT(subtrie.End - subtrie.Top, 2 * TStopPoll::Interval);
    laidOut.Trie.LayOutInPreorder(subtrie, laidOut.Preorder, progress);
    TNodeBuckets buckets(laidOut.Preorder.Size(), laidOut.Preorder.Subtries.size() + 1, false);
    TNodeClassifier classifier(laidOut.Preorder, buckets);
    stop = true;
    EXPECT_THROW(classifier.ClassifySubtrie(subtrie, progress), EConversionStopped);
    EXPECT_LT(classifier.Classified(), static_cast<std::int64_t>(subtrie.End - subtrie.Top - 1));
}

TEST(StagePolls, LayingOutASubtrieSeesAStop) {
    std::atomic<bool> stop{false};
    const TConversionProgress progress(nullptr, nullptr, &stop, "words");
    TLaidOutTrie laidOut(progress);
    stop = true;
    EXPECT_THROW(laidOut.Trie.LayOutInPreorder(laidOut.Preorder.Subtries.at(0), laidOut.Preorder, progress),
                 EConversionStopped);
}

}  // namespace
