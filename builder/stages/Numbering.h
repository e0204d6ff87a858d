// Numbering the records: each list to be stored gets consecutive record
// numbers, the lists below the top-level list depth first, each when first
// reached, and the top-level list last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ConversionProgress.h"
#include "NodeClasses.h"

namespace dictconv::builder {

class TNumbering {
public:
    // Numbers the lists, one progress tick per list as it is reached, and
    // refuses more records than the format's child index can address.
    void ComputeOffsets(const TNodeClasses& classes, TConversionProgress& progress, const std::string& dictionaryName);

    // The record number of a class's representative.
    std::uint32_t RecordOf(std::uint32_t nodeClass) const { return static_cast<std::uint32_t>(Index_[nodeClass - 1]); }
    // The lists, by the class of their first node, in the order they are
    // written, the top-level list last; each list's records follow the one
    // before's.
    const TPageVector<std::uint32_t>& ListOrder() const { return ListOrder_; }
    // The record number of the first node of list i * Stride: where a
    // stretch of Stride lists starts.
    static constexpr std::size_t Stride = 1 << 12;
    std::uint32_t StrideFirst(std::size_t i) const { return StrideFirst_[i]; }
    std::int64_t Records() const { return NextIndex - 1; }

    // The next record number to hand out.
    std::int64_t NextIndex = 1;

private:
    void NumberList(const TNodeClasses& classes, std::uint32_t headClass);

    // The record number of each class's representative, -1 until numbered.
    TPageVector<std::int32_t> Index_;
    TPageVector<std::uint32_t> ListOrder_;
    std::vector<std::uint32_t> StrideFirst_;
};

}  // namespace dictconv::builder
