// Counting the words from each record on: bottom-up, each list from its last
// node to its first, once the lists below it are counted.
#include "WordCounts.h"

#include <limits>

#include "dictconv/Format.h"

namespace dictconv {

namespace {

constexpr std::uint64_t Saturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Sum(std::uint64_t a, std::uint64_t b) noexcept { return a > Saturated - b ? Saturated : a + b; }

enum class TOutcome { Counted, NotInOrder, TooLarge };

}  // namespace

template <class TCount>
struct TCounter {
    static constexpr std::uint64_t Most = std::numeric_limits<TCount>::max();

    const std::uint8_t* Bytes;
    std::uint32_t Records;
    std::vector<TCount>& Counts;

    std::uint32_t Value(std::uint32_t record) const noexcept {
        return format::LoadRecord(Bytes + std::size_t{record} * format::RecordSize);
    }

    // One pass in file order: a list is counted from its last node back to
    // its first, each node's child list already counted. Gives NotInOrder at
    // the first child list that does not lie before the list naming it.
    TOutcome InFileOrder() const {
        Counts.assign(std::size_t{Records} + 1, 0);
        std::uint32_t start = 1;  // the first record of the list being read
        for (std::uint32_t end = 1; end <= Records; ++end) {
            if (!format::IsLast(Value(end)) && end < Records) continue;
            std::uint64_t after = 0;  // the words from the node after this one
            for (std::uint32_t record = end;; --record) {
                const std::uint32_t value = Value(record);
                const std::uint32_t child = format::ChildOf(value);
                if (child >= start) return TOutcome::NotInOrder;
                const std::uint64_t count = Sum(Sum(format::EndsWord(value) ? 1 : 0, Counts[child]), after);
                if (count > Most) return TOutcome::TooLarge;
                Counts[record] = static_cast<TCount>(count);
                after = count;
                if (record == start) break;
            }
            start = end + 1;
        }
        return TOutcome::Counted;
    }

    // Depth first from every record, with a stack of its own: a record is
    // counted once its child list and the node after it are.
    TOutcome ByWalk() const {
        enum : std::uint8_t { Unknown, Counting, Known };
        Counts.assign(std::size_t{Records} + 1, 0);
        std::vector<std::uint8_t> state(std::size_t{Records} + 1, Unknown);
        std::vector<std::uint32_t> stack;
        const auto child = [this](std::uint32_t value) {
            const std::uint32_t index = format::ChildOf(value);
            return index <= Records ? index : 0;
        };
        const auto next = [this](std::uint32_t record, std::uint32_t value) {
            return format::IsLast(value) || record >= Records ? 0 : record + 1;
        };
        for (std::uint32_t root = Records; root >= 1; --root) {
            if (state[root] != Unknown) continue;
            state[root] = Counting;
            stack.push_back(root);
            while (!stack.empty()) {
                const std::uint32_t record = stack.back();
                const std::uint32_t value = Value(record);
                const std::uint32_t below = child(value);
                const std::uint32_t after = next(record, value);
                if (below != 0 && state[below] == Unknown) {
                    state[below] = Counting;
                    stack.push_back(below);
                    continue;
                }
                if (after != 0 && state[after] == Unknown) {
                    state[after] = Counting;
                    stack.push_back(after);
                    continue;
                }
                // A record still being counted lies on this path: a cycle,
                // whose way back counts no words.
                const auto known = [&](std::uint32_t other) -> std::uint64_t {
                    return other != 0 && state[other] == Known ? Counts[other] : 0;
                };
                const std::uint64_t count = Sum(Sum(format::EndsWord(value) ? 1 : 0, known(below)), known(after));
                if (count > Most) return TOutcome::TooLarge;
                Counts[record] = static_cast<TCount>(count);
                state[record] = Known;
                stack.pop_back();
            }
        }
        return TOutcome::Counted;
    }

    // Counts in file order where the lists allow it, else by the walk.
    TOutcome Run() const {
        const TOutcome outcome = InFileOrder();
        return outcome == TOutcome::NotInOrder ? ByWalk() : outcome;
    }
};

TWordCounts TWordCounts::Count(const std::uint8_t* bytes, std::uint32_t records) {
    TWordCounts counts;
    if (TCounter<std::uint32_t>{bytes, records, counts.Narrow_}.Run() == TOutcome::Counted) return counts;
    counts.Narrow_ = {};
    TCounter<std::uint64_t>{bytes, records, counts.Wide_}.Run();
    return counts;
}

}  // namespace dictconv
