// Reading in blocks: with blocks of a few bytes and segments of a few words,
// so that every list passes through many runs and merges, the lines shown,
// the node count and the sorted distinct words must be those of the literal
// reference, in any order of the words and on one thread or several.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ReferenceDawg.h"
#include "dictconv/Format.h"
#include "stages/BlockReading.h"

namespace dictconv::builder {

namespace {

struct TBlockResult {
    std::vector<std::string> Lines;
    std::int64_t NodeCount = 0;
    std::vector<std::string> Words;
};

TBlockResult ReadInBlocks(const std::string& list, unsigned threads, std::size_t blockBytes, std::size_t segmentWords) {
    TBlockResult result;
    TConversionProgress progress([&](const std::string& text) { result.Lines.push_back("S:" + text); }, nullptr,
                                 nullptr, "words");
    TWordListReader reader(TWordListSource::Memory(list, "words"), nullptr, progress);
    TBlockReader blocks(progress, threads, "words.DAW", blockBytes, blockBytes, segmentWords);
    blocks.Read(reader);
    result.NodeCount = blocks.NodeCount;
    // Blocks that came in byte order are built as they come: their words
    // are spelled back from the graph.
    if (blocks.Graph) {
        TStopPoll poll(progress);
        blocks.Graph->SpellWords([&](std::string_view word) { result.Words.emplace_back(word); }, poll);
    }
    for (const TSortedWordSet::TSegment& segment : blocks.Words.Segments()) {
        TFrontCodedWords::TReader words(segment.Words);
        while (words.Next()) result.Words.emplace_back(words.Word());
    }
    return result;
}

std::string Folded(const std::string& word) {
    std::string folded = word;
    for (char& c : folded) c = static_cast<char>(format::FoldLetter(static_cast<std::uint8_t>(c)));
    return folded;
}

TEST(BlockReading, ManySmallBlocksShowTheReferencesLinesAndKeepEveryWord) {
    std::mt19937 random(2300);
    const std::string alphabets[] = {"ab", "abc", "aAbB", "abcdefghijklmnopqrstuvwxyz", "xy'- \x80\xFF"};
    for (int round = 0; round < 150; ++round) {
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        std::vector<std::string> words;
        for (int w = 1 + static_cast<int>(random() % 150); w > 0; --w) {
            std::string word;
            if (!words.empty() && random() % 4 == 0) {
                word = words[random() % words.size()];  // a repeat, or a start of one
                if (random() % 2) word.resize(1 + random() % word.size());
            } else {
                for (int i = 1 + static_cast<int>(random() % (round % 3 == 0 ? 20 : 6)); i > 0; --i)
                    word += alphabet[random() % alphabet.size()];
            }
            words.push_back(word);
        }
        // In byte order, in byte order but for a few words, or as they came.
        if (round % 3 != 2)
            std::sort(words.begin(), words.end(),
                      [](const std::string& a, const std::string& b) { return Folded(a) < Folded(b); });
        if (round % 3 == 1)
            for (int k = 0; k < 3; ++k) std::swap(words[random() % words.size()], words[random() % words.size()]);
        std::string list;
        for (const std::string& word : words) list += word + "\n";

        const auto reference = support::ReferenceConvertBytes(list);
        std::vector<std::string> lines;
        for (const std::string& event : reference.Events) {
            if (event == "S:Updating counts") break;
            lines.push_back(event);
        }
        std::set<std::string> distinct;
        std::int64_t nodes = 0;
        std::set<std::string> prefixes;
        for (const std::string& word : words) {
            distinct.insert(Folded(word));
            for (std::size_t length = 1; length <= word.size(); ++length) prefixes.insert(Folded(word).substr(0, length));
        }
        nodes = static_cast<std::int64_t>(prefixes.size());
        const std::vector<std::string> expectedWords(distinct.begin(), distinct.end());
        for (const unsigned threads : {1u, 3u}) {
            for (const std::size_t blockBytes : {std::size_t{1}, std::size_t{13}}) {
                const std::size_t segmentWords = 1 + round % 5;
                const TBlockResult got = ReadInBlocks(list, threads, blockBytes, segmentWords);
                const std::string how = "round " + std::to_string(round) + ", threads " + std::to_string(threads) +
                                        ", blocks of " + std::to_string(blockBytes) + " bytes, segments of " +
                                        std::to_string(segmentWords) + " words:\n" + list;
                ASSERT_EQ(got.Lines, lines) << how;
                ASSERT_EQ(got.NodeCount, nodes) << how;
                ASSERT_EQ(got.Words, expectedWords) << how;
            }
        }
    }
}

}  // namespace

}  // namespace dictconv::builder
