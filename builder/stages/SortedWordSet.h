// The distinct folded words read so far, in byte order: segments of
// front-coded words that split the byte order into ranges. A block's run is
// merged in, each segment with the run's words of its range on a thread of
// its own, and the merge gives each of the run's words its longest common
// prefix with the words the set held before: what the reading order's node
// count needs. A run after every word of the set (a list in byte order) only
// touches the last segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ConversionProgress.h"
#include "FrontCodedWords.h"
#include "SystemReplacement.h"

namespace dictconv::builder {

class TSortedWordSet {
public:
    struct TSegment {
        TFrontCodedWords Words;
        std::string First;  // its first word
        // Where its words are in the scratch file while not in memory.
        std::uint64_t FileOffset = 0;
        bool InFile = false;
    };

    // Merges run, whose last word is last, into the set on up to threads
    // threads; shared[i] gets the longest common prefix of the run's i-th
    // word with a word of the set before the merge. A segment grows to at
    // most twice SegmentWords; a run after the set's last word becomes a
    // segment as it is, and is taken from the caller.
    void Merge(TFrontCodedWords& run, std::string_view last, std::uint32_t* shared, unsigned threads,
               const TConversionProgress& progress);
    static constexpr std::size_t SegmentWords = std::size_t{1} << 16;

    // A set whose segments hold about segmentWords words (tests make them
    // small).
    explicit TSortedWordSet(std::size_t segmentWords = SegmentWords);
    TSortedWordSet(TSortedWordSet&&) noexcept;
    TSortedWordSet& operator=(TSortedWordSet&&) noexcept;
    ~TSortedWordSet();

    // Once the segments take more than budget bytes, they go to a scratch
    // file in the folder of the file named beside, and from then on every
    // merge writes them there: the memory then holds the segments being
    // merged, not the set. Errors name beside.
    void KeepInMemoryUpTo(std::size_t budget, std::string beside);
    bool InFile() const { return File_ != nullptr; }
    // Brings the words of a segment kept in the file into memory (any
    // thread; Release frees them again).
    void Load(std::size_t segment);

    // The words merged so far, those taken out included.
    std::size_t Count() const { return Count_; }
    // True when every word of the set comes before word.
    bool Before(std::string_view word) const { return Count_ == 0 || word > std::string_view(Last_); }
    // The last word of the set, when it has words.
    const std::string& Last() const { return Last_; }
    // Counts count words after the set's last, of which last is the last,
    // that were taken out as they came (see TakeSegments).
    void CountTakenOut(std::size_t count, std::string_view last) {
        Count_ += count;
        Last_ = last;
    }
    // Forgets the segments, once their words are built, and the file; the
    // set still counts their words and knows its last word, so that runs
    // after it are merged as before.
    void ForgetSegments() {
        Segments_.clear();
        File_.reset();
        FileEnd_ = 0;
    }
    // Puts back the words taken out (all of them, in byte order), as one
    // segment.
    void PutBack(TFrontCodedWords words, std::string first);
    // The bytes of the segments in memory.
    std::size_t Bytes() const;
    const std::vector<TSegment>& Segments() const { return Segments_; }
    // Frees the segment of that index (its place stays); segments apart may
    // be freed on different threads.
    void Release(std::size_t segment);

private:
    // Writes a segment at the end of file, which end tells, and frees its
    // words (any thread).
    void WriteOut(TSegment& segment, platform::TScratchFile& file, std::uint64_t& end);
    // Puts every segment in the file once they pass the budget.
    void KeepToBudget();

    std::vector<TSegment> Segments_;
    std::size_t Budget_ = 0;        // 0: no file
    std::string Beside_;
    std::unique_ptr<platform::TScratchFile> File_;
    std::uint64_t FileEnd_ = 0;
    std::unique_ptr<std::mutex> FileLock_;  // for FileEnd_ and loading
    std::size_t Count_ = 0;
    std::string Last_;  // the last word of the set
    std::size_t SegmentWords_;
};

}  // namespace dictconv::builder
