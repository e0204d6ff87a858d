// Sorting a block of words into its run.
#include "WordBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "Letters.h"

namespace dictconv::builder {

namespace {

// Ranges this short are sorted by their kept bytes with insertion.
constexpr std::size_t SmallRange = 16;
// How many words ahead a loop over words in byte order asks for their bytes.
constexpr std::size_t Ahead = 16;

}  // namespace

std::string_view TWordBlock::Line(std::size_t i) const {
    const auto found = std::lower_bound(LinesAsRead_.begin(), LinesAsRead_.end(), static_cast<std::uint32_t>(i));
    if (found == LinesAsRead_.end() || *found != i) return Word(i);
    const auto k = static_cast<std::size_t>(found - LinesAsRead_.begin());
    return std::string_view(RawBytes_.data() + RawOffsets_[k], RawOffsets_[k + 1] - RawOffsets_[k]);
}

void TWordBlock::Grow(std::size_t bytes) {
    TPageArray<char> grown(std::max(2 * Bytes_.Size(), Used_ + bytes + 4096));
    if (Used_ > 0) std::memcpy(grown.Get(), Bytes_.Get(), Used_);
    Bytes_ = std::move(grown);
}

void TWordBlock::Clear() {
    Used_ = 0;
    Offsets_.resize(1);
    LinesAsRead_.clear();
    RawBytes_.clear();
    RawOffsets_.resize(1);
    Run.Reuse();
    RunLast.clear();
    Sorted_ = false;
    if (!KeepScratch_) TBlockVector<std::uint32_t>().swap(Shared_);
    NonLetterWords = 0;
}

void TWordBlock::Sort(TStopPoll& poll) {
    const std::size_t count = Count();
    Order_.resize(count);
    Shared_.resize(count);
    Sorted_ = SortedAlready();
    if (Sorted_) {
        // The run waits: a block after every word before it needs none.
        TBlockVector<std::uint32_t>().swap(Order_);
        return;
    }
    // A block of many repeats sorts its distinct words alone.
    const std::size_t distinct = RepeatsLikely || ManyRepeats() ? KeepFirstOccurrences(poll) : count;
    if (distinct == count) std::iota(Order_.begin(), Order_.end(), 0u);
    RadixSort(distinct, poll);
    CountEarlier(distinct, poll);
    MakeRun(distinct);
    KeepScratch_ = distinct != count;
    if (distinct != count) {
        // A repeat shares all of itself with the word read before it.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t first = FirstOccurrence_[i];
            if (first != i) {
                RunIndex[i] = RunIndex[first];
                Earlier[i] = static_cast<std::uint32_t>(Word(i).size());
            }
        }
    }
    FreeScratch();
}

namespace {

std::uint64_t HashWord(std::string_view word) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
    std::size_t i = 0;
    for (; i + 8 <= word.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, word.data() + i, 8);
        h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    std::uint64_t x = 0;
    std::memcpy(&x, word.data() + i, word.size() - i);
    h = (h ^ x) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

}  // namespace

// Looks at the first words: when a good share of them repeat a word before
// them, the block is likely one of few distinct words, read over and over.
bool TWordBlock::ManyRepeats() const {
    constexpr std::size_t Sample = 4096;
    const std::size_t count = std::min(Count(), Sample);
    if (count < 8) return false;
    std::vector<std::uint32_t> slots(2 * Sample, 0);
    const std::size_t mask = slots.size() - 1;
    std::size_t repeats = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view word = Word(i);
        for (std::size_t slot = HashWord(word) & mask;; slot = (slot + 1) & mask) {
            if (slots[slot] == 0) {
                slots[slot] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (Word(slots[slot] - 1) == word) {
                ++repeats;
                break;
            }
        }
    }
    return repeats * 4 >= count;
}

