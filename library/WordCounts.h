// The table behind word numbers: for every record, how many words start at
// its node or a node after it in its list. A word's number is then the sum,
// over the lists on its way, of the words before its letter in each.
#pragma once

#include <cstdint>
#include <vector>

namespace dictconv {

class TWordCounts {
public:
    // Counts nothing: every record counts no word.
    TWordCounts() = default;

    // Counts the words of the records records after the header at bytes, by
    // a walk with a stack of its own, in which a record met again on its own
    // path (a cycle, which only bytes opened unchecked can hold) counts no
    // words.
    // One 32-bit count a record, or 64 bits when a count passes 2^32 - 1;
    // counts past 2^64 - 1 stay there.
    static TWordCounts Count(const std::uint8_t* bytes, std::uint32_t records);

    // The words that start at record's node or after it in its list; 0 for
    // record 0 and past the records.
    std::uint64_t From(std::uint32_t record) const noexcept {
        if (!Narrow_.empty()) return record < Narrow_.size() ? Narrow_[record] : 0;
        return record < Wide_.size() ? Wide_[record] : 0;
    }

private:
    template <class TCount>
    friend struct TCounter;

    std::vector<std::uint32_t> Narrow_;  // by record, when every count fits
    std::vector<std::uint64_t> Wide_;    // by record, otherwise
};

}  // namespace dictconv
