// The conversion run: the phases in order, each handing its output to the
// next. Every stage is a type of its own in stages/, knowing nothing of the
// run; the run hands each its input and the notifications (one
// TConversionProgress, which also polls the caller's stop).
//
//   phase (status text)       entry here        stage                 output
//   reading (the lines)       ReadWordList      TWordListReader       words, or pieces of them for threads
//                                               TSortedGraphBuilder   for words in byte order, read line by
//                                                                     line: the classes (TNodeClasses) at once
//                                               TWordTrie             else the letter trie, NodeCount
//   "Updating counts"         ComputeHeights    TWordTrie             one thread: a walk of the trie in preorder
//                                               TSortedGraphBuilder   ... classified list by list (TNodeClasses)
//                                               TWordTrie             threads: the trie in preorder (TPreorderTrie)
//                                               TNodeClassifier       ... classes of equal nodes (TNodeClasses)
//   "Combining nodes"         CombineNodes      (none)                the merge's 432 progress values
//   "Writing dictionary"      Run               TDictionaryWriter     the file and its header record
//   "Computing offsets"       ComputeOffsets    TNumbering            record numbers of the stored lists
//   "Writing nodes"           WriteNodes        TRecordWriter         the records
//   "Conversion complete."    Run               TDictionaryWriter     the file moved into place
#include "MakeDawg.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "DawgFormat.h"
#include "FileIo.h"
#include "PhaseTexts.h"
#include "SystemCores.h"
#include "SystemFile.h"
#include "stages/ConversionProgress.h"
#include "stages/NodeClasses.h"
#include "stages/Numbering.h"
#include "stages/RecordWriting.h"
#include "stages/SortedGraph.h"
#include "stages/TaskRunner.h"
#include "stages/WordListReading.h"
#include "stages/WordTrie.h"

namespace {

// The cores this process may run on (a process pinned to one core builds on
// one thread: more threads would only take turns on it), at most 8.
unsigned UsableCores() { return std::min(SystemCores::UsableCores(), 8u); }

// One conversion: made fresh for every run, so runs never share state.
class TConversion {
public:
    TConversion(const TWordListSource& source, TStatusProc status, TProgressProc progress, TConvertStats& stats,
                const TConvertOptions& options)
        : Source_(source),
          Progress_(std::move(status), std::move(progress), options.StopRequested, source.Name()),
          Stats_(stats),
          Threads_(options.Threads != 0 ? options.Threads : UsableCores()),
          ParallelFrom_(options.ParallelFrom),
          KeepOnly_(options.KeepOnlyLetters),
          Trie_(source.Name()) {}

    void Run(const TDictionaryTarget& target);

private:
    void ReadWordList();
    bool ReadInByteOrder(TWordListReader& reader);
    void ComputeHeights();
    void CombineNodes();

    TWordListSource Source_;
    TConversionProgress Progress_;
    TConvertStats& Stats_;
    unsigned Threads_;
    std::uint64_t ParallelFrom_;
    TLetterSet KeepOnly_;

