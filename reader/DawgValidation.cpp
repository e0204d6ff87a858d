// Validation of a dictionary file: a pass over the records for the rules of
// each record, a depth-first walk of the whole graph for cycles, and a pass
// over the stored lists for records that the top-level list does not reach.
#include "DawgValidation.h"

#include <cstdio>
#include <vector>

#include "dictconv/Errors.h"
#include "DawgGraph.h"
#include "dictconv/Format.h"

namespace dictconv::reader {

namespace {

std::string Hex2(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    return text;
}

// Colours past Grey: done by the walk from the top-level list, or by a walk
// from a record that the top-level list did not reach.
constexpr std::uint8_t Reachable = Black;
constexpr std::uint8_t Unreachable = Black + 1;

class TValidator {
public:
    TValidator(std::span<const std::uint8_t> bytes, const std::string& fileName)
        : Bytes_(bytes), Graph_(bytes), FileName_(fileName) {}

    // Checks every rule; with full false the size, the header and the last
    // record only.
    TValidatedFile Run(bool full) {
        CheckSizeAndHeader();
        const auto last = static_cast<std::uint32_t>(Records_);
        if (last > 0 && !format::IsLast(Graph_.Value(last)))
            Fail("its last record, " + std::to_string(last) + ", does not end a list");
        if (full)
            for (std::uint32_t r = 1; r <= last; ++r) CheckRecord(r);
        // The top-level list starts after the nearest earlier record that ends
        // a list; the header ends one, so there always is one.
        std::uint32_t top = last;
        while (top > 0 && !format::IsLast(Graph_.Value(top - 1))) --top;
        top = last == 0 ? 1 : top;
        if (full && last > 0) CheckGraph(top);
        return TValidatedFile{Records_, top};
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw EFormatError(FileName_, reason); }
    [[noreturn]] void Fail(std::uint32_t record, const std::string& rule) const {
        Fail("record " + std::to_string(record) + " " + rule);
    }

    void CheckSizeAndHeader() {
        const std::size_t size = Bytes_.size();
        if (size == 0) Fail("it is empty");
        if (size % format::RecordSize != 0)
            Fail("its size, " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + ", is not a multiple of 4");
        const std::uint64_t records = size / format::RecordSize - 1;
        if (records > std::uint64_t{format::MaxChildIndex})
            Fail("it holds " + std::to_string(records) + " records after the header, more than " +
                 std::to_string(format::MaxChildIndex));
        if (Graph_.Value(0) != format::HeaderRecord)
            Fail("its header is " + Hex2(Bytes_[0]) + " " + Hex2(Bytes_[1]) + " " + Hex2(Bytes_[2]) + " " +
                 Hex2(Bytes_[3]) + ", not 00 00 03 00");
        Records_ = static_cast<std::int64_t>(records);
    }

    // The rules of one record, each a fault of its own.
    void CheckRecord(std::uint32_t r) const {
        const std::uint32_t value = Graph_.Value(r);
        const std::uint8_t letter = format::LetterOf(value);
        if (format::ChildOf(value) > Records_) Fail(r, "points past the end");
        if (letter >= 'A' && letter <= 'Z') Fail(r, std::string("holds the capital letter '") + char(letter) + "'");
        if (letter < 32 || letter == 127) Fail(r, "holds the control character 0x" + Hex2(letter));
        if (format::ChildOf(value) == 0 && !format::EndsWord(value)) Fail(r, "has neither a child nor the end of a word");
        // Record 0, the header, ends a list, so record 1 starts one.
        const std::uint32_t before = Graph_.Value(r - 1);
        if (!format::IsLast(before) && format::LetterOf(before) >= letter) Fail(r, "is out of letter order");
    }

    // Walks the graph from the top-level list, then from every record not yet
    // walked, so that a cycle anywhere is found; then finds the records that
    // the top-level list does not reach outside copies of it.
    void CheckGraph(std::uint32_t top) const {
        const auto last = static_cast<std::uint32_t>(Records_);
        std::vector<std::uint8_t> colour(std::size_t{last} + 1, White);
        if (const std::uint32_t cycle = DepthFirst(Graph_, top, Reachable, colour, nullptr); cycle != 0)
            Fail(cycle, "is part of a cycle");
        for (std::uint32_t r = 1; r <= last; ++r)
            if (const std::uint32_t cycle = DepthFirst(Graph_, r, Unreachable, colour, nullptr); cycle != 0)
                Fail(cycle, "is part of a cycle");

        for (std::uint32_t start = 1; start < top;) {
            const std::uint32_t end = Graph_.ListEnd(start);
            std::uint32_t unreached = start;
            while (unreached <= end && colour[unreached] == Reachable) ++unreached;
            if (unreached <= end && !Graph_.IsCopyOfFinalList(start, end, top))
                Fail(unreached, "is not reachable from the top-level list");
            start = end + 1;
        }
    }

    std::span<const std::uint8_t> Bytes_;
    TGraph Graph_;
    const std::string& FileName_;
    std::int64_t Records_ = 0;
};

}  // namespace

TValidatedFile ValidateDictionary(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return TValidator(bytes, fileName).Run(true);
}

TValidatedFile LocateDictionary(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return TValidator(bytes, fileName).Run(false);
}

void CheckDictionaryFileSize(std::uint64_t size, const std::string& fileName) {
    if (size > MaxDictionaryBytes)
        throw EFormatError(fileName, "it is larger than a dictionary file can be (" +
                                             std::to_string(format::MaxChildIndex) + " records after the header)");
}

}  // namespace dictconv::reader
