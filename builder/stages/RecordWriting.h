// Writing the records: each numbered list's nodes as 4-byte records, filled
// on several threads into one buffer and written in large pieces.
#pragma once

#include <cstdint>

#include "ConversionProgress.h"
#include "DictionaryWriter.h"
#include "NodeClasses.h"
#include "Numbering.h"

namespace dictconv::builder {

class TRecordWriter {
public:
    TRecordWriter(const TNodeClasses& classes, const TNumbering& numbering);

    // Writes the numbered lists in their order, one progress tick per list
    // as ComputeOffsets made them: the top-level list's tick comes first, its
    // records last.
    void WriteNodes(TDictionaryWriter& writer, TConversionProgress& progress, unsigned threads);

    // Returns the record of a node of the given class.
    std::uint32_t NodeRecord(std::uint32_t nodeClass) const;

private:
    const TNodeClasses& Classes_;
    const TNumbering& Numbering_;
};

}  // namespace dictconv::builder