    TWordTrie Trie_;
    bool ClassesRead_ = false;  // the classes came from TSortedGraphBuilder
    std::int64_t NodeCount = 0;
    TNodeClasses Classes_;
    TNumbering Numbering_;
};

// Reads the word list into the trie, showing a line whenever the node count
// before it is a multiple of 100. A small list, or one of unknown size such
// as a pipe, is built line by line as it is read: a file first as a list in
// byte order, straight into classes, until a word comes out of order. A
// large one is read whole first and split into lines and built on several
// threads, and then the lines are shown that line-by-line building would
// have shown; a failure while reading then comes after the lines read
// before it.
void TConversion::ReadWordList() {
    auto reader = std::make_unique<TWordListReader>(Source_, &KeepOnly_);
    if (reader->ReadsWhole(Threads_, ParallelFrom_)) {
        const std::vector<TPiece> pieces = reader->ReadPieces(Threads_, ParallelFrom_, Progress_);
        Trie_.AddPieces(pieces, Threads_, Progress_);
    } else if (!reader->CanReadAgain() || !ReadInByteOrder(*reader)) {
        TStopPoll poll(Progress_);
        std::string_view word;
        if (reader->CanReadAgain()) {
            // Not in byte order: the words before the first out of order are
            // read again into the trie, that word too (its line was shown).
            const std::int64_t inOrder = reader->Tally().Words - 1;
            reader->Close();
            reader = std::make_unique<TWordListReader>(Source_, &KeepOnly_);
            for (std::int64_t i = 0; i <= inOrder && reader->NextWord(word, poll); ++i) Trie_.AddWord(word, poll);
        }
        while (reader->NextWord(word, poll)) {
            if (Trie_.NodeCount % 100 == 0) Progress_.ShowStatus(std::string(word));
            Trie_.AddWord(word, poll);
        }
        Trie_.FinishAdding();
    }
    const TLineTally& tally = reader->Tally();
    Stats_.LinesRead = tally.Lines;
    Stats_.EmptyLines = tally.EmptyLines;
    Stats_.WordsAdded = tally.Words;
    Stats_.LeftOutWords = tally.LeftOut;
    Stats_.LongestWord = tally.Longest;
    Stats_.FirstNonLetterLine = tally.FirstNonLetterLine;
    Stats_.FirstNonLetterWord = tally.FirstNonLetterWord;
    if (!ClassesRead_) {
        Stats_.DuplicateWords = Trie_.Duplicates();
        Stats_.NonLetterWords = Trie_.NonLetterWords();
    }
    reader->ThrowIfFailed();
    if (!ClassesRead_) {
        Trie_.CheckSize();
        NodeCount = Trie_.NodeCount;
    }
    Stats_.TrieNodes = NodeCount;
}

// Builds the classes straight from the words while they come in byte order;
// false at the first word out of order, which has then been read (and its
// line shown) but not added.
bool TConversion::ReadInByteOrder(TWordListReader& reader) {
    TSortedGraphBuilder graph;
    TStopPoll poll(Progress_);
    std::string_view word;
    while (reader.NextWord(word, poll)) {
        if (graph.NodeCount % 100 == 0) Progress_.ShowStatus(std::string(word));
        if (!graph.AddWord(word, poll)) return false;
    }
    Classes_ = graph.Finish(poll);
    ClassesRead_ = true;
    NodeCount = graph.NodeCount;
    Stats_.DuplicateWords = graph.Duplicates;
    Stats_.NonLetterWords = graph.NonLetterWords;
    return true;
}

// "Updating counts": files every node of the trie into its class, children
// and following nodes first, which settles the groups of equal nodes (and so
// their heights) and their representatives. On one thread the trie is
// walked in preorder and each list classified as it closes; on several, the
// trie is laid out in preorder, so that a node's first child is the node
// after it, and the subtries below the top-level nodes are laid out and
// classified in parallel, each by one thread, the top-level list after them.
// One progress tick per node. Releases the trie.
void TConversion::ComputeHeights() {
    if (ClassesRead_) {  // classified while read: only the ticks are left
        Progress_.ProgressTicksUpTo(NodeCount);
        return;
    }
    const unsigned threads = static_cast<std::uint64_t>(NodeCount) * 8 < ParallelFrom_ ? 1 : Threads_;
    if (threads <= 1) {
        // On one thread the trie is walked in preorder and each list
        // classified as it closes, as a list in byte order is read: no
        // preorder layout. The ticks come once the walk is done, as they
        // would from the one classifying thread.
        // Room for a class every eighth node to start with: far fewer
        // classes than nodes, as a rule.
        TSortedGraphBuilder graph(static_cast<std::size_t>(NodeCount / 8), static_cast<std::size_t>(NodeCount));
        TStopPoll poll(Progress_);
        const std::vector<TPreorderTrie::TSubtrie> subtries = Trie_.Subtries();
        if (!subtries.empty()) graph.OpenList();  // the top-level list
        for (const TPreorderTrie::TSubtrie& subtrie : subtries) Trie_.WalkInPreorder(subtrie, graph, poll);
        Classes_ = graph.Finish(poll);
        Progress_.ProgressTicksUpTo(NodeCount);
        return;
    }
    TPreorderTrie preorder = Trie_.StartPreorderLayout();
    const bool oneThread = preorder.Subtries.size() <= 1;
    TNodeBuckets NodeBuckets(preorder.Size(), preorder.Subtries.size() + 1, oneThread);
    TNodeClassifier classifier(preorder, NodeBuckets);

    std::vector<TPreorderTrie::TSubtrie> order = preorder.Subtries;
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.End - a.Top > b.End - b.Top; });
    RunTasks(order.size(), threads, [&](std::size_t i) {
        Trie_.LayOutInPreorder(order[i], preorder, Progress_);
        classifier.ClassifySubtrie(order[i], Progress_);
    }, [&] { Progress_.ProgressTicksUpTo(classifier.Classified()); });

    for (std::size_t i = preorder.Subtries.size(); i-- > 0;) {
        classifier.ClassifyTopLevel(preorder.Subtries[i]);
        Progress_.ProgressTick();
    }
    Classes_ = classifier.Finish(Progress_);
}

