// Sorting the words of a list in memory, and the node counts of reading order.
#include "WordSorting.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <mutex>
#include <numeric>
#include <utility>
#include <vector>

#include "TaskRunner.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

namespace {

// Ranges this short are sorted by their kept bytes with insertion.
constexpr std::size_t SmallRange = 16;
// How many words ahead a loop over words in byte order asks for their bytes.
constexpr std::size_t Ahead = 16;

}  // namespace

TWordSorter::TWordSorter() {
    for (TBucket& bucket : Buckets_) bucket.Offsets.push_back(0);
}

bool TWordSorter::Add(std::string_view word) {
    if (Bytes_ + word.size() + BytesPerWord > MaxBytes) return false;
    Bytes_ += word.size() + BytesPerWord;
    const std::uint8_t first = format::FoldLetter(static_cast<std::uint8_t>(word[0]));
    TBucket& bucket = Buckets_[first];
    bucket.Bytes.insert(bucket.Bytes.end(), word.begin(), word.end());
    bucket.Offsets.push_back(static_cast<std::uint32_t>(bucket.Bytes.size()));
    First_.push_back(first);
    return true;
}

void TWordSorter::Release() {
    for (TBucket& bucket : Buckets_) bucket = TBucket{};
    std::vector<std::uint8_t>().swap(First_);
}

// Words of different buckets share no prefix, so the buckets are sorted and
// counted independently, the largest first so that the threads finish
// together. A task takes a free scratch, or makes one, and hands it back when
// done: there are never more scratches than threads, and the first, taken
// for the largest bucket, is never grown.
void TWordSorter::Sort(unsigned threads, const TConversionProgress& progress) {
    std::vector<TBucket*> order;
    for (TBucket& bucket : Buckets_)
        if (bucket.Count() > 0) order.push_back(&bucket);
    std::stable_sort(order.begin(), order.end(),
                     [](const TBucket* a, const TBucket* b) { return a->Count() > b->Count(); });
    std::vector<std::unique_ptr<TScratch>> free;
    std::mutex freeLock;
    RunTasks(order.size(), threads, [&](std::size_t i) {
        std::unique_ptr<TScratch> scratch;
        {
            const std::lock_guard<std::mutex> guard(freeLock);
            if (!free.empty()) {
                scratch = std::move(free.back());
                free.pop_back();
            }
        }
        if (!scratch) scratch = std::make_unique<TScratch>();
        TBucket& bucket = *order[i];
        const std::size_t count = bucket.Count();
        if (scratch->Order.size() < count) {
            scratch->Order.resize(count);
            scratch->Keys.resize(count);
            scratch->MovedKeys.resize(count);
            scratch->Shared.resize(count);
        }
        TStopPoll poll(progress);
        SortBucket(bucket, *scratch, poll);
        CountAddedNodes(bucket, *scratch, poll);
        const std::lock_guard<std::mutex> guard(freeLock);
        free.push_back(std::move(scratch));
    }, [] {});
}

