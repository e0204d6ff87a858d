// The class table's growth.
#include "ClassTable.h"

#include <bit>

namespace dictconv::builder {

TClassTable::TClassTable(std::size_t expected) {
    std::size_t slots = std::size_t{1} << 12;
    while (slots * 3 < expected * 4) slots *= 2;
    Slots_.assign(slots, 0);
    Shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots));
    Limit_ = slots / 4 * 3;
}

// Every class id below Used_ + 1 is filed: each goes to the slot its hash
// names in twice the slots.
void TClassTable::Resize(const std::uint64_t* hashOf, TStopPoll& poll) {
    const std::size_t count = Used_;
    Slots_.clear();
    TPageVector<std::uint32_t>().swap(Slots_);
    Slots_.assign(std::size_t{1} << (65 - Shift_), 0);
    --Shift_;
    Limit_ = Slots_.size() / 4 * 3;
    const std::size_t mask = Slots_.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        poll.Step();
        const std::uint64_t hash = hashOf[i];
        std::size_t slot = Index(hash);
        while (Slots_[slot] != 0) slot = (slot + 1) & mask;
        Slots_[slot] = Tag(hash) | static_cast<std::uint32_t>(i + 1);
    }
}

void TClassTable::Clear() {
    TPageVector<std::uint32_t>().swap(Slots_);
    Used_ = 0;
    Limit_ = 0;
}

}  // namespace dictconv::builder
