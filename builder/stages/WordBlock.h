// A block of the word list: its words as read, sorted on their own (on any
// thread) into a run of its distinct folded words in byte order, with what
// the reading order needs of each word: its place in the run and its
// longest common prefix with a word read before it in the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ConversionProgress.h"
#include "FrontCodedWords.h"
#include "PageAllocator.h"

namespace dictconv::builder {

template <typename T>
using TBlockVector = std::vector<T, MakeDawgMemory::TPageAllocator<T>>;

class TWordBlock {
public:
    TWordBlock() { Offsets_.push_back(0); }

    // Keeps the next word as read.
    void Add(std::string_view word) {
        Bytes_.insert(Bytes_.end(), word.begin(), word.end());
        Offsets_.push_back(static_cast<std::uint32_t>(Bytes_.size()));
    }
    std::size_t Count() const { return Offsets_.size() - 1; }
    std::size_t Bytes() const { return Bytes_.size(); }
    // The i-th word as read.
    std::string_view Word(std::size_t i) const {
        return std::string_view(Bytes_.data() + Offsets_[i], Offsets_[i + 1] - Offsets_[i]);
    }

    // Sorts the words by their folded bytes into Run, the distinct ones, and
    // fills RunIndex and Earlier. A block already in byte order costs one
    // pass that finds it so. Frees its scratch before it returns.
    void Sort(TStopPoll& poll);

    // Frees everything but the words and Earlier, once the run is merged.
    void ReleaseRun() {
        Run.Clear();
        TBlockVector<std::uint32_t>().swap(RunIndex);
    }

    // The distinct folded words in byte order.
    TFrontCodedWords Run;
    // By reading order: the word's place in Run, and its longest common
    // prefix with a word read before it in this block (0 for none).
    TBlockVector<std::uint32_t> RunIndex;
    TBlockVector<std::uint32_t> Earlier;
    // The words, repeats counted, that hold a byte outside a..z after folding.
    std::int64_t NonLetterWords = 0;

private:
    bool SortedAlready(TBlockVector<std::uint32_t>& order, TBlockVector<std::uint32_t>& shared) const;
    void RadixSort(TBlockVector<std::uint32_t>& order, TBlockVector<std::uint32_t>& shared, TStopPoll& poll) const;
    void CountEarlier(const TBlockVector<std::uint32_t>& order, const TBlockVector<std::uint32_t>& shared,
                      TStopPoll& poll);
    void CountNonLetterWords();
    void MakeRun(const TBlockVector<std::uint32_t>& order, const TBlockVector<std::uint32_t>& shared);

    TBlockVector<char> Bytes_;             // the words, one after another
    TBlockVector<std::uint32_t> Offsets_;  // where each word starts, and the end
};

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace dictconv::builder
