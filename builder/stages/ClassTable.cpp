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

// Doubles the slots: each key goes to the slot its kept hash bits name.
void TClassTable::Grow() {
    TPageVector<std::uint64_t> slots(Slots_.size() * 2, 0);
    const unsigned shift = Shift_ - 1;
    const std::size_t mask = slots.size() - 1;
    for (const std::uint64_t entry : Slots_) {
        if (entry == 0) continue;
        std::size_t slot = static_cast<std::size_t>(entry >> shift);
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = entry;
    }
    Slots_.swap(slots);
    Shift_ = shift;
    Limit_ = Slots_.size() / 4 * 3;
}

void TClassTable::Clear() {
    TPageVector<std::uint64_t>().swap(Slots_);
    Used_ = 0;
    Limit_ = 0;
}

}  // namespace dictconv::builder
