// Reading the word list in blocks: each block's words are sorted into a run
// on a thread of their own while the next block is read, and the runs are
// merged in reading order into the sorted set of the distinct words. As each
// run is merged, the block's lines are shown: a line whenever the node count
// of the trie the words would make in reading order is a multiple of 100
// before it. A word adds to that count its letters beyond its longest common
// prefix with a word read before it: one of its own block (TWordBlock) or
// one of the set before the merge (TSortedWordSet). While the blocks come
// in byte order, one after another, their words go straight into the
// graph, so that a list in byte order is never kept whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConversionProgress.h"
#include "SortedGraph.h"
#include "SortedWordSet.h"
#include "WordBlock.h"
#include "WordListReading.h"

namespace dictconv::builder {

class TBlockReader {
public:
    TBlockReader(TConversionProgress& progress, unsigned threads, std::string dictionaryName);
    // The same with blocks of minBlockBytes to maxBlockBytes and segments
    // of the set of about segmentWords words (tests make them small).
    TBlockReader(TConversionProgress& progress, unsigned threads, std::string dictionaryName,
                 std::size_t minBlockBytes, std::size_t maxBlockBytes, std::size_t segmentWords);
    ~TBlockReader();
    TBlockReader(const TBlockReader&) = delete;
    TBlockReader& operator=(const TBlockReader&) = delete;

    // Reads every word of reader. After a failure to read, or a word the
    // format cannot hold, the blocks before it are still sorted, merged and
    // shown, as reading line by line would have shown them, and the failure
    // is thrown then; a stop is thrown at once.
    void Read(TWordListReader& reader);

    // The distinct folded words, in byte order; or, while every block so far
    // came after the ones before it, the graph they were built into as they
    // came (Words then holds none).
    TSortedWordSet Words;
    std::unique_ptr<TSortedGraphBuilder> Graph;
    // The nodes of the trie the words make.
    std::int64_t NodeCount = 0;
    // The words, repeats counted, with a byte outside a..z after folding.
    std::int64_t NonLetterWords = 0;

    // The bytes of a block: as many as were read before it, so that merging
    // the blocks costs a few times the words, not the words times the
    // blocks, between MinBlockBytes and MaxBlockBytes (half that on several
    // threads), so that the blocks and their scratch stay small. A merged block's
    // lines are shown about evenly while the next block is read. A pipe that
    // makes the reader wait ends its block at once, so that its lines are
    // shown while the writer takes its time.
    std::size_t BlockBytes(std::uint64_t readSoFar) const;
    static constexpr std::size_t MinBlockBytes = std::size_t{1} << 20;
    static constexpr std::size_t MaxBlockBytes = std::size_t{6} << 20;

private:
    // A block being sorted on a thread of its own (none on one thread),
    // which is joined when it goes.
    struct TPending {
        std::unique_ptr<TWordBlock> Block;
        std::exception_ptr Failure;
        std::thread Sorter;

        TPending() = default;
        TPending(const TPending&) = delete;
        TPending& operator=(const TPending&) = delete;
        ~TPending() {
            if (Sorter.joinable()) Sorter.join();
        }
    };

    // Starts sorting the block; finishes the oldest blocks while more are
    // sorting than there are threads.
    void Submit(std::unique_ptr<TWordBlock> block);
    // Merges the oldest block's run into the set, or builds its words, and
    // shows its lines.
    void FinishOldest();
    void BuildSortedBlock(TWordBlock& block);
    void MergeBlock(TWordBlock& block);
    // Shows the first count lines of the merged blocks not shown yet.
    void ShowLines(std::size_t count);
    // Builds the set's words into Graph and frees them.
    void BuildWords();
    // Spells Graph's words back into the set, for a block that does not come
    // after them.
    void SpellWords();
    void FinishAll();
    // The blocks sorted at once, one of them on the reading thread: a few
    // keep the reader busy, and more would only add to the memory.
    unsigned Sorters() const { return std::min(Threads_, 3u); }

    TConversionProgress& Progress_;
    unsigned Threads_;
    std::string DictionaryName_;
    std::size_t MinBlockBytes_;
    std::size_t MaxBlockBytes_;
    std::deque<std::string> Lines_;  // the merged blocks' lines to show, in order
    std::size_t LineEvery_ = 1;      // words to read between two of them
    std::size_t SinceLine_ = 0;
    std::size_t NextBlockBytes_ = 0;
    bool Building_ = true;    // the words are built as they come
    bool RepeatsLikely_ = false;  // the block merged last held more repeats than distinct words
    std::string BuiltLast_;   // the last word built
    std::deque<std::unique_ptr<TPending>> Pending_;  // in reading order
    std::vector<std::unique_ptr<TWordBlock>> Free_;   // merged blocks, for the next words
};

}  // namespace dictconv::builder
