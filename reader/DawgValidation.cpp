// Validation of a dictionary file: a pass over the records for the rules of
// each record, a depth-first walk of the whole graph for cycles that counts
// words as it goes, and a pass over the stored lists for records that the
// top-level list does not reach.
#include "DawgValidation.h"

#include <cstdio>
#include <vector>

#include "DawgErrors.h"
#include "DawgGraph.h"
#include "DawgReader.h"
#include "dictconv/Format.h"

namespace dictconv::reader {

namespace {

std::string Hex2(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    return text;
}

// What the walk of the graph knows of a record: nothing yet (0), that it is
// on the walk's path (Busy), else the words from it on in its list, which a
// record of a file whose records pass their rules always has (it ends a word
// or leads to one).
constexpr std::uint32_t NotReached = 0;
constexpr std::uint32_t Busy = ~std::uint32_t{0};
constexpr std::uint32_t MostWords = Busy - 1;

class TValidator {
public:
    TValidator(std::span<const std::uint8_t> bytes, const std::string& fileName)
        : Bytes_(bytes), Graph_(bytes), FileName_(fileName) {}

    // Checks every rule; with full false the size, the header and the last
    // record only.
    TValidatedFile Run(bool full, bool countWords) {
        CheckSizeAndHeader();
        const auto last = static_cast<std::uint32_t>(Records_);
        if (last > 0 && !format::IsLast(Graph_.Value(last)))
            Fail("its last record, " + std::to_string(last) + ", does not end a list");
        if (full) CheckRecords();
        // The top-level list starts after the nearest earlier record that ends
        // a list; the header ends one, so there always is one.
        std::uint32_t top = last;
        while (top > 0 && !format::IsLast(Graph_.Value(top - 1))) --top;
        top = last == 0 ? 1 : top;
        TValidatedFile file{Records_, top, {}};
        if (full && last > 0) {
            CheckGraph(top);
            if (countWords && !CountsCapped_) file.WordCounts = std::move(Counts_);
        }
        return file;
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw common::EDawgFormatError(FileName_, reason); }
    [[noreturn]] void Fail(std::uint32_t record, const std::string& rule) const {
        Fail("record " + std::to_string(record) + " " + rule);
    }

    std::uint32_t Value(std::uint32_t record) const noexcept {
        return format::LoadRecord(Bytes_.data() + std::size_t{record} * format::RecordSize);
    }

    void CheckSizeAndHeader() {
        const std::size_t size = Bytes_.size();
        if (size == 0) Fail("it is empty");
        if (size % format::RecordSize != 0)
            Fail("its size, " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + ", is not a multiple of 4");
        const std::uint64_t records = size / format::RecordSize - 1;
        if (records > static_cast<std::uint64_t>(TDawgReader::MaxRecords))
            Fail("it holds " + std::to_string(records) + " records after the header, more than " +
                 std::to_string(TDawgReader::MaxRecords));
        if (Graph_.Value(0) != format::HeaderRecord)
            Fail("its header is " + Hex2(Bytes_[0]) + " " + Hex2(Bytes_[1]) + " " + Hex2(Bytes_[2]) + " " +
                 Hex2(Bytes_[3]) + ", not 00 00 03 00");
        Records_ = static_cast<std::int64_t>(records);
    }

    // The rules of every record, in one tight pass that only tells whether
    // a record breaks one; the record that does is then looked at rule by
    // rule, for the message.
    void CheckRecords() const {
        const auto last = static_cast<std::uint32_t>(Records_);
        std::uint32_t before = format::HeaderRecord;
        for (std::uint32_t r = 1; r <= last; ++r) {
            const std::uint32_t value = Value(r);
            const std::uint32_t letter = value & format::LetterMask;
            const std::uint32_t child = format::ChildOf(value);
            // Record 0, the header, ends a list, so record 1 starts one.
            const bool broken = (child > last) | (letter - 'A' < 26u) | (letter < 32u) | (letter == 127u) |
                                ((child == 0) & ((value & format::EndOfWordBit) == 0)) |
                                (((before & format::LastBit) == 0) & ((before & format::LetterMask) >= letter));
            if (broken) CheckRecord(r);
            before = value;
        }
    }

    // The rules of one record, each a fault of its own.
    void CheckRecord(std::uint32_t r) const {
        const std::uint32_t value = Graph_.Value(r);
        const std::uint8_t letter = format::LetterOf(value);
        if (format::ChildOf(value) > Records_) Fail(r, "points past the end");
        if (letter >= 'A' && letter <= 'Z') Fail(r, std::string("holds the capital letter '") + char(letter) + "'");
        if (letter < 32 || letter == 127) Fail(r, "holds the control character 0x" + Hex2(letter));
        if (format::ChildOf(value) == 0 && !format::EndsWord(value)) Fail(r, "has neither a child nor the end of a word");
        const std::uint32_t before = Graph_.Value(r - 1);
        if (!format::IsLast(before) && format::LetterOf(before) >= letter) Fail(r, "is out of letter order");
    }

