// Reading the word list in blocks sorted into runs.
#include "BlockReading.h"

#include <algorithm>
#include <utility>

#include "SortedGraph.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

TBlockReader::TBlockReader(TConversionProgress& progress, unsigned threads, std::string dictionaryName)
    : TBlockReader(progress, threads, std::move(dictionaryName), MinBlockBytes, MaxBlockBytes,
                   TSortedWordSet::SegmentWords) {}

TBlockReader::TBlockReader(TConversionProgress& progress, unsigned threads, std::string dictionaryName,
                           std::size_t minBlockBytes, std::size_t maxBlockBytes, std::size_t segmentWords)
    : Words(segmentWords),
      Progress_(progress),
      Threads_(std::max(threads, 1u)),
      DictionaryName_(std::move(dictionaryName)),
      MinBlockBytes_(minBlockBytes),
      MaxBlockBytes_(maxBlockBytes) {}

TBlockReader::~TBlockReader() = default;

std::size_t TBlockReader::BlockBytes(std::uint64_t readSoFar) const {
    // Every sorter has a block at once: on several, each takes half of what
    // one would, so that the memory stays near that of one thread while the
    // merges, each of the whole set, stay few.
    const std::size_t most = std::max(MinBlockBytes_, MaxBlockBytes_ / std::min(Sorters(), 2u));
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(readSoFar, MinBlockBytes_, most));
}

void TBlockReader::Read(TWordListReader& reader) {
    TStopPoll poll(Progress_);
    const auto newBlock = [&] {
        if (Free_.empty()) return std::make_unique<TWordBlock>();
        std::unique_ptr<TWordBlock> block = std::move(Free_.back());
        Free_.pop_back();
        return block;
    };
    auto block = newBlock();
    const std::uint64_t listSize = reader.SizeHint();
    std::uint64_t readSoFar = 0;
    std::size_t blockBytes = BlockBytes(0);
    NextBlockBytes_ = blockBytes;
    try {
        std::string_view word;
        for (;;) {
            // A list of unknown size may be a pipe that makes the reader
            // wait: what was read is shown first.
            const bool returnBeforeWaiting = listSize == 0 && (block->Count() > 0 || !Pending_.empty());
            if (!reader.NextWord(word, poll, returnBeforeWaiting)) {
                if (!reader.Waiting()) break;
                if (block->Count() > 0) Submit(std::exchange(block, newBlock()));
                FinishAll();
                ShowLines(Lines_.size());
                Progress_.StopIfRequested();  // before a read that may wait long
                continue;
            }
            poll.Step();
            block->Add(word);
            readSoFar += word.size() + 1;
            if (!Lines_.empty() && ++SinceLine_ >= LineEvery_) ShowLines(1);
            if (block->Bytes() >= blockBytes) {
                Submit(std::exchange(block, newBlock()));
                // Blocks in byte order go straight into the graph and cost no
                // merge: small ones keep the memory small.
                blockBytes = Building_ ? MinBlockBytes_ : BlockBytes(readSoFar);
                NextBlockBytes_ = blockBytes;
            }
        }
    } catch (const EStopped&) {
        throw;
    } catch (...) {
        if (block->Count() > 0) Submit(std::move(block));
        FinishAll();
        ShowLines(Lines_.size());
        throw;
    }
    if (block->Count() > 0) Submit(std::move(block));
    FinishAll();
    ShowLines(Lines_.size());
}

void TBlockReader::ShowLines(std::size_t count) {
    SinceLine_ = 0;
    for (; count > 0 && !Lines_.empty(); --count) {
        Progress_.ShowStatus(Lines_.front());
        Lines_.pop_front();
    }
}

void TBlockReader::Submit(std::unique_ptr<TWordBlock> block) {
    auto pending = std::make_unique<TPending>();
    block->RepeatsLikely = RepeatsLikely_;
    pending->Block = std::move(block);
    if (Threads_ <= 1) {
        TStopPoll poll(Progress_);
        pending->Block->Sort(poll);
    } else {
        TPending* job = pending.get();
        const TConversionProgress& progress = Progress_;
        job->Sorter = std::thread([job, &progress] {
            try {
                TStopPoll poll(progress);
                job->Block->Sort(poll);
            } catch (...) {
                job->Failure = std::current_exception();
            }
        });
    }
    Pending_.push_back(std::move(pending));
    // One thread reads while the others sort.
    while (Pending_.size() >= Sorters()) FinishOldest();
}

void TBlockReader::FinishAll() {
    while (!Pending_.empty()) FinishOldest();
}

