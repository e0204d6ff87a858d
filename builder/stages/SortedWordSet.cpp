// Merging a block's run into the sorted word set.
#include "SortedWordSet.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "TaskRunner.h"

namespace dictconv::builder {

namespace {

// Orders a and b, whose common prefix is exactly common: -1, 0 or 1.
int Order(std::string_view a, std::string_view b, std::uint32_t common) {
    if (common == a.size()) return common == b.size() ? 0 : -1;
    if (common == b.size()) return 1;
    return static_cast<std::uint8_t>(a[common]) < static_cast<std::uint8_t>(b[common]) ? -1 : 1;
}

// A segment's words and then, not to be kept, the first word of the next
// segment: every word of the run merged into the segment comes before it.
class TSegmentSource {
public:
    TSegmentSource(const TFrontCodedWords& words, std::string_view following)
        : Reader_(words), Following_(following) {
        Valid = Reader_.Next();
        Word = Reader_.Word();
    }

    // Moves to the next word; returns its common prefix with the one before.
    std::uint32_t Advance() {
        if (OnFollowing) {
            Valid = false;
            return 0;
        }
        if (Reader_.Next()) {
            Word = Reader_.Word();
            return Reader_.Shared();
        }
        if (Following_.empty()) {
            Valid = false;
            return 0;
        }
        const std::uint32_t shared = CommonPrefix(Word, Following_, 0);
        OnFollowing = true;
        Word = Following_;
        return shared;
    }

    // Moves to the next word of the segment without spelling it (Word stays
    // the last word spelled); false at the segment's end.
    bool SkipNext() { return Reader_.NextShared(); }
    // Spells the word SkipNext moved to.
    void SpellCurrent() {
        Reader_.Spell();
        Word = Reader_.Word();
    }
    // At the segment's end: moves to the next segment's first word, whose
    // common prefix with the last word is shared; returns it.
    std::uint32_t ToFollowing(std::uint32_t shared) {
        if (Following_.empty()) {
            Valid = false;
            return 0;
        }
        OnFollowing = true;
        Word = Following_;
        return shared;
    }
    std::string_view Following() const { return Following_; }

    // The current word's entry as the segment keeps it, and its common
    // prefix there.
    std::string_view Entry() const { return Reader_.Entry(); }
    std::uint32_t Shared() const { return Reader_.Shared(); }

    bool Valid = false;
    bool OnFollowing = false;
    std::string_view Word;

private:
    TFrontCodedWords::TReader Reader_;
    std::string_view Following_;
};

// Writes merged words into segments of about equal size.
class TSegmentWriter {
public:
    // Room for words words that the lists of bytes bytes hold.
    TSegmentWriter(std::vector<TSortedWordSet::TSegment>& out, std::size_t words, std::size_t bytes,
                   std::size_t segmentWords)
        : Out_(out) {
        const std::size_t pieces = words <= 2 * segmentWords ? 1 : (words + segmentWords - 1) / segmentWords;
        PieceWords_ = (words + pieces - 1) / pieces;
        PieceBytes_ = bytes / pieces + bytes / pieces / 8 + 64;
    }

