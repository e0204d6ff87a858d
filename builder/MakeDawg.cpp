// The conversion run: the phases in order, each handing its output to the
// next. Every stage is a type of its own in stages/, knowing nothing of the
// run; the run hands each its input and the notifications (one
// TConversionProgress, which also polls the caller's stop).
//
//   phase (status text)       entry here        stage                 output
//   reading (the lines)       ReadWordList      TWordListReader       words, or pieces of them for threads
//                                               TSortedGraphBuilder   for words in byte order, read line by
//                                                                     line: the classes (TNodeClasses) at once
//                             ReadInAnyOrder    TWordSorter           a file's words in any other order, read
//                                                                     line by line: kept and sorted (buckets
//                                                                     on threads), NodeCount
//                                               TWordTrie             else (threads, a pipe, or past the
//                                                                     sorter's room) the letter trie, NodeCount
//   "Updating counts"         ClassifyNodes     TSortedGraphBuilder   sorted words: classified as in byte order
//                                               TWordTrie             one thread: a walk of the trie in preorder
//                                               TSortedGraphBuilder   ... classified list by list (TNodeClasses)
//                                               TWordTrie             threads: the trie in preorder (TPreorderTrie)
//                                               TNodeClassifier       ... classes of equal nodes (TNodeClasses)
//   "Combining nodes"         ShowMergeSlots    (none)                the merge's 432 progress values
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

#include "DictionaryWriter.h"
#include "PhaseTexts.h"
#include "SystemCores.h"
#include "SystemFile.h"
#include "SystemPaths.h"
#include "SystemReplacement.h"
#include "dictconv/Format.h"
#include "stages/ConversionProgress.h"
#include "stages/NodeClasses.h"
#include "stages/Numbering.h"
#include "stages/RecordWriting.h"
#include "stages/SortedGraph.h"
#include "stages/TaskRunner.h"
#include "stages/WordListReading.h"
#include "stages/WordSorting.h"
#include "stages/WordTrie.h"

namespace dictconv::builder {

namespace {

// The cores this process may run on (a process pinned to one core builds on
// one thread: more threads would only take turns on it), at most 8.
unsigned SortingCores() {
    return std::min(platform::UsableCores(), 8u);
}

// The threads of the run's threaded phases. On two cores, one thread: a list
// in any order sorted (its buckets on both) and built on one is faster than
// its trie built on two, and takes less memory.
unsigned UsableCores() {
    const unsigned cores = SortingCores();
    return cores <= 2 ? 1 : cores;
}

// One conversion: made fresh for every run, so runs never share state.
class TConversion {
public:
    TConversion(const TWordListSource& source, TStatusProc status, TProgressProc progress, TConvertStats& stats,
                const TConvertOptions& options)
        : Source_(source),
          Progress_(std::move(status), std::move(progress), options.StopRequested, source.Name()),
          Stats_(stats),
          Threads_(options.Threads != 0 ? options.Threads : UsableCores()),
          SortThreads_(options.Threads != 0 ? options.Threads : SortingCores()),
          ParallelFrom_(options.ParallelFrom),
          KeepOnly_(options.KeepOnlyLetters),
          Trie_(source.Name()) {}

    void Run(const TDictionaryTarget& target);

private:
    void RefuseSameFile(const TDictionaryTarget& target) const;
    void CheckTarget() const;
    void ReadWordList();
    bool ReadInByteOrder(TWordListReader& reader);
    void ReadInAnyOrder(TWordListReader& reader, std::size_t shown, bool keep);
    void ClassifyNodes();
    void ShowMergeSlots();

    // A word with more letters than the format holds records cannot be
    // stored: its line ends reading as soon as it passes that length.
    void RefuseLongWord(const TWordListReader& reader) const {
        if (reader.Tally().TooLongLine != 0) RefuseTooManyRecords(DictionaryName_);
    }

    TWordListSource Source_;
    // Set by Run.
    const TDictionaryTarget* Target_ = nullptr;
    std::string DictionaryName_;
    TConversionProgress Progress_;
    TConvertStats& Stats_;
    unsigned Threads_;
    unsigned SortThreads_;  // the threads that sort a list's buckets
    std::uint64_t ParallelFrom_;
    TLetterSet KeepOnly_;

