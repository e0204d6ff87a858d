// The conversion run: the phases in order, each handing its output to the
// next. Every stage is a type of its own in stages/, knowing nothing of the
// run; the run hands each its input and the notifications (one
// TConversionProgress, which also polls the caller's stop).
//
//   phase (status text)       stage                 output
//   reading (the lines)       TWordListReader       the words as read, line by line
//                             TBlockReader          blocks sorted into runs (TWordBlock) on threads, merged
//                                                   into the sorted distinct words (TSortedWordSet), NodeCount
//   "Updating counts"         BuildClasses          the node classes (TNodeClasses) from the sorted words,
//                             TSortedGraphBuilder   in parts on threads
//   "Combining nodes"         (none)                the merge's 432 progress values
//   "Writing dictionary"      TDictionaryWriter     the file and its header record
//   "Computing offsets"       TNumbering            record numbers of the stored lists
//   "Writing nodes"           TRecordWriter         the records
//   "Conversion complete."    TDictionaryWriter     the file moved into place
#include "dictconv/Build.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "BuildLimits.h"
#include "DictionaryWriter.h"
#include "SystemCores.h"
#include "SystemFile.h"
#include "SystemIdentity.h"
#include "SystemPaths.h"
#include "SystemReplacement.h"
#include "dictconv/Format.h"
#include "dictconv/Texts.h"
#include "stages/BlockReading.h"
#include "stages/ClassBuilding.h"
#include "stages/ConversionProgress.h"
#include "stages/NodeClasses.h"
#include "stages/Numbering.h"
#include "stages/RecordWriting.h"
#include "stages/SortedGraph.h"
#include "stages/SortedWordSet.h"
#include "stages/WordListReading.h"

namespace dictconv::builder {

namespace {

// The cores this process may run on (a process pinned to one core works on
// one thread: more threads would only take turns on it), at most 8.
unsigned UsableCores() {
    return std::min(platform::UsableCores(), 8u);
}

// A name in the system's folder for temporary files (the working folder
// when there is none), for scratch files of a dictionary that has no folder.
std::string ScratchFolderFile() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return "dictconv";
    const std::u8string name = (folder / "dictconv").u8string();
    return std::string(name.begin(), name.end());
}

// One conversion: made fresh for every run, so runs never share state.
class TConversion {
public:
    TConversion(const TWordListSource& source, TBuildStats& stats, const TBuildOptions& options,
                const TBuildLimits& limits)
        : Source_(source),
          Progress_(options.Status, options.Progress, options.StopRequested, source.Name()),
          Stats_(stats),
          Threads_(options.Threads != 0 ? options.Threads : UsableCores()),
          KeepOnly_(options.KeepOnlyLetters),
          WordMemory_(limits.WordMemory) {}

    void Run(const TDictionaryTarget& target);

private:
    void RefuseSameFile(const TDictionaryTarget& target) const;
    void CheckTarget() const;
    void ReadWordList();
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
    TBuildStats& Stats_;
    unsigned Threads_;
    TLetterSet KeepOnly_;
    std::size_t WordMemory_;
    std::string ScratchBeside_;  // a file in the folder of the words' scratch file

