// A block of the word list: its words as read, sorted on their own (on any
// thread) into a run of its distinct folded words in byte order, with what
// the reading order needs of each word: its place in the run and its
// longest common prefix with a word read before it in the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ConversionProgress.h"
#include "FrontCodedWords.h"
#include "Letters.h"
#include "PageAllocator.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

template <typename T>
using TBlockVector = std::vector<T, TPageAllocator<T>>;

class TWordBlock {
public:
    TWordBlock() { Offsets_.push_back(0); }

    // Keeps the next word as read: folded, and as read too when folding
    // changed it, for its line.
    void Add(std::string_view word) {
        const std::size_t at = Used_;
        if (Bytes_.Size() - at < word.size()) Grow(word.size());
        char* out = Bytes_.Get() + at;
        bool changed = false;
        bool nonLetter = false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(word[i]);
            const std::uint8_t folded = format::FoldLetter(c);
            changed |= folded != c;
            nonLetter |= !common::IsLetter(folded);
            out[i] = static_cast<char>(folded);
        }
        if (changed) {
            LinesAsRead_.push_back(static_cast<std::uint32_t>(Count()));
            RawBytes_.insert(RawBytes_.end(), word.begin(), word.end());
            RawOffsets_.push_back(static_cast<std::uint32_t>(RawBytes_.size()));
        }
        NonLetterWords += nonLetter ? 1 : 0;
        Used_ += word.size();
        Offsets_.push_back(static_cast<std::uint32_t>(Used_));
    }
    std::size_t Count() const { return Offsets_.size() - 1; }
    std::size_t Bytes() const { return Used_; }
    // The i-th word, folded.
    std::string_view Word(std::size_t i) const {
        return std::string_view(Bytes_.Get() + Offsets_[i], Offsets_[i + 1] - Offsets_[i]);
    }
    // The i-th word's line as it was read.
    std::string_view Line(std::size_t i) const;

    // Sorts the words into Run, the distinct ones, and fills RunIndex and
    // Earlier, freeing its scratch. A block already in byte order costs one
    // pass that finds it so: it is then Sorted(), and makes its run only if
    // asked to (MakeSortedRun).
    void Sort(TStopPoll& poll);
    bool Sorted() const { return Sorted_; }
    // A sorted block's i-th word's common prefix with the word before it.
    std::uint32_t SharedWithBefore(std::size_t i) const { return Shared_[i]; }
    void MakeSortedRun();
    // Empties the block for the next words, keeping its memory.
    void Clear();

    // The distinct folded words in byte order, and the last of them.
    TFrontCodedWords Run;
    std::string RunLast;
    // By reading order: the word's place in Run, and its longest common
    // prefix with a word read before it in this block (0 for none).
    TBlockVector<std::uint32_t> RunIndex;
    TBlockVector<std::uint32_t> Earlier;
    // The words, repeats counted, that hold a byte outside a..z after folding.
    std::int64_t NonLetterWords = 0;
    // Set when the blocks before held many repeats: Sort then sets them
    // apart before it sorts (which it also does when the first words
    // repeat one another).
    bool RepeatsLikely = false;

private:
    bool SortedAlready();
    bool ManyRepeats() const;
    std::size_t KeepFirstOccurrences(TStopPoll& poll);
    // These three take the first count words of Order_, distinct ones.
    void RadixSort(std::size_t count, TStopPoll& poll);
    void CountEarlier(std::size_t count, TStopPoll& poll);
    void MakeRun(std::size_t count);
    void FreeScratch();

    bool Sorted_ = false;

    // Room for bytes more words' bytes.
    void Grow(std::size_t bytes);

    TPageArray<char> Bytes_;  // the words, folded, one after another
    std::size_t Used_ = 0;                    // of Bytes_
    TBlockVector<std::uint32_t> Offsets_;  // where each word starts, and the end
    // The words that folding changed, by number, and their lines as read.
    std::vector<std::uint32_t> LinesAsRead_;
    std::vector<char> RawBytes_;
    std::vector<std::uint32_t> RawOffsets_{0};
    // Sorting's scratch.
    TBlockVector<std::uint32_t> Order_;    // the words' numbers in byte order
    TBlockVector<std::uint32_t> Shared_;   // each word's common prefix with the one before it there
    TBlockVector<std::uint64_t> Keys_;
    TBlockVector<std::uint64_t> MovedKeys_;
    TBlockVector<std::uint32_t> MovedOrder_;
    TBlockVector<std::uint32_t> FirstOccurrence_;  // by reading order, when repeats were set apart
    TBlockVector<std::uint32_t> Slots_;            // the table of the distinct words, then
    bool KeepScratch_ = false;                     // the last sort set repeats apart
};

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace dictconv::builder
