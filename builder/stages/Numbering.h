// Numbering the records: each list to be stored gets consecutive record
// numbers, the lists below the top-level list depth first, each when first
// reached, and the top-level list last.
#pragma once

#include <cstdint>
#include <string>

#include "ConversionProgress.h"
#include "NodeClasses.h"

namespace dictconv::builder {

class TNumbering {
public:
    // A list to be stored, by the class of its first node.
    struct TStoredList {
        std::uint32_t HeadClass;
        std::uint32_t First;  // record number of its first node
    };

    // Numbers the lists, one progress tick per list as it is reached, and
    // refuses more records than the format's child index can address.
    void ComputeOffsets(const TNodeClasses& classes, TConversionProgress& progress, const std::string& dictionaryName);

    // The record number of a class's representative.
    std::uint32_t RecordOf(std::uint32_t nodeClass) const { return static_cast<std::uint32_t>(Index_[nodeClass - 1]); }
    // The lists in the order they are written, the top-level list last.
    const TPageVector<TStoredList>& ListOrder() const { return ListOrder_; }
    std::int64_t Records() const { return NextIndex - 1; }

    // The next record number to hand out.
    std::int64_t NextIndex = 1;

private:
    void NumberList(const TNodeClasses& classes, std::uint32_t headClass);

    // The record number of each class's representative, -1 until numbered.
    TPageVector<std::int32_t> Index_;
    TPageVector<TStoredList> ListOrder_;
};

}  // namespace dictconv::builder