// Files each word in a hash table of the block's distinct words: Order_
// gets the numbers of the words read first of each, in reading order, and
// FirstOccurrence_ each word's first occurrence. Returns the distinct words.
std::size_t TWordBlock::KeepFirstOccurrences(TStopPoll& poll) {
    const std::size_t count = Count();
    FirstOccurrence_.resize(count);
    // The table the block before left, emptied, unless it is far too large.
    TBlockVector<std::uint32_t>& slots = Slots_;
    constexpr std::size_t FewestSlots = std::size_t{1} << 12;
    if (slots.size() < FewestSlots || slots.size() > 2 * std::max(count, FewestSlots)) slots.assign(FewestSlots, 0);
    else std::fill(slots.begin(), slots.end(), 0u);
    constexpr std::size_t Window = 4 * Ahead;
    std::uint64_t hashes[Window] = {};  // of the words ahead, by number % Window
    for (std::size_t k = 0; k < std::min(count, 2 * Ahead); ++k) hashes[k % Window] = HashWord(Word(k));
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < count; ++i) {
        poll.Step();
        if (distinct * 2 >= slots.size()) {
            // Twice the slots, each distinct word filed again.
            TBlockVector<std::uint32_t> grown(slots.size() * 2, 0);
            const std::size_t mask = grown.size() - 1;
            for (std::size_t k = 0; k < distinct; ++k) {
                std::size_t slot = HashWord(Word(Order_[k])) & mask;
                while (grown[slot] != 0) slot = (slot + 1) & mask;
                grown[slot] = Order_[k] + 1;
            }
            slots.swap(grown);
        }
        // The slots of the words ahead are asked for, and the words the
        // slots of the nearer ones name.
        const std::size_t mask = slots.size() - 1;
        if (i + 2 * Ahead < count) {
            const std::size_t ahead = i + 2 * Ahead;
            hashes[ahead % Window] = HashWord(Word(ahead));
            Prefetch(&slots[hashes[ahead % Window] & mask]);
        }
        if (i + Ahead < count) {
            const std::uint32_t named = slots[hashes[(i + Ahead) % Window] & mask];
            if (named != 0) Prefetch(Bytes_.Get() + Offsets_[named - 1]);
        }
        const std::string_view word = Word(i);
        const std::uint64_t hash = hashes[i % Window];
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (slots[slot] == 0) {
                slots[slot] = static_cast<std::uint32_t>(i + 1);
                Order_[distinct++] = static_cast<std::uint32_t>(i);
                FirstOccurrence_[i] = static_cast<std::uint32_t>(i);
                break;
            }
            const std::uint32_t first = slots[slot] - 1;
            if (Word(first) == word) {
                FirstOccurrence_[i] = first;
                break;
            }
        }
    }
    return distinct;
}

void TWordBlock::MakeSortedRun() {
    // The nearest word read before each is the one before it.
    Earlier.assign(Shared_.begin(), Shared_.end());
    if (Count() > 0) Earlier[0] = 0;
    Order_.resize(Count());
    std::iota(Order_.begin(), Order_.end(), 0u);
    MakeRun(Count());
    FreeScratch();
}

// What the merge and the lines need is kept; the rest would only add to the
// peak while the block waits and is merged. A block of many repeats keeps
// it for the next words, which are likely to repeat as much: the words it
// keeps are few, and fresh pages for every block would cost the system
// more than the sort.
void TWordBlock::FreeScratch() {
    if (KeepScratch_) return;
    TBlockVector<std::uint32_t>().swap(Order_);
    TBlockVector<std::uint32_t>().swap(Shared_);
    TBlockVector<std::uint64_t>().swap(Keys_);
    TBlockVector<std::uint64_t>().swap(MovedKeys_);
    TBlockVector<std::uint32_t>().swap(MovedOrder_);
    TBlockVector<std::uint32_t>().swap(FirstOccurrence_);
    TBlockVector<std::uint32_t>().swap(Slots_);
}

// True when the words come in byte order (repeats next to each other); then
// Order_ is the reading order and Shared_ is filled.
bool TWordBlock::SortedAlready() {
    const std::size_t count = Count();
    std::uint32_t* shared = Shared_.data();
    for (std::size_t i = 1; i < count; ++i) {
        const std::string_view before = Word(i - 1);
        const std::string_view word = Word(i);
        const std::uint32_t same = CommonPrefix(before, word);
        if (same == word.size() ? word.size() < before.size()
                                : same < before.size() && static_cast<std::uint8_t>(word[same]) <
                                                              static_cast<std::uint8_t>(before[same]))
            return false;
        shared[i] = same;
    }
    std::iota(Order_.begin(), Order_.end(), 0u);
    return true;
}