    // Walks the graph from the top-level list, then from every record not yet
    // walked, so that a cycle anywhere is found, counting the words from
    // each record on as it goes; the records that the top-level list does
    // not reach outside copies of it are found between the two.
    void CheckGraph(std::uint32_t top) {
        const auto last = static_cast<std::uint32_t>(Records_);
        Counts_.assign(std::size_t{last} + 1, NotReached);
        if (const std::uint32_t cycle = Walk(top); cycle != 0) Fail(cycle, "is part of a cycle");

        std::uint32_t unreachable = 0;
        for (std::uint32_t start = 1; start < top && unreachable == 0;) {
            const std::uint32_t end = Graph_.ListEnd(start);
            std::uint32_t unreached = start;
            while (unreached <= end && Counts_[unreached] != NotReached) ++unreached;
            if (unreached <= end && !Graph_.IsCopyOfFinalList(start, end, top)) unreachable = unreached;
            start = end + 1;
        }

        for (std::uint32_t r = 1; r <= last; ++r)
            if (const std::uint32_t cycle = Walk(r); cycle != 0) Fail(cycle, "is part of a cycle");
        if (unreachable != 0) Fail(unreachable, "is not reachable from the top-level list");
    }

    // Walks depth first from root, a list at a time, through the records
    // not reached yet, as DepthFirst does; a list's records are counted
    // once the walk has left them, from its last one back. Returns a record
    // on the first cycle met, else 0.
    std::uint32_t Walk(std::uint32_t root) {
        if (Counts_[root] != NotReached) return 0;
        const auto last = static_cast<std::uint32_t>(Records_);
        Stack_.clear();
        Stack_.push_back({root, root});
        for (;;) {
            TFrame& frame = Stack_.back();
            const std::uint32_t record = frame.At;
            const bool inList = record <= last && (record == frame.First || !format::IsLast(Value(record - 1)));
            if (inList && Counts_[record] == NotReached) {
                Counts_[record] = Busy;
                frame.At = record + 1;
                const std::uint32_t child = format::ChildOf(Value(record));
                if (child == 0 || Counts_[child] > NotReached) {
                    if (child != 0 && Counts_[child] == Busy) return child;
                    continue;
                }
                Stack_.push_back({child, child});
                continue;
            }
            if (inList && Counts_[record] == Busy) return record;
            std::uint64_t after = inList ? Counts_[record] : 0;  // the words from the record after
            for (std::uint32_t r = record; r-- > frame.First;) {
                const std::uint32_t value = Value(r);
                const std::uint32_t child = format::ChildOf(value);
                std::uint64_t count = (format::EndsWord(value) ? 1 : 0) + after + (child != 0 ? Counts_[child] : 0);
                if (count > MostWords) {
                    CountsCapped_ = true;
                    count = MostWords;
                }
                Counts_[r] = static_cast<std::uint32_t>(count);
                after = count;
            }
            Stack_.pop_back();
            if (Stack_.empty()) return 0;
        }
    }

    // A list the walk is in: entered at First, At the next record to read.
    struct TFrame {
        std::uint32_t First;
        std::uint32_t At;
    };

    std::span<const std::uint8_t> Bytes_;
    TGraph Graph_;
    const std::string& FileName_;
    std::int64_t Records_ = 0;
    std::vector<std::uint32_t> Counts_;  // by record, while the graph is walked
    std::vector<TFrame> Stack_;
    bool CountsCapped_ = false;  // a count passed MostWords
};

}  // namespace

TValidatedFile ValidateDictionary(std::span<const std::uint8_t> bytes, const std::string& fileName, bool countWords) {
    return TValidator(bytes, fileName).Run(true, countWords);
}

TValidatedFile LocateDictionary(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return TValidator(bytes, fileName).Run(false, false);
}

void CheckDictionaryFileSize(std::uint64_t size, const std::string& fileName) {
    constexpr auto Limit = static_cast<std::uint64_t>(TDawgReader::MaxRecords + 1) * format::RecordSize;
    if (size > Limit)
        throw common::EDawgFormatError(fileName, "it is larger than a dictionary file can be (" +
                                             std::to_string(TDawgReader::MaxRecords) + " records after the header)");
}

}  // namespace dictconv::reader