    TSortedWordSet Words_;
    std::unique_ptr<TSortedGraphBuilder> Built_;  // the words' graph, when built as they were read
    std::int64_t NodeCount = 0;
    TNodeClasses Classes_;
    TNumbering Numbering_;
};

// Reads the word list in blocks, each sorted into a run and merged into the
// sorted distinct words, and shows a line whenever the node count of the
// trie the words make in reading order is a multiple of 100 before it. A
// failure to read, or a line that ends reading with an error, comes after
// the lines of the words read before it.
void TConversion::ReadWordList() {
    TWordListReader reader(Source_, &KeepOnly_, Progress_);
    CheckTarget();
    TBlockReader blocks(Progress_, Threads_, DictionaryName_);
    blocks.Words.KeepInMemoryUpTo(WordMemory_, ScratchBeside_);
    blocks.Read(reader);
    RefuseLongWord(reader);
    const TLineTally& tally = reader.Tally();
    Stats_.LinesRead = tally.Lines;
    Stats_.EmptyLines = tally.EmptyLines;
    Stats_.WordsAdded = tally.Words;
    Stats_.LeftOutWords = tally.LeftOut;
    Stats_.LongestWord = tally.Longest;
    Stats_.FirstNonLetterLine = tally.FirstNonLetterLine;
    Stats_.FirstNonLetterWord = tally.FirstNonLetterWord;
    Stats_.DuplicateWords = tally.Words - static_cast<std::int64_t>(blocks.Words.Count());
    Stats_.NonLetterWords = blocks.NonLetterWords;
    reader.ThrowIfFailed();
    NodeCount = blocks.NodeCount;
    Stats_.TrieNodes = NodeCount;
    Words_ = std::move(blocks.Words);
    Built_ = std::move(blocks.Graph);
}

// "Updating counts": the words' node classes, one progress tick per node.
void TConversion::ClassifyNodes() {
    Classes_ = BuildClasses(std::move(Words_), std::move(Built_), NodeCount, Threads_, Progress_, DictionaryName_);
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
// or both streams one file. Throws EBuildError "The dictionary file would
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
    if (same) throw EBuildError("The dictionary file would replace the word list", target.Name());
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
    if (Source_.Kind() == TSourceKind::File && Source_.Name().empty()) throw EIoError(3, Source_.Name());
    if (target.Kind() == TTargetKind::File && dictionaryName.empty()) throw EIoError(3, dictionaryName);
    RefuseSameFile(target);
    Target_ = &target;
    DictionaryName_ = dictionaryName;
    ScratchBeside_ = target.Kind() == TTargetKind::File ? dictionaryName : ScratchFolderFile();

    ReadWordList();
    Progress_.NodeCount = NodeCount;

    Progress_.ShowStatus(PhaseTexts::UpdatingCounts);
    Progress_.StartTicks();
    ClassifyNodes();

    Progress_.ShowStatus(PhaseTexts::CombiningNodes);
    ShowMergeSlots();

    Progress_.ShowStatus(PhaseTexts::WritingDictionary);
    TDictionaryWriter writer;
    switch (target.Kind()) {
        case TTargetKind::File: writer.Create(dictionaryName); break;
        case TTargetKind::StandardOutput: writer.CreateForStandardOutput(); break;
        case TTargetKind::Memory: writer.CreateInMemory(*target.Bytes()); break;
    }
    std::uint8_t header[format::RecordSize];
    format::StoreRecord(format::HeaderRecord, header);
    writer.Write(header, sizeof header);

    Progress_.ShowStatus(PhaseTexts::ComputingOffsets);
    Progress_.StartTicks();
    Numbering_.ComputeOffsets(Classes_, Progress_, dictionaryName);
    Stats_.StoredLists = static_cast<std::int64_t>(Numbering_.ListOrder().size());
    Stats_.Records = Numbering_.Records();
    // Writing needs the keys and the record numbers alone.
    TPageVector<std::uint32_t>().swap(Classes_.HeadClasses);

    Progress_.ShowStatus(PhaseTexts::WritingNodes);
    Progress_.StartTicks();
    TRecordWriter(Classes_, Numbering_).WriteNodes(writer, Progress_, Threads_);

    Progress_.ShowProgress(-1);
    Progress_.StopIfRequested();
    writer.Commit();
    Stats_.BytesWritten = static_cast<std::int64_t>(writer.BytesWritten());
    Progress_.ShowStatus(PhaseTexts::ConversionComplete, TConversionProgress::TStop::Ignored);
}

}  // namespace

TBuildStats ConvertWordList(const TWordListSource& source, const TDictionaryTarget& target,
                            const TBuildOptions& options, const TBuildLimits& limits) {
    TBuildStats stats;
    TConversion conversion(source, stats, options, limits);
    conversion.Run(target);
    return stats;
}

}  // namespace dictconv::builder

namespace dictconv {

TBuildStats ConvertWordList(const TWordListSource& source, const TDictionaryTarget& target,
                            const TBuildOptions& options) {
    return builder::ConvertWordList(source, target, options, builder::TBuildLimits{});
}

}  // namespace dictconv