// Most significant byte first: a range of words that agree up to depth is
// split by the byte at depth into 256 buckets, words that end there first
// (they are all equal). The ranges still to split wait on a stack, not in
// recursion, since a range's depth grows with the words' common prefixes.
// Each word's next eight folded bytes are kept beside its number, so that
// the words themselves are read once every eight levels, not at each. The
// depth at which two words part is their common prefix: shared gets that of
// each word with the word before it in byte order.
void TWordBlock::RadixSort(std::size_t count, TStopPoll& poll) {
    Keys_.resize(count);
    MovedKeys_.resize(count);
    MovedOrder_.resize(count);
    struct TRange {
        std::size_t Begin;
        std::size_t End;
        std::size_t Depth;
        std::size_t KeyDepth;  // where the kept bytes start
    };
    std::vector<TRange> ranges;
    std::uint32_t* order = Order_.data();
    std::uint64_t* keys = Keys_.data();
    std::uint32_t* shared = Shared_.data();
    // The eight folded bytes from depth on of each word of the range, 0 past
    // its end (no word holds a byte below 32), the first in the top byte.
    const auto loadKeys = [&](std::size_t begin, std::size_t end, std::size_t depth) {
        for (std::size_t i = begin; i < end; ++i) {
            poll.Step();
            if (i + 2 * Ahead < end) Prefetch(&Offsets_[order[i + 2 * Ahead]]);
            if (i + Ahead < end) Prefetch(Bytes_.Get() + Offsets_[order[i + Ahead]] + depth);
            const std::string_view word = Word(order[i]);
            std::uint64_t key = 0;
            if (word.size() >= depth + 8) {
                std::memcpy(&key, word.data() + depth, 8);
                if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
            } else {
                for (std::size_t j = depth; j < depth + 8; ++j)
                    key = key << 8 | (j < word.size() ? static_cast<std::uint8_t>(word[j]) : 0u);
            }
            keys[i] = key;
        }
    };
    if (count > 1) {
        loadKeys(0, count, 0);
        ranges.push_back(TRange{0, count, 0, 0});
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
                std::uint32_t* movedOrder = MovedOrder_.data();
                std::uint64_t* movedKeys = MovedKeys_.data();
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
// read earlier and the nearest such word after it. A stack of the words that
// are still nearest, earliest read at the bottom, finds them in one pass
// each way; each entry carries the common prefix of all the words in byte
// order from it to the current one (the least of the adjacent ones).
void TWordBlock::CountEarlier(std::size_t count, TStopPoll& poll) {
    const std::uint32_t* order = Order_.data();
    const std::uint32_t* shared = Shared_.data();
    Earlier.assign(Count(), 0);
    std::uint32_t* longest = Earlier.data();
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
    for (std::size_t p = 0; p < count; ++p) visit(order[p], p == 0 ? 0 : shared[p]);
    stack.clear();
    for (std::size_t p = count; p-- > 0;) visit(order[p], p + 1 == count ? 0 : shared[p + 1]);
}

// The distinct words in byte order; a repeat is the word before it in byte
// order with the same length and all of it shared.
void TWordBlock::MakeRun(std::size_t count) {
    RunIndex.resize(Count());
    const std::uint32_t* order = Order_.data();
    const std::uint32_t* shared = Shared_.data();
    std::size_t previousLength = 0;
    std::uint32_t index = 0;
    for (std::size_t p = 0; p < count; ++p) {
        if (p + Ahead < count) Prefetch(Bytes_.Get() + Offsets_[order[p + Ahead]]);
        const std::string_view word = Word(order[p]);
        if (p > 0 && shared[p] == word.size() && word.size() == previousLength) {
            RunIndex[order[p]] = index - 1;
            continue;
        }
        Run.Append(p == 0 ? 0 : shared[p], word);
        previousLength = word.size();
        RunIndex[order[p]] = index++;
    }
    if (count > 0) RunLast = Word(order[count - 1]);
}

}  // namespace dictconv::builder
