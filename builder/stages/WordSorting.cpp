// Sorting the words of a list in memory, and the node counts of reading order.
#include "WordSorting.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "Letters.h"

namespace {

// Ranges this short are sorted by comparing whole words.
constexpr std::size_t SmallRange = 32;
// How many words ahead a loop over words in byte order asks for their bytes.
constexpr std::size_t Ahead = 8;

// Compares two words from depth on, after folding; shorter first on a tie.
bool Before(std::string_view a, std::string_view b, std::size_t depth) {
    const std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = depth; i < length; ++i) {
        const std::uint8_t x = FoldLetter(static_cast<std::uint8_t>(a[i]));
        const std::uint8_t y = FoldLetter(static_cast<std::uint8_t>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// The common prefix of two words that agree on their first known bytes.
std::uint32_t CommonPrefix(std::string_view a, std::string_view b, std::size_t known) {
    const std::size_t length = std::min(a.size(), b.size());
    std::size_t i = known;
    while (i < length && FoldLetter(static_cast<std::uint8_t>(a[i])) == FoldLetter(static_cast<std::uint8_t>(b[i])))
        ++i;
    return static_cast<std::uint32_t>(i);
}

}  // namespace

TWordSorter::TWordSorter() {
    for (TBucket& bucket : Buckets_) bucket.Offsets.push_back(0);
}

bool TWordSorter::Add(std::string_view word) {
    if (Bytes_ + word.size() > MaxBytes) return false;
    Bytes_ += word.size();
    const std::uint8_t first = FoldLetter(static_cast<std::uint8_t>(word[0]));
    TBucket& bucket = Buckets_[first];
    bucket.Bytes.insert(bucket.Bytes.end(), word.begin(), word.end());
    bucket.Offsets.push_back(static_cast<std::uint32_t>(bucket.Bytes.size()));
    First_.push_back(first);
    return true;
}

void TWordSorter::Release() {
    for (TBucket& bucket : Buckets_) bucket = TBucket{};
    std::vector<std::uint8_t>().swap(First_);
    TPageVector<std::uint32_t>().swap(Scratch_);
    TPageVector<std::uint16_t>().swap(Keys_);
    TPageVector<std::uint32_t>().swap(Shared_);
}

void TWordSorter::Sort(TStopPoll& poll) {
    std::size_t largest = 0;
    for (const TBucket& bucket : Buckets_) largest = std::max(largest, bucket.Count());
    Scratch_.resize(largest);
    Keys_.resize(largest);
    Shared_.resize(largest);
    for (TBucket& bucket : Buckets_) {
        SortBucket(bucket, poll);
        CountAddedNodes(bucket, poll);
    }
    TPageVector<std::uint32_t>().swap(Scratch_);
    TPageVector<std::uint16_t>().swap(Keys_);
    TPageVector<std::uint32_t>().swap(Shared_);
}

// Most significant byte first: a range of words that agree up to depth is
// split by the byte at depth into 256 buckets, words that end there first
// (they are all equal). The ranges still to split wait on a stack, not in
// recursion, since a range's depth grows with the words' common prefixes.
// The depth at which two words part is their common prefix: Shared_ gets
// that of each word with the word before it in byte order.
void TWordSorter::SortBucket(TBucket& bucket, TStopPoll& poll) {
    const std::size_t count = bucket.Count();
    bucket.Order.resize(count);
    std::iota(bucket.Order.begin(), bucket.Order.end(), 0u);
    struct TRange {
        std::size_t Begin;
        std::size_t End;
        std::size_t Depth;
    };
    std::vector<TRange> ranges;
    if (count > 1) ranges.push_back(TRange{0, count, 1});  // the first byte is the bucket's
    std::uint32_t* order = bucket.Order.data();
    std::uint32_t* shared = Shared_.data();  // of each word in byte order with the one before
    const char* bytes = bucket.Bytes.data();
    const std::uint32_t* offsets = bucket.Offsets.data();
    while (!ranges.empty()) {
        const TRange range = ranges.back();
        ranges.pop_back();
        if (range.End - range.Begin <= SmallRange) {
            for (std::size_t i = range.Begin + 1; i < range.End; ++i) {
                const std::uint32_t word = order[i];
                std::size_t j = i;
                for (; j > range.Begin && Before(bucket.Word(word), bucket.Word(order[j - 1]), range.Depth); --j)
                    order[j] = order[j - 1];
                order[j] = word;
            }
            for (std::size_t i = range.Begin + 1; i < range.End; ++i)
                shared[i] = CommonPrefix(bucket.Word(order[i - 1]), bucket.Word(order[i]), range.Depth);
            continue;
        }
        // Each word's bucket: its folded byte at depth + 1, or 0 for a word
        // that ends before it, kept in Keys_ for the second pass.
        std::size_t depth = range.Depth;
        std::size_t sizes[257];
        for (;;) {
            std::fill(std::begin(sizes), std::end(sizes), 0);
            for (std::size_t i = range.Begin; i < range.End; ++i) {
                poll.Step();
                if (i + 2 * Ahead < range.End) PrefetchWord(offsets + order[i + 2 * Ahead]);
                if (i + Ahead < range.End) PrefetchWord(bytes + offsets[order[i + Ahead]] + depth);
                const std::uint32_t word = order[i];
                const std::size_t start = offsets[word];
                const std::size_t key = start + depth < offsets[word + 1]
                                            ? std::size_t{FoldLetter(static_cast<std::uint8_t>(bytes[start + depth]))} + 1
                                            : 0;
                Keys_[i] = static_cast<std::uint16_t>(key);
                ++sizes[key];
            }
            // All in one bucket: the next byte decides, with nothing moved.
            const std::size_t all = range.End - range.Begin;
            if (sizes[0] == all) {  // all equal
                std::fill(shared + range.Begin + 1, shared + range.End, static_cast<std::uint32_t>(depth));
                break;
            }
            if (std::find(std::begin(sizes) + 1, std::end(sizes), all) == std::end(sizes)) {
                std::size_t starts[257];
                std::size_t next = range.Begin;
                for (std::size_t key = 0; key < 257; ++key) {
                    starts[key] = next;
                    if (sizes[key] == 0) continue;
                    // Words of different buckets agree up to depth, and so
                    // do the words that end there.
                    if (next != range.Begin) shared[next] = static_cast<std::uint32_t>(depth);
                    if (key == 0) std::fill(shared + next + 1, shared + next + sizes[key], static_cast<std::uint32_t>(depth));
                    else if (sizes[key] > 1) ranges.push_back(TRange{next, next + sizes[key], depth + 1});
                    next += sizes[key];
                }
                std::uint32_t* moved = Scratch_.data();
                for (std::size_t i = range.Begin; i < range.End; ++i) moved[starts[Keys_[i]]++] = order[i];
                std::copy(moved + range.Begin, moved + range.End, order + range.Begin);
                break;
            }
            ++depth;
            poll.Check();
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
void TWordSorter::CountAddedNodes(TBucket& bucket, TStopPoll& poll) {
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
    for (std::size_t p = 0; p < count; ++p) visit(order[p], p == 0 ? 0 : Shared_[p]);
    stack.clear();
    for (std::size_t p = count; p-- > 0;) visit(order[p], p + 1 == count ? 0 : Shared_[p + 1]);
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
