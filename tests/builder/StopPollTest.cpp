// The stop polls of the long loops that no notification interrupts: a stop
// raised just before such a loop ends it by the loop's own poll. Where the
// loop runs on a stage's thread, the stage is run by itself; where it runs
// in a conversion, the work after the loop would fail, so that a stop seen
// only after the loop ends the conversion with that failure instead.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "MakeDawg.h"
#include "stages/ConversionProgress.h"
#include "stages/NodeClasses.h"
#include "stages/WordTrie.h"
#ifndef _WIN32
#include "InputPipe.h"
#endif

namespace {

// A word of 200,000 letters, whose line is shown as the first, and one too
// long for the format, which is refused as soon as it is read. The stop is
// raised when the first line is shown: the first word's letters must see it.
void ExpectTheLongWordStopped(const TWordListSource& source) {
    std::atomic<bool> stop{false};
    TConvertOptions options;
    options.Threads = 1;
    options.StopRequested = &stop;
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(ConvertWordList(source, TDictionaryTarget::Memory(bytes), [&](const std::string&) { stop = true; },
                                 nullptr, options),
                 EConversionStopped)
        << source.Name();
}

const std::string LongWords = std::string(200'000, 'a') + "\n" + std::string(4'194'304, 'b') + "\n";

TEST(StopPolls, ALongWordInByteOrderSeesAStop) {
    ExpectTheLongWordStopped(TWordListSource::Memory(LongWords, "words"));
}

#ifndef _WIN32
TEST(StopPolls, ALongWordIntoTheTrieSeesAStop) {
    TInputPipe input(LongWords);  // read once, into the trie
    ExpectTheLongWordStopped(TWordListSource::StandardInput());
}
#endif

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

TEST(StopPolls, ClassifyingASubtrieOnAThreadSeesAStop) {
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

TEST(StopPolls, LayingOutASubtrieSeesAStop) {
    std::atomic<bool> stop{false};
    const TConversionProgress progress(nullptr, nullptr, &stop, "words");
    TLaidOutTrie laidOut(progress);
    stop = true;
    EXPECT_THROW(laidOut.Trie.LayOutInPreorder(laidOut.Preorder.Subtries.at(0), laidOut.Preorder, progress),
                 EConversionStopped);
}

}  // namespace