void TBlockReader::FinishOldest() {
    const std::unique_ptr<TPending> pending = std::move(Pending_.front());
    Pending_.pop_front();
    if (pending->Sorter.joinable()) pending->Sorter.join();
    if (pending->Failure) std::rethrow_exception(pending->Failure);
    TWordBlock& block = *pending->Block;
    if (block.Sorted() && Building_ && (block.Count() == 0 || Words.Before(block.Word(0)))) {
        BuildSortedBlock(block);
    } else {
        if (block.Sorted()) block.MakeSortedRun();
        MergeBlock(block);
        // A list read over and over again.
        RepeatsLikely_ = block.Run.Count() * 2 < block.Count();
    }
    NonLetterWords += block.NonLetterWords;
    block.Clear();
    Free_.push_back(std::move(pending->Block));
}

// A block in byte order after every word before it: each word's nearest
// word read before it is the one before it, or, for its first, the last
// word of the blocks before; its words go into the graph at once.
void TBlockReader::BuildSortedBlock(TWordBlock& block) {
    ShowLines(Lines_.size());
    if (!Graph) Graph = std::make_unique<TSortedGraphBuilder>(DictionaryName_);
    TStopPoll poll(Progress_);
    const std::size_t count = block.Count();
    std::size_t distinct = 0;
    std::size_t previousLength = 0;
    for (std::size_t i = 0; i < count; ++i) {
        poll.Step();
        const std::string_view word = block.Word(i);
        const std::uint32_t shared =
            i > 0 ? block.SharedWithBefore(i) : Words.Count() == 0 ? 0 : CommonPrefix(Words.Last(), word);
        if (NodeCount % 100 == 0) Progress_.ShowStatus(std::string(block.Line(i)));
        const bool repeat = i > 0 && shared == word.size() && word.size() == previousLength;
        previousLength = word.size();
        if (repeat) continue;
        Graph->AddNextWord(shared, word, poll);
        NodeCount += static_cast<std::int64_t>(word.size() - shared);
        ++distinct;
    }
    if (static_cast<std::uint64_t>(NodeCount) > MaxNodes) RefuseTooManyRecords(DictionaryName_);
    if (count > 0) {
        Words.CountTakenOut(distinct, block.Word(count - 1));
        BuiltLast_ = block.Word(count - 1);
    }
}

// Merges the block's run into the set, and shows its lines.
void TBlockReader::MergeBlock(TWordBlock& block) {
    ShowLines(Lines_.size());
    TBlockVector<std::uint32_t> setShared(block.Run.Count());
    if (Building_ && !block.Run.Empty()) {
        TFrontCodedWords::TReader first(block.Run);
        first.Next();
        if (!Words.Before(first.Word())) SpellWords();
    }
    Words.Merge(block.Run, block.RunLast, setShared.data(), Threads_, Progress_);
    if (Building_) BuildWords();
    TStopPoll poll(Progress_);
    const std::size_t count = block.Count();
    for (std::size_t i = 0; i < count; ++i) {
        poll.Step();
        if (NodeCount % 100 == 0) Lines_.emplace_back(block.Line(i));
        NodeCount += static_cast<std::int64_t>(block.Word(i).size() -
                                               std::max(block.Earlier[i], setShared[block.RunIndex[i]]));
    }
    // The lines are shown while the next block is read, about evenly.
    const std::size_t wordBytes = std::max<std::size_t>(1, block.Bytes() / std::max<std::size_t>(1, count));
    LineEvery_ = std::max<std::size_t>(1, NextBlockBytes_ / wordBytes / (Lines_.size() + 1));
    if (static_cast<std::uint64_t>(NodeCount) > MaxNodes) RefuseTooManyRecords(DictionaryName_);
}

void TBlockReader::BuildWords() {
    if (!Graph) Graph = std::make_unique<TSortedGraphBuilder>(DictionaryName_);
    TStopPoll poll(Progress_);
    for (std::size_t i = 0; i < Words.Segments().size(); ++i) {
        if (Words.Segments()[i].InFile) Words.Load(i);
        TFrontCodedWords::TReader reader(Words.Segments()[i].Words);
        bool first = true;
        while (reader.Next()) {
            const std::string_view word = reader.Word();
            Graph->AddNextWord(first ? CommonPrefix(BuiltLast_, word) : reader.Shared(), word, poll);
            first = false;
        }
        BuiltLast_ = reader.Word();
        Words.Release(i);
    }
    Words.ForgetSegments();
}

void TBlockReader::SpellWords() {
    Building_ = false;
    if (!Graph) return;
    TStopPoll poll(Progress_);
    TFrontCodedWords words;
    std::string first;
    std::string previous;
    Graph->SpellWords([&](std::string_view word) {
        if (words.Empty()) first = word;
        words.Append(words.Empty() ? 0 : CommonPrefix(previous, word), word);
        previous = word;
    }, poll);
    Graph.reset();
    std::string().swap(BuiltLast_);
    Words.PutBack(std::move(words), std::move(first));
}

}  // namespace dictconv::builder