    void Emit(std::string_view word, std::uint32_t shared) {
        if (Out_.empty() || Out_.back().Words.Count() >= PieceWords_) {
            Out_.emplace_back();
            Out_.back().First = word;
            Out_.back().Words.Reserve(PieceBytes_);
            shared = 0;
        }
        Out_.back().Words.Append(shared, word);
    }
    // The segment's current word as its entry is: one that shares with the
    // word before it what it shares in the segment.
    void EmitEntry(const TSegmentSource& source) { Out_.back().Words.AppendEntry(source.Entry()); }
    // Entries of the segment copied as they are, all sharing a byte or more
    // with the word before them.
    void EmitSharingEntries(std::string_view entries, std::size_t count) {
        if (count > 0) Out_.back().Words.AppendSharingEntries(entries, count);
    }
    // The same for the segment's current word: its entry is copied as it is
    // where its common prefix stays the same.
    void Emit(const TSegmentSource& source, std::uint32_t shared) {
        if (!Out_.empty() && Out_.back().Words.Count() < PieceWords_ && shared == source.Shared())
            Out_.back().Words.AppendEntry(source.Entry());
        else
            Emit(source.Word, shared);
    }

private:
    std::vector<TSortedWordSet::TSegment>& Out_;
    std::size_t PieceWords_;
    std::size_t PieceBytes_;
};

// Merges the words of part (all before following, when given) into the
// segment's; see TSortedWordSet::Merge for shared. Both lists are distinct
// and in byte order. The common prefixes of neighbours are carried along, so
// that bytes are compared only where two words agree as far as both are
// known to.
void MergeSegment(const TFrontCodedWords& words, TFrontCodedWords::TReader b, std::size_t partCount,
                  std::size_t partBytes, std::string_view following, std::uint32_t* shared,
                  std::vector<TSortedWordSet::TSegment>& out, std::size_t segmentWords, TStopPoll& poll) {
    TSegmentWriter writer(out, words.Count() + partCount, words.Bytes() + partBytes, segmentWords);
    TSegmentSource a(words, following);
    bool haveB = b.Next();
    std::uint32_t common = haveB ? CommonPrefix(a.Word, b.Word(), 0) : 0;  // of a and b
    std::uint32_t pending = 0;  // of the word written last and the next one
    std::uint32_t before = 0;   // of b and the segment's last word before it
    std::size_t j = 0;
    while (haveB) {
        poll.Step();
        const std::string_view bWord = b.Word();
        if (!a.Valid) {
            shared[j++] = before;
            writer.Emit(bWord, pending);
            haveB = b.Next();
            if (haveB) {
                before = std::min(before, b.Shared());
                pending = b.Shared();
            }
            continue;
        }
        const int order = Order(a.Word, bWord, common);
        if (order < 0) {
            writer.Emit(a, pending);
            before = common;
            // The words after a that share more than common with the word
            // before them share common with b and come before it: they are
            // copied as they are, unspelled, and the last of them shares
            // with the next segment's first word the less of common and
            // what b shares with it.
            // They lie one after another in the segment: one copy takes them.
            std::uint32_t h;
            const char* copyFrom = nullptr;
            const char* copyTo = nullptr;
            std::size_t copies = 0;
            for (;;) {
                if (!a.SkipNext()) {
                    h = a.ToFollowing(std::min(common, CommonPrefix(bWord, a.Following(), 0)));
                    break;
                }
                h = a.Shared();
                if (h <= common) {
                    a.SpellCurrent();
                    break;
                }
                poll.Step();
                const std::string_view entry = a.Entry();
                if (copies++ == 0) copyFrom = entry.data();
                copyTo = entry.data() + entry.size();
            }
            writer.EmitSharingEntries(std::string_view(copyFrom, static_cast<std::size_t>(copyTo - copyFrom)), copies);
            if (!a.Valid) {
                pending = common;
                continue;
            }
            pending = common;
            if (h < common) common = h;
            else common = CommonPrefix(a.Word, bWord, common);
        } else if (order > 0) {
            shared[j++] = std::max(before, common);
            writer.Emit(bWord, pending);
            haveB = b.Next();
            if (!haveB) {
                pending = common;
                break;
            }
            const std::uint32_t h = b.Shared();
            before = std::min(before, h);
            pending = std::max(h, common);
            if (h < common) common = h;
            else if (h == common) common = CommonPrefix(a.Word, b.Word(), common);
        } else {
            shared[j++] = static_cast<std::uint32_t>(bWord.size());
            writer.Emit(a, pending);
            const std::uint32_t ha = a.Advance();
            haveB = b.Next();
            if (!haveB) {
                pending = ha;
                break;
            }
            const std::uint32_t hb = b.Shared();
            before = hb;
            if (!a.Valid) {
                pending = hb;
                continue;
            }
            pending = std::max(ha, hb);
            common = ha < hb ? ha : ha > hb ? hb : CommonPrefix(a.Word, b.Word(), ha);
        }
    }
    // The rest of the segment as it is.
    if (a.Valid && !a.OnFollowing) {
        writer.Emit(a, pending);
        while (a.SkipNext()) {
            poll.Step();
            writer.EmitEntry(a);
        }
    }
}

}  // namespace

TSortedWordSet::TSortedWordSet(std::size_t segmentWords)
    : FileLock_(std::make_unique<std::mutex>()), SegmentWords_(segmentWords) {}
TSortedWordSet::TSortedWordSet(TSortedWordSet&&) noexcept = default;
TSortedWordSet& TSortedWordSet::operator=(TSortedWordSet&&) noexcept = default;
TSortedWordSet::~TSortedWordSet() = default;

void TSortedWordSet::KeepInMemoryUpTo(std::size_t budget, std::string beside) {
    Budget_ = budget;
    Beside_ = std::move(beside);
}

void TSortedWordSet::KeepToBudget() {
    if (File_ || Budget_ == 0 || Bytes() <= Budget_) return;
    File_ = std::make_unique<platform::TScratchFile>(Beside_);
    FileEnd_ = 0;
    for (TSegment& segment : Segments_)
        if (segment.Words.Loaded()) WriteOut(segment, *File_, FileEnd_);
}

void TSortedWordSet::WriteOut(TSegment& segment, platform::TScratchFile& file, std::uint64_t& end) {
    const std::size_t bytes = segment.Words.Bytes();
    std::uint64_t at;
    {
        const std::lock_guard<std::mutex> guard(*FileLock_);
        at = end;
        end += bytes;
    }
    file.WriteAt(at, segment.Words.Data(), bytes);
    segment.FileOffset = at;
    segment.InFile = true;
    segment.Words.Unload();
}

void TSortedWordSet::Load(std::size_t segment) {
    TSegment& loading = Segments_[segment];
    const std::lock_guard<std::mutex> guard(*FileLock_);
    if (loading.Words.Loaded()) return;
    File_->ReadAt(loading.FileOffset, loading.Words.Load(), loading.Words.Bytes());
}

void TSortedWordSet::PutBack(TFrontCodedWords words, std::string first) {
    TSegment segment;
    segment.Words = std::move(words);
    segment.First = std::move(first);
    Segments_.clear();
    Segments_.push_back(std::move(segment));
    File_.reset();
    KeepToBudget();
}

std::size_t TSortedWordSet::Bytes() const {
    std::size_t bytes = 0;
    for (const TSegment& segment : Segments_)
        if (segment.Words.Loaded()) bytes += segment.Words.Bytes() + segment.First.capacity();
    return bytes;
}

void TSortedWordSet::Release(std::size_t segment) {
    Segments_[segment].Words.Clear();
    std::string().swap(Segments_[segment].First);
}

void TSortedWordSet::Merge(TFrontCodedWords& run, std::string_view last, std::uint32_t* shared, unsigned threads,
                           const TConversionProgress& progress) {
    if (run.Empty()) return;
    TStopPoll poll(progress);
    TFrontCodedWords::TReader firstWord(run);
    firstWord.Next();
    if (Before(firstWord.Word())) {
        // After every word of the set: each word's nearest word of the set is
        // the last, and its common prefix with it the least of those along
        // the run from the first word on.
        std::uint32_t common = Count_ == 0 ? 0 : CommonPrefix(Last_, firstWord.Word());
        TSegment segment;
        segment.First = firstWord.Word();
        shared[0] = common;
        for (std::size_t i = 1; firstWord.NextShared(); ++i) {
            poll.Step();
            common = std::min(common, firstWord.Shared());
            shared[i] = common;
        }
        Count_ += run.Count();
        segment.Words = std::move(run);
        Segments_.push_back(std::move(segment));
        Last_ = last;
        if (File_) WriteOut(Segments_.back(), *File_, FileEnd_);
        KeepToBudget();
        return;
    }
    if (last > std::string_view(Last_)) Last_ = last;
    // The run's words by the segment whose range holds them: from its first
    // word up to the next segment's (the first segment also takes the words
    // before it).
    // Each part is a stretch of the run's entries, read from where it
    // starts with the bytes its first word shares with the word before.
    struct TPart {
        std::size_t Begin = 0;
        std::size_t End = 0;
        std::size_t Count = 0;
        std::size_t FirstIndex = 0;
        std::string Before;
    };
    const std::size_t segments = Segments_.size();
    std::vector<TPart> parts(segments);
    {
        TFrontCodedWords::TReader reader(run);
        std::size_t segment = 0;
        std::size_t index = 0;
        while (reader.Next()) {
            poll.Step();
            const std::string_view word = reader.Word();
            while (segment + 1 < segments && word >= std::string_view(Segments_[segment + 1].First)) ++segment;
            TPart& part = parts[segment];
            if (part.Count == 0) {
                part.Begin = reader.Offset(run);
                part.FirstIndex = index;
                part.Before = word.substr(0, reader.Shared());
            }
            part.End = reader.NextOffset(run);
            ++part.Count;
            ++index;
        }
    }
    // Kept in a file, every segment goes to a new one, and the old one
    // with it.
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < segments; ++i)
        if (parts[i].Count != 0 || File_) touched.push_back(i);
    std::vector<std::vector<TSegment>> merged(touched.size());
    std::unique_ptr<platform::TScratchFile> nextFile;
    std::uint64_t nextEnd = 0;
    if (File_) nextFile = std::make_unique<platform::TScratchFile>(Beside_);
    RunTasks(touched.size(), threads, [&](std::size_t task) {
        const std::size_t i = touched[task];
        TStopPoll taskPoll(progress);
        if (Segments_[i].InFile) Load(i);
        if (parts[i].Count == 0) {
            // Its first word stays, for the task of the segment before it.
            TSegment& copied = merged[task].emplace_back();
            copied.Words = std::move(Segments_[i].Words);
            copied.First = Segments_[i].First;
        } else {
            const std::string_view following =
                i + 1 < segments ? std::string_view(Segments_[i + 1].First) : std::string_view();
            const TPart& part = parts[i];
            MergeSegment(Segments_[i].Words, TFrontCodedWords::TReader(run, part.Begin, part.End, part.Before),
                         part.Count, part.End - part.Begin, following, shared + part.FirstIndex, merged[task],
                         SegmentWords_, taskPoll);
            Segments_[i].Words.Clear();  // its first word stays, for the task of the segment before it
        }
        if (nextFile)
            for (TSegment& segment : merged[task]) WriteOut(segment, *nextFile, nextEnd);
    }, [] {});
    if (nextFile) {
        File_ = std::move(nextFile);
        FileEnd_ = nextEnd;
    }
    std::vector<TSegment> next;
    next.reserve(segments + touched.size());
    std::size_t task = 0;
    Count_ = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        if (task < touched.size() && touched[task] == i) {
            for (TSegment& segment : merged[task]) next.push_back(std::move(segment));
            ++task;
        } else {
            next.push_back(std::move(Segments_[i]));
        }
    }
    for (const TSegment& segment : next) Count_ += segment.Words.Count();
    Segments_ = std::move(next);
    KeepToBudget();
}

}  // namespace dictconv::builder
