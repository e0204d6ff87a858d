// The words of a list that does not come in byte order, kept as read and
// sorted in memory into byte order (after folding), so that they can be
// built straight into node classes as a sorted list is. The trie that
// building in reading order would make is never made; its figures come from
// the sorted order: a word adds as many nodes as it has letters beyond its
// longest common prefix with any word read before it, and that word is, in
// byte order, the nearest one before or after it that was read earlier.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ConversionProgress.h"
#include "WordTrie.h"

namespace dictconv::builder {

class TWordSorter {
public:
    TWordSorter();

    // Keeps the next word as read. Returns false, and keeps nothing, once
    // the words with their numbers would take more than MaxBytes: a list
    // that large (usually one of few distinct words, many times over) costs
    // less as a trie, whose memory follows the distinct words.
    bool Add(std::string_view word);
    static constexpr std::size_t MaxBytes = std::size_t{160} << 20;
    // What a word costs beside its bytes: where it starts, its place in byte
    // order, its node count, its bucket.
    static constexpr std::size_t BytesPerWord = 13;

    std::size_t Count() const { return First_.size(); }

    // Sorts the words into byte order after folding and works out how many
    // nodes each adds in reading order, the buckets on up to threads
    // threads, largest first, each thread with scratch of its own.
    void Sort(unsigned threads, const TConversionProgress& progress);
    // In reading order from word from on, shows each word before which the
    // node count is a multiple of 100, as building in reading order does.
    // Returns the node count of all the words. After Sort.
    std::int64_t ShowStatuses(std::size_t from, TConversionProgress& progress);
    // Calls visit(word) for each word in byte order. After Sort.
    template <typename TVisit>
    void VisitInByteOrder(TVisit&& visit) const;
    // Calls visit(word) for each word in reading order.
    template <typename TVisit>
    void VisitInReadingOrder(TVisit&& visit) const;
    // Frees everything.
    void Release();

private:
    // The words with one folded first byte, in reading order, so that the
    // words being sorted lie close together in memory. Words of different
    // buckets share no prefix.
    struct TBucket {
        TPageVector<char> Bytes;              // the words, one after another
        TPageVector<std::uint32_t> Offsets;   // where each word starts, and the end
        TPageVector<std::uint32_t> Order;     // the words' numbers in the bucket, in byte order
        TPageVector<std::uint32_t> Added;     // by number: the nodes the word adds in reading order

        std::size_t Count() const { return Offsets.size() - 1; }
        std::string_view Word(std::size_t i) const {
            return std::string_view(Bytes.data() + Offsets[i], Offsets[i + 1] - Offsets[i]);
        }
    };

    // What sorting one bucket needs beside the bucket, as large as the
    // largest bucket it has sorted.
    struct TScratch {
        TPageVector<std::uint32_t> Order;
        TPageVector<std::uint64_t> Keys;
        TPageVector<std::uint64_t> MovedKeys;
        TPageVector<std::uint32_t> Shared;  // each word's common prefix with the one before it
    };

    static void SortBucket(TBucket& bucket, TScratch& scratch, TStopPoll& poll);
    static void CountAddedNodes(TBucket& bucket, const TScratch& scratch, TStopPoll& poll);

    std::array<TBucket, 256> Buckets_;
    std::vector<std::uint8_t> First_;      // each word's bucket, in reading order
    std::size_t Bytes_ = 0;                // kept: the words' bytes and BytesPerWord a word
};

inline void PrefetchWord(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// The words in byte order lie anywhere in their bucket: each is asked for a
// few words before it is used, so that the loads overlap.
template <typename TVisit>
void TWordSorter::VisitInByteOrder(TVisit&& visit) const {
    constexpr std::size_t Ahead = 8;
    for (const TBucket& bucket : Buckets_) {
        const std::size_t count = bucket.Order.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * Ahead < count) PrefetchWord(&bucket.Offsets[bucket.Order[i + 2 * Ahead]]);
            if (i + Ahead < count) PrefetchWord(bucket.Bytes.data() + bucket.Offsets[bucket.Order[i + Ahead]]);
            visit(bucket.Word(bucket.Order[i]));
        }
    }
}

template <typename TVisit>
void TWordSorter::VisitInReadingOrder(TVisit&& visit) const {
    std::array<std::uint32_t, 256> next{};
    for (const std::uint8_t first : First_) visit(Buckets_[first].Word(next[first]++));
}

}  // namespace dictconv::builder
