// Reading in blocks: with blocks of a few bytes and segments of a few words,
// so that every list passes through many runs and merges, the lines shown,
// the node count and the sorted distinct words must be those of the literal
// reference, in any order of the words and on one thread or several.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "dictconv/Format.h"
#include "stages/BlockReading.h"

namespace dictconv::builder {

namespace {

struct TBlockResult {
    std::vector<std::string> Lines;
    std::int64_t NodeCount = 0;
    std::vector<std::string> Words;
};

// Reads list in blocks; with inFile, the set keeps its words in a scratch
// file from the first merge on, which must leave nothing behind once the
// set is gone (on Windows it is there, marked for deletion, while open).
TBlockResult ReadInBlocks(const std::string& list, unsigned threads, std::size_t blockBytes, std::size_t segmentWords,
                          bool inFile = false) {
    TBlockResult result;
    TConversionProgress progress([&](const std::string& text) { result.Lines.push_back("S:" + text); }, nullptr,
                                 nullptr, "words");
    TWordListReader reader(TWordListSource::Memory(list, "words"), nullptr, progress);
    support::TScratchDir dir;
    auto reading = std::make_unique<TBlockReader>(progress, threads, "words.DAW", blockBytes, blockBytes, segmentWords);
    TBlockReader& blocks = *reading;
    if (inFile) blocks.Words.KeepInMemoryUpTo(1, dir / "words.DAW");
    blocks.Read(reader);
    result.NodeCount = blocks.NodeCount;
    // Blocks that came in byte order are built as they come: their words
    // are spelled back from the graph.
    if (blocks.Graph) {
        TStopPoll poll(progress);
        blocks.Graph->SpellWords([&](std::string_view word) { result.Words.emplace_back(word); }, poll);
    }
    for (std::size_t i = 0; i < blocks.Words.Segments().size(); ++i) {
        if (blocks.Words.Segments()[i].InFile) blocks.Words.Load(i);
        TFrontCodedWords::TReader words(blocks.Words.Segments()[i].Words);
        while (words.Next()) result.Words.emplace_back(words.Word());
    }
    reading.reset();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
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
                const bool inFile = round % 4 == 3;
                const TBlockResult got = ReadInBlocks(list, threads, blockBytes, segmentWords, inFile);
                const std::string how = "round " + std::to_string(round) + ", threads " + std::to_string(threads) +
                                        ", blocks of " + std::to_string(blockBytes) + " bytes, segments of " +
                                        std::to_string(segmentWords) + " words" + (inFile ? ", in a file" : "") +
                                        ":\n" + list;
                ASSERT_EQ(got.Lines, lines) << how;
                ASSERT_EQ(got.NodeCount, nodes) << how;
                ASSERT_EQ(got.Words, expectedWords) << how;
            }
        }
    }
}

// Blocks that repeat a few words over and over set the repeats apart before
// they sort; the lines (each with its own spelling as read) and the words
// must stay those of the reference, whether the repeats are found in a
// block's first words or expected from the block before.
TEST(BlockReading, BlocksOfFewWordsReadOverAndOverShowTheReferencesLines) {
    std::mt19937 random(2301);
    const std::vector<std::string> few{"apple", "Apple", "APPLE", "app", "apples", "b", "banana", "bandana",
                                       "ban", "x'y", "\xC3\xA9t\xC3\xA9", "zz", "zzz"};
    for (int round = 0; round < 12; ++round) {
        std::string list;
        // Fresh words now and then, so that blocks of few repeats come too.
        for (int w = 0; w < 400; ++w) {
            if (round % 2 == 1 && random() % 3 == 0) {
                std::string word;
                for (int i = 1 + static_cast<int>(random() % 7); i > 0; --i) word += static_cast<char>('a' + random() % 26);
                list += word + "\n";
            } else {
                list += few[random() % (3 + round % (few.size() - 2))] + "\n";
            }
        }
        const auto reference = support::ReferenceConvertBytes(list);
        std::vector<std::string> lines;
        for (const std::string& event : reference.Events) {
            if (event == "S:Updating counts") break;
            lines.push_back(event);
        }
        for (const unsigned threads : {1u, 3u}) {
            for (const std::size_t blockBytes : {std::size_t{40}, std::size_t{300}, std::size_t{5000}}) {
                const TBlockResult got = ReadInBlocks(list, threads, blockBytes, 1 + round % 4, round % 3 == 2);
                const std::string how = "round " + std::to_string(round) + ", threads " + std::to_string(threads) +
                                        ", blocks of " + std::to_string(blockBytes) + " bytes:\n" + list;
                ASSERT_EQ(got.Lines, lines) << how;
                std::set<std::string> distinct;
                std::set<std::string> prefixes;
                for (std::size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
                    const std::string word = Folded(list.substr(at, end - at));
                    distinct.insert(word);
                    for (std::size_t length = 1; length <= word.size(); ++length) prefixes.insert(word.substr(0, length));
                }
                ASSERT_EQ(got.NodeCount, static_cast<std::int64_t>(prefixes.size())) << how;
                ASSERT_EQ(got.Words, std::vector<std::string>(distinct.begin(), distinct.end())) << how;
            }
        }
    }
}

}  // namespace

}  // namespace dictconv::builder
