// Counting the words from each record on, once, on the first call that
// numbers or counts words, for any bytes, checked or not: depth first, a
// record once its child list and the record after it are counted.
#include "WordCounts.h"

#include <limits>

#include "dictconv/Format.h"

namespace dictconv {

namespace {

constexpr std::uint64_t Saturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Sum(std::uint64_t a, std::uint64_t b) noexcept { return a > Saturated - b ? Saturated : a + b; }

enum class TOutcome { Counted, TooLarge };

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

};

TWordCounts TWordCounts::Count(const std::uint8_t* bytes, std::uint32_t records) {
    TWordCounts counts;
    if (TCounter<std::uint32_t>{bytes, records, counts.Narrow_}.ByWalk() == TOutcome::Counted) return counts;
    counts.Narrow_ = {};
    TCounter<std::uint64_t>{bytes, records, counts.Wide_}.ByWalk();
    return counts;
}

}  // namespace dictconv