// Most significant byte first: a range of words that agree up to depth is
// split by the byte at depth into 256 buckets, words that end there first
// (they are all equal). The ranges still to split wait on a stack, not in
// recursion, since a range's depth grows with the words' common prefixes.
// Each word's next eight folded bytes are kept beside its number, so that
// the words themselves, anywhere in memory, are read once every eight
// levels, not at each. The depth at which two words part is their common
// prefix: scratch.Shared gets that of each word with the word before it in byte
// order.
void TWordSorter::SortBucket(TBucket& bucket, TScratch& scratch, TStopPoll& poll) {
    const std::size_t count = bucket.Count();
    bucket.Order.resize(count);
    std::iota(bucket.Order.begin(), bucket.Order.end(), 0u);
    struct TRange {
        std::size_t Begin;
        std::size_t End;
        std::size_t Depth;
        std::size_t KeyDepth;  // where the kept bytes start
    };
    std::vector<TRange> ranges;
    std::uint32_t* order = bucket.Order.data();
    std::uint64_t* keys = scratch.Keys.data();
    std::uint32_t* shared = scratch.Shared.data();
    // The eight folded bytes from depth on of each word of the range, 0 past
    // its end (no word holds a byte below 32), the first in the top byte.
    const auto loadKeys = [&](std::size_t begin, std::size_t end, std::size_t depth) {
        for (std::size_t i = begin; i < end; ++i) {
            poll.Step();
            if (i + 2 * Ahead < end) PrefetchWord(&bucket.Offsets[order[i + 2 * Ahead]]);
            if (i + Ahead < end) PrefetchWord(bucket.Bytes.data() + bucket.Offsets[order[i + Ahead]] + depth);
            const std::string_view word = bucket.Word(order[i]);
            std::uint64_t key = 0;
            for (std::size_t j = depth; j < depth + 8; ++j)
                key = key << 8 | (j < word.size() ? format::FoldLetter(static_cast<std::uint8_t>(word[j])) : 0u);
            keys[i] = key;
        }
    };
    if (count > 1) {
        loadKeys(0, count, 1);  // the first byte is the bucket's
        ranges.push_back(TRange{0, count, 1, 1});
    }
    while (!ranges.empty()) {
        TRange range = ranges.back();
        ranges.pop_back();
        if (range.Depth == range.KeyDepth + 8) {
            loadKeys(range.Begin, range.End, range.Depth);
            range.KeyDepth = range.Depth;
        }
        if (range.End - range.Begin <= SmallRange) {
            // By the kept bytes alone; words whose kept bytes are equal
            // and go on are sorted further as a range of their own.
            for (std::size_t i = range.Begin + 1; i < range.End; ++i) {
                const std::uint32_t word = order[i];
                const std::uint64_t key = keys[i];
                std::size_t j = i;
                for (; j > range.Begin && key < keys[j - 1]; --j) {
                    order[j] = order[j - 1];
                    keys[j] = keys[j - 1];
                }
                order[j] = word;
                keys[j] = key;
            }
            for (std::size_t run = range.Begin; run < range.End;) {
                const std::uint64_t key = keys[run];
                std::size_t end = run + 1;
                while (end < range.End && keys[end] == key) ++end;
                if (run != range.Begin)
                    shared[run] = static_cast<std::uint32_t>(
                        range.KeyDepth + static_cast<std::size_t>(std::countl_zero(keys[run - 1] ^ key)) / 8);
                if (end - run > 1) {
                    if ((key & 0xFF) == 0)  // equal words, ending within the kept bytes
                        std::fill(shared + run + 1, shared + end,
                                  static_cast<std::uint32_t>(range.KeyDepth + 8 -
                                                             static_cast<std::size_t>(std::countr_zero(key)) / 8));
                    else
                        ranges.push_back(TRange{run, end, range.KeyDepth + 8, range.KeyDepth});
                }
                run = end;
            }
            continue;
        }
        std::size_t sizes[256];
        for (;;) {
            const unsigned shift = static_cast<unsigned>(8 * (7 - (range.Depth - range.KeyDepth)));
            std::fill(std::begin(sizes), std::end(sizes), 0);
            for (std::size_t i = range.Begin; i < range.End; ++i) {
                poll.Step();
                ++sizes[keys[i] >> shift & 0xFF];
            }
            const std::size_t all = range.End - range.Begin;
            if (sizes[0] == all) {  // all end here: all equal
                std::fill(shared + range.Begin + 1, shared + range.End, static_cast<std::uint32_t>(range.Depth));
                break;
            }
            if (std::find(std::begin(sizes) + 1, std::end(sizes), all) == std::end(sizes)) {
                std::size_t starts[256];
                std::size_t next = range.Begin;
                for (std::size_t byte = 0; byte < 256; ++byte) {
                    starts[byte] = next;
                    if (sizes[byte] == 0) continue;
                    // Words of different buckets agree up to depth, and so
                    // do the words that end there.
                    if (next != range.Begin) shared[next] = static_cast<std::uint32_t>(range.Depth);
                    if (byte == 0)
                        std::fill(shared + next + 1, shared + next + sizes[byte], static_cast<std::uint32_t>(range.Depth));
                    else if (sizes[byte] > 1)
                        ranges.push_back(TRange{next, next + sizes[byte], range.Depth + 1, range.KeyDepth});
                    next += sizes[byte];
                }
                std::uint32_t* movedOrder = scratch.Order.data();
                std::uint64_t* movedKeys = scratch.MovedKeys.data();
                for (std::size_t i = range.Begin; i < range.End; ++i) {
                    const std::size_t to = starts[keys[i] >> shift & 0xFF]++;
                    movedOrder[to] = order[i];
                    movedKeys[to] = keys[i];
                }
                std::copy(movedOrder + range.Begin, movedOrder + range.End, order + range.Begin);
                std::copy(movedKeys + range.Begin, movedKeys + range.End, keys + range.Begin);
                break;
            }
            // All in one bucket: the next byte decides, with nothing moved.
            poll.Check();
            if (++range.Depth == range.KeyDepth + 8) {
                loadKeys(range.Begin, range.End, range.Depth);
                range.KeyDepth = range.Depth;
            }
        }
    }
}