    TWordTrie Trie_;
    bool ClassesRead_ = false;  // the classes came from TSortedGraphBuilder
    TWordSorter Sorter_;
    bool WordsSorted_ = false;  // the words are in Sorter_, sorted
    std::int64_t NodeCount = 0;
    TNodeClasses Classes_;
    TNumbering Numbering_;
};

// Reads the word list, showing a line whenever the node count of the trie
// the words make in reading order is a multiple of 100 before it. A small
// list, or one of unknown size such as a pipe, is read line by line. A file
// is read first as a list in byte order, straight into classes, until a word
// comes out of order; then its words are kept and sorted in memory, or, past
// TWordSorter::MaxBytes, go into the trie. A pipe, which may run on for as
// long as its writer likes, goes into the trie, its lines shown as they
// come. A large one is read whole first and split into lines and built on several
// threads, and then the lines are shown that line-by-line building would
// have shown; a failure while reading then comes after the lines read
// before it.
void TConversion::ReadWordList() {
    auto reader = std::make_unique<TWordListReader>(Source_, &KeepOnly_, Progress_);
    CheckTarget();
    if (reader->ReadsWhole(Threads_, ParallelFrom_)) {
        const std::vector<TPiece> pieces = reader->ReadPieces(Threads_, ParallelFrom_, Progress_);
        Trie_.AddPieces(pieces, Threads_, Progress_);
    } else if (!reader->CanReadAgain()) {
        ReadInAnyOrder(*reader, 0, false);
    } else if (!ReadInByteOrder(*reader)) {
        // Not in byte order: the list is read again from its start, the
        // lines up to the first word out of order already shown.
        const auto shown = static_cast<std::size_t>(reader->Tally().Words);
        reader->Close();
        reader = std::make_unique<TWordListReader>(Source_, &KeepOnly_, Progress_);
        ReadInAnyOrder(*reader, shown, true);
    }
    RefuseLongWord(*reader);
    const TLineTally& tally = reader->Tally();
    Stats_.LinesRead = tally.Lines;
    Stats_.EmptyLines = tally.EmptyLines;
    Stats_.WordsAdded = tally.Words;
    Stats_.LeftOutWords = tally.LeftOut;
    Stats_.LongestWord = tally.Longest;
    Stats_.FirstNonLetterLine = tally.FirstNonLetterLine;
    Stats_.FirstNonLetterWord = tally.FirstNonLetterWord;
    if (!ClassesRead_ && !WordsSorted_) {
        Stats_.DuplicateWords = Trie_.Duplicates();
        Stats_.NonLetterWords = Trie_.NonLetterWords();
    }
    reader->ThrowIfFailed();
    if (!ClassesRead_ && !WordsSorted_) {
        Trie_.CheckSize();
        NodeCount = Trie_.NodeCount;
    }
    Stats_.TrieNodes = NodeCount;
}

// Shows the lines of the words from shown on. With keep, first keeps the
// words and sorts them, and only past the sorter's room do they go into the
// trie; a failure to read then comes after the lines of the words read
// before it, as it does when the words go into the trie as read.
void TConversion::ReadInAnyOrder(TWordListReader& reader, std::size_t shown, bool keep) {
    TStopPoll poll(Progress_);
    std::string_view word;
    bool unkept = false;  // word was read but not kept
    if (keep) {
        try {
            while (reader.NextWord(word, poll)) {
                poll.Step();
                if (!Sorter_.Add(word)) {
                    unkept = true;
                    break;
                }
            }
        } catch (const EConversionStopped&) {
            throw;
        } catch (...) {
            Sorter_.Sort(SortThreads_, Progress_);
            Sorter_.ShowStatuses(shown, Progress_);
            throw;
        }
        if (!unkept) {
            Sorter_.Sort(SortThreads_, Progress_);
            NodeCount = Sorter_.ShowStatuses(shown, Progress_);
            WordsSorted_ = true;
            return;
        }
    }
    std::size_t index = 0;
    const auto addToTrie = [&](std::string_view next) {
        if (index++ >= shown && Trie_.NodeCount % 100 == 0) Progress_.ShowStatus(std::string(next));
        Trie_.AddWord(next, poll);
    };
    Sorter_.VisitInReadingOrder(addToTrie);
    Sorter_.Release();
    if (unkept) addToTrie(word);
    while (reader.NextWord(word, poll)) addToTrie(word);
    Trie_.FinishAdding();
}

// Builds the classes straight from the words while they come in byte order;
// false at the first word out of order, which has then been read (and its
// line shown) but not added.
bool TConversion::ReadInByteOrder(TWordListReader& reader) {
    TSortedGraphBuilder graph(DictionaryName_);
    TStopPoll poll(Progress_);
    std::string_view word;
    while (reader.NextWord(word, poll)) {
        poll.Step();
        if (graph.NodeCount % 100 == 0) Progress_.ShowStatus(std::string(word));
        if (!graph.AddWord(word, poll)) return false;
    }
    RefuseLongWord(reader);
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
void TConversion::ClassifyNodes() {
    if (ClassesRead_) {  // classified while read: only the ticks are left
        Progress_.ProgressTicksUpTo(NodeCount);
        return;
    }
    if (WordsSorted_) {
        // The sorted words built as a list in byte order is, a tick for
        // each node as the words make them.
        TSortedGraphBuilder graph(DictionaryName_, static_cast<std::size_t>(NodeCount / 8), static_cast<std::size_t>(NodeCount));
        TStopPoll poll(Progress_);
        Sorter_.VisitInByteOrder([&](std::string_view word) {
            graph.AddWord(word, poll);
            Progress_.ProgressTicksUpTo(graph.NodeCount);
        });
        Sorter_.Release();
        Classes_ = graph.Finish(poll);
        Progress_.ProgressTicksUpTo(NodeCount);
        Stats_.DuplicateWords = graph.Duplicates;
        Stats_.NonLetterWords = graph.NonLetterWords;
        return;
    }
    const unsigned threads = static_cast<std::uint64_t>(NodeCount) * 8 < ParallelFrom_ ? 1 : Threads_;
    if (threads <= 1) {
        // On one thread the trie is walked in preorder and each list
        // classified as it closes, as a list in byte order is read: no
        // preorder layout. The ticks come as the walk reaches the nodes.
        // Room for a class every eighth node to start with: far fewer
        // classes than nodes, as a rule.
        TSortedGraphBuilder graph(DictionaryName_, static_cast<std::size_t>(NodeCount / 8), static_cast<std::size_t>(NodeCount));
        TStopPoll poll(Progress_);
        struct TTickingGraph {
            TSortedGraphBuilder& Graph;
            TConversionProgress& Progress;

            void OpenList() { Graph.OpenList(); }
            void AddNode(std::uint8_t letter, bool endOfWord) {
                Graph.AddNode(letter, endOfWord);
                if (Graph.NodeCount % 4096 == 0) Progress.ProgressTicksUpTo(Graph.NodeCount);
            }
            std::uint32_t CloseList(TStopPoll& stopPoll) { return Graph.CloseList(stopPoll); }
        } walk{graph, Progress_};
        const std::vector<TPreorderTrie::TSubtrie> subtries = Trie_.Subtries();
        if (!subtries.empty()) graph.OpenList();  // the top-level list
        for (const TPreorderTrie::TSubtrie& subtrie : subtries) Trie_.WalkInPreorder(subtrie, walk, poll);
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
void TConversion::ShowMergeSlots() {
    constexpr int Slots = 16 * 27;
    for (int slot = 0; slot < Slots; ++slot) Progress_.ShowProgress(slot * 100 / Slots);
}

// Refuses a dictionary that would replace the word list, which would then be
// lost: two names of one file (the same name, a link, another spelling of
// its path), or a standard stream that is the file on the other side
// ("makedawg - words.txt < words.txt", "makedawg words.txt - >> words.txt"),
// or both streams one file. Throws EConvertError "The dictionary file would
// replace the word list" with the dictionary's name. Looks at the files only.
void TConversion::RefuseSameFile(const TDictionaryTarget& target) const {
    using platform::TOperation;
    using platform::TStandardStream;
    using TSourceKind = TWordListSource::TKind;
    using TTargetKind = TDictionaryTarget::TKind;
    bool same = false;
    if (Source_.Kind() == TSourceKind::File && target.Kind() == TTargetKind::File)
        same = platform::IsSameFile(Source_.Name(), target.Name());
    else if (Source_.Kind() == TSourceKind::File && target.Kind() == TTargetKind::StandardOutput)
        same = platform::IsStandardStreamFile(TStandardStream::Output, Source_.Name(), TOperation::OpenForReading);
    else if (Source_.Kind() == TSourceKind::StandardInput && target.Kind() == TTargetKind::File)
        same = platform::IsStandardStreamFile(TStandardStream::Input, target.Name(), TOperation::Create);
    else if (Source_.Kind() == TSourceKind::StandardInput && target.Kind() == TTargetKind::StandardOutput)
        same = platform::AreStandardStreamsOneFile();
    if (same) throw common::EConvertError("The dictionary file would replace the word list", target.Name());
}

// Refuses a dictionary file that cannot be created, before the word list
// (open by now, so that its own errors come first) is read: a missing
// folder, one that takes no new file, a target that cannot be replaced.
// The error is the one creating the file would give after the merge.
void TConversion::CheckTarget() const {
    if (Target_->Kind() == TDictionaryTarget::TKind::File) platform::TReplacementFile::CheckCreate(Target_->Name());
}

void TConversion::Run(const TDictionaryTarget& target) {
    using TSourceKind = TWordListSource::TKind;
    using TTargetKind = TDictionaryTarget::TKind;
    const std::string& dictionaryName = target.Name();
    if (Source_.Kind() == TSourceKind::File && Source_.Name().empty()) throw common::EInOutError(3, Source_.Name());
    if (target.Kind() == TTargetKind::File && dictionaryName.empty()) throw common::EInOutError(3, dictionaryName);
    RefuseSameFile(target);
    Target_ = &target;
    DictionaryName_ = dictionaryName;

    ReadWordList();
    Progress_.NodeCount = NodeCount;

    Progress_.ShowStatus(common::PhaseTexts::UpdatingCounts);
    Progress_.StartTicks();
    ClassifyNodes();

    Progress_.ShowStatus(common::PhaseTexts::CombiningNodes);
    ShowMergeSlots();

    Progress_.ShowStatus(common::PhaseTexts::WritingDictionary);
    TDictionaryWriter writer;
    switch (target.Kind()) {
        case TTargetKind::File: writer.Create(dictionaryName); break;
        case TTargetKind::StandardOutput: writer.CreateForStandardOutput(); break;
        case TTargetKind::Memory: writer.CreateInMemory(*target.Bytes()); break;
    }
    std::uint8_t header[format::RecordSize];
    format::StoreRecord(format::HeaderRecord, header);
    writer.Write(header, sizeof header);

    Progress_.ShowStatus(common::PhaseTexts::ComputingOffsets);
    Progress_.StartTicks();
    Numbering_.ComputeOffsets(Classes_, Progress_, dictionaryName);
    Stats_.StoredLists = static_cast<std::int64_t>(Numbering_.ListOrder().size());
    Stats_.Records = Numbering_.Records();

    Progress_.ShowStatus(common::PhaseTexts::WritingNodes);
    Progress_.StartTicks();
    TRecordWriter(Classes_, Numbering_).WriteNodes(writer, Progress_, Threads_, ParallelFrom_);

    Progress_.ShowProgress(-1);
    Progress_.StopIfRequested();
    writer.Commit();
    Stats_.BytesWritten = static_cast<std::int64_t>(writer.BytesWritten());
    Progress_.ShowStatus(common::PhaseTexts::ConversionComplete, TConversionProgress::TStop::Ignored);
}

}  // namespace

TWordListSource TWordListSource::File(std::string fileName) {
    return TWordListSource(TKind::File, std::move(fileName), {});
}

TWordListSource TWordListSource::StandardInput() {
    return TWordListSource(TKind::StandardInput, platform::StandardInputName, {});
}

TWordListSource TWordListSource::Memory(std::string_view bytes, std::string displayName) {
    return TWordListSource(TKind::Memory, std::move(displayName), bytes);
}

TDictionaryTarget TDictionaryTarget::File(std::string fileName) {
    return TDictionaryTarget(TKind::File, std::move(fileName), nullptr);
}

TDictionaryTarget TDictionaryTarget::StandardOutput() {
    return TDictionaryTarget(TKind::StandardOutput, platform::StandardOutputName, nullptr);
}

TDictionaryTarget TDictionaryTarget::Memory(std::vector<std::uint8_t>& bytes, std::string displayName) {
    return TDictionaryTarget(TKind::Memory, std::move(displayName), &bytes);
}

TConvertStats ConvertWordList(const TWordListSource& source, const TDictionaryTarget& target, TStatusProc status,
                              TProgressProc progress, const TConvertOptions& options) {
    TConvertStats stats;
    TConversion conversion(source, std::move(status), std::move(progress), stats, options);
    conversion.Run(target);
    return stats;
}

TConvertStats ConvertWordList(const std::string& wordListName, const std::string& dictionaryName, TStatusProc status,
                              TProgressProc progress, const TConvertOptions& options) {
    return ConvertWordList(TWordListSource::File(wordListName), TDictionaryTarget::File(dictionaryName),
                           std::move(status), std::move(progress), options);
}

}  // namespace dictconv::builder
