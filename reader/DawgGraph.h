// The reader's view of a dictionary file's records: their fields, and the
// depth-first walk that validation and the statistics share. Internal to the
// reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "dictconv/Format.h"

namespace dictconv::reader {


// The records of a file, header included. A list is named by the record it
// starts at; it runs to the next record with the last bit. A record past the
// end reads as the header (no child, last), so that no walk over bytes that
// were not checked in full reads outside them.
class TGraph {
public:
    explicit TGraph(std::span<const std::uint8_t> bytes) : Bytes_(bytes) {}

    // The records after the header.
    std::uint32_t Records() const {
        return Bytes_.size() < format::RecordSize
                   ? 0
                   : static_cast<std::uint32_t>(Bytes_.size() / format::RecordSize - 1);
    }

    std::uint32_t Value(std::uint32_t record) const {
        const std::size_t at = std::size_t{record} * format::RecordSize;
        if (at + format::RecordSize > Bytes_.size()) return format::HeaderRecord;
        return format::LoadRecord(Bytes_.data() + at);
    }

    // The child list of value's record, or 0 for none: also when its index
    // lies past the records, which only a file checked in part can hold.
    std::uint32_t Child(std::uint32_t value) const {
        const std::uint32_t child = format::ChildOf(value);
        return child <= Records() ? child : 0;
    }

    // The record that ends the list that runs through record; the file's
    // last record must end a list.
    std::uint32_t ListEnd(std::uint32_t record) const {
        while (!format::IsLast(Value(record))) ++record;
        return record;
    }

    // Tells whether the list first..last holds the very records of the list
    // that starts at other and ends at the file's last record: a copy of the
    // top-level list when other is its first record.
    bool IsCopyOfFinalList(std::uint32_t first, std::uint32_t last, std::uint32_t other) const {
        const std::size_t size = Bytes_.size() - std::size_t{other} * format::RecordSize;
        return std::size_t{last - first + 1} * format::RecordSize == size &&
               std::memcmp(Bytes_.data() + std::size_t{first} * format::RecordSize,
                           Bytes_.data() + std::size_t{other} * format::RecordSize, size) == 0;
    }

private:
    std::span<const std::uint8_t> Bytes_;
};

// The colour of a record in DepthFirst: not reached yet, on the walk's path,
// or done (Black, or another value above Grey that tells the walks apart).
enum TColour : std::uint8_t { White = 0, Grey = 1, Black = 2 };

// What DepthFirst does on meeting a record on its own path: stop there, or
// take the link as leading nowhere and go on (for bytes opened unchecked).
enum class TCycles : std::uint8_t { Stop, Skip };

// Walks the records that root leads to and that are still White, by child
// lists and next records, and paints each with done (a value above Grey) once
// everything it leads to is done, appending it to order when given: a
// record's child list and the record after it come before it in order. With
// TCycles::Stop, stops at the first cycle and returns a record on it; else,
// and when there is none, returns 0. A child index past colour counts as
// none. Iterative, so the depth of the graph costs no stack.
std::uint32_t DepthFirst(const TGraph& graph, std::uint32_t root, std::uint8_t done, std::vector<std::uint8_t>& colour,
                         std::vector<std::uint32_t>* order, TCycles cycles = TCycles::Stop);

}  // namespace dictconv::reader