// Each word's longest common prefix with a word read before it is the
// longer of those with the nearest word before it in byte order that was
// read earlier and the nearest such word after it (words of other buckets
// share nothing with it). A stack of the words that are still nearest,
// earliest read at the bottom, finds them in one pass each way; each entry
// carries the common prefix of all the words in byte order from it to the
// current one (the least of the adjacent ones).
void TWordSorter::CountAddedNodes(TBucket& bucket, const TScratch& scratch, TStopPoll& poll) {
    const std::size_t count = bucket.Count();
    const std::uint32_t* order = bucket.Order.data();
    bucket.Added.assign(count, 0);  // the longest common prefix first
    std::uint32_t* longest = bucket.Added.data();
    struct TEntry {
        std::uint32_t Word;
        std::uint32_t Shared;
    };
    std::vector<TEntry> stack;
    const auto visit = [&](std::uint32_t word, std::uint32_t adjacent) {
        poll.Step();
        if (!stack.empty()) stack.back().Shared = std::min(stack.back().Shared, adjacent);
        while (!stack.empty() && stack.back().Word > word) {
            const std::uint32_t dropped = stack.back().Shared;
            stack.pop_back();
            if (!stack.empty()) stack.back().Shared = std::min(stack.back().Shared, dropped);
        }
        if (!stack.empty()) longest[word] = std::max(longest[word], stack.back().Shared);
        stack.push_back(TEntry{word, 0xFFFFFFFFu});
    };
    for (std::size_t p = 0; p < count; ++p) visit(order[p], p == 0 ? 0 : scratch.Shared[p]);
    stack.clear();
    for (std::size_t p = count; p-- > 0;) visit(order[p], p + 1 == count ? 0 : scratch.Shared[p + 1]);
    for (std::size_t i = 0; i < count; ++i) longest[i] = bucket.Offsets[i + 1] - bucket.Offsets[i] - longest[i];
}

std::int64_t TWordSorter::ShowStatuses(std::size_t from, TConversionProgress& progress) {
    std::int64_t nodes = 0;
    std::array<std::uint32_t, 256> next{};
    for (std::size_t i = 0; i < First_.size(); ++i) {
        const TBucket& bucket = Buckets_[First_[i]];
        const std::uint32_t number = next[First_[i]]++;
        if (i >= from && nodes % 100 == 0) progress.ShowStatus(std::string(bucket.Word(number)));
        nodes += bucket.Added[number];
    }
    for (TBucket& bucket : Buckets_) TPageVector<std::uint32_t>().swap(bucket.Added);
    return nodes;
}

}  // namespace dictconv::builder