// Reports the merge's 432 bucket slots. The groups of equal nodes and their
// representatives were settled while classifying.
void TConversion::CombineNodes() {
    constexpr int Slots = 16 * 27;
    for (int slot = 0; slot < Slots; ++slot) Progress_.ShowProgress(slot * 100 / Slots);
}

void TConversion::Run(const TDictionaryTarget& target) {
    using TSourceKind = TWordListSource::TKind;
    using TTargetKind = TDictionaryTarget::TKind;
    const std::string& dictionaryName = target.Name();
    if (Source_.Kind() == TSourceKind::File && Source_.Name().empty()) throw EInOutError(3, Source_.Name());
    if (target.Kind() == TTargetKind::File && dictionaryName.empty()) throw EInOutError(3, dictionaryName);
    if (Source_.Kind() == TSourceKind::File && target.Kind() == TTargetKind::File)
        MakeDawgIo::RefuseSameFile(Source_.Name(), dictionaryName);

    ReadWordList();
    Progress_.NodeCount = NodeCount;

    Progress_.ShowStatus(PhaseTexts::UpdatingCounts);
    Progress_.StartTicks();
    ComputeHeights();

    Progress_.ShowStatus(PhaseTexts::CombiningNodes);
    CombineNodes();

    Progress_.ShowStatus(PhaseTexts::WritingDictionary);
    MakeDawgIo::TDictionaryWriter writer;
    switch (target.Kind()) {
        case TTargetKind::File: writer.Create(dictionaryName); break;
        case TTargetKind::StandardOutput: writer.CreateForStandardOutput(); break;
        case TTargetKind::Memory: writer.CreateInMemory(*target.Bytes()); break;
    }
    std::uint8_t header[DawgFormat::RecordSize];
    DawgFormat::StoreRecord(DawgFormat::HeaderRecord, header);
    writer.Write(header, sizeof header);

    Progress_.ShowStatus(PhaseTexts::ComputingOffsets);
    Progress_.StartTicks();
    Numbering_.ComputeOffsets(Classes_, Progress_, dictionaryName);
    Stats_.StoredLists = static_cast<std::int64_t>(Numbering_.ListOrder().size());
    Stats_.Records = Numbering_.Records();

    Progress_.ShowStatus(PhaseTexts::WritingNodes);
    Progress_.StartTicks();
    TRecordWriter(Classes_, Numbering_).WriteNodes(writer, Progress_, Threads_, ParallelFrom_);

    // A stop asked for up to here, the final -1 included, still ends the
    // run with nothing written; once the dictionary starts to replace the
    // target, the run completes.
    Progress_.ShowProgress(-1);
    Progress_.StopIfRequested();
    writer.Commit();
    Stats_.BytesWritten = static_cast<std::int64_t>(writer.BytesWritten());
    Progress_.ShowStatus(PhaseTexts::ConversionComplete, TConversionProgress::TStop::Ignored);
}

}  // namespace

TWordListSource TWordListSource::File(std::string fileName) {
    return TWordListSource(TKind::File, std::move(fileName), {});
}

TWordListSource TWordListSource::StandardInput() {
    return TWordListSource(TKind::StandardInput, SystemFiles::StandardInputName, {});
}

TWordListSource TWordListSource::Memory(std::string_view bytes, std::string displayName) {
    return TWordListSource(TKind::Memory, std::move(displayName), bytes);
}

TDictionaryTarget TDictionaryTarget::File(std::string fileName) {
    return TDictionaryTarget(TKind::File, std::move(fileName), nullptr);
}

TDictionaryTarget TDictionaryTarget::StandardOutput() {
    return TDictionaryTarget(TKind::StandardOutput, SystemFiles::StandardOutputName, nullptr);
}

TDictionaryTarget TDictionaryTarget::Memory(std::vector<std::uint8_t>& bytes, std::string displayName) {
    return TDictionaryTarget(TKind::Memory, std::move(displayName), &bytes);
}

TConvertStats ConvertWordList(const TWordListSource& Source, const TDictionaryTarget& Target, TStatusProc Status,
                              TProgressProc Progress, const TConvertOptions& Options) {
    TConvertStats stats;
    TConversion conversion(Source, std::move(Status), std::move(Progress), stats, Options);
    conversion.Run(Target);
    return stats;
}

TConvertStats ConvertWordList(const std::string& WordListName, const std::string& DictionaryName, TStatusProc Status,
                              TProgressProc Progress, const TConvertOptions& Options) {
    return ConvertWordList(TWordListSource::File(WordListName), TDictionaryTarget::File(DictionaryName),
                           std::move(Status), std::move(Progress), Options);
}
