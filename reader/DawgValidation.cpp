// Validation of a dictionary file: a pass over the records for the rules of
// each record, a depth-first walk of the whole graph for cycles that counts
// words as it goes, and a pass over the stored lists for records that the
// top-level list does not reach.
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

// What the walk of the graph knows of a record: nothing yet (0); while it is
// on the walk's path, BusyBit and the words of its own and of its child list
// counted so far; once the walk has left it, the words from it on in its
// list, which a record of a file whose records pass their rules always has
// (it ends a word or leads to one).
constexpr std::uint32_t NotReached = 0;
constexpr std::uint32_t BusyBit = std::uint32_t{1} << 31;
constexpr std::uint32_t MostWords = BusyBit - 1;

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
    [[noreturn]] void Fail(const std::string& reason) const { throw EFormatError(FileName_, reason); }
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
        if (records > std::uint64_t{format::MaxChildIndex})
            Fail("it holds " + std::to_string(records) + " records after the header, more than " +
                 std::to_string(format::MaxChildIndex));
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

        // The first record the walk did not reach, in a list that is not a
        // copy of the top-level list.
        std::uint32_t unreachable = 0;
        for (std::uint32_t r = 1; r < top && unreachable == 0; ++r) {
            if (Counts_[r] != NotReached) continue;
            std::uint32_t start = r;
            while (!format::IsLast(Value(start - 1))) --start;
            const std::uint32_t end = Graph_.ListEnd(r);
            if (!Graph_.IsCopyOfFinalList(start, end, top)) unreachable = r;
            r = end;
        }

        for (std::uint32_t r = 1; r <= last; ++r)
            if (Counts_[r] == NotReached)
                if (const std::uint32_t cycle = Walk(r); cycle != 0) Fail(cycle, "is part of a cycle");
        if (unreachable != 0) Fail(unreachable, "is not reachable from the top-level list");
    }

    // Walks depth first from root, a list at a time, through the records
    // not reached yet, as DepthFirst does; a list's records are counted
    // once the walk has left them, from its last one back. Returns a record
    // on the first cycle met, else 0.
    std::uint32_t Walk(std::uint32_t root) {
        Stack_.clear();
        // The list being read: entered at first, at the next record to read
        // while more (the record before it did not end the list).
        std::uint32_t first = root;
        std::uint32_t at = root;
        bool more = true;
        for (;;) {
            std::uint64_t after = 0;  // the words from the record after the last one read
            std::uint32_t enter = 0;  // a child list to walk first
            while (more) {
                const std::uint32_t state = Counts_[at];
                if (state != NotReached) {
                    if ((state & BusyBit) != 0) return at;
                    after = state;  // the rest of the list is done
                    break;
                }
                if (at == first) PrefetchChildren(at);
                const std::uint32_t value = Value(at);
                std::uint64_t own = format::EndsWord(value) ? 1 : 0;
                if (const std::uint32_t child = format::ChildOf(value); child != 0) {
                    const std::uint32_t below = Counts_[child];
                    if ((below & BusyBit) != 0) return child;
                    own += below;
                    if (below == NotReached) enter = child;
                }
                Counts_[at] = BusyBit | Capped(own);
                ++at;
                more = !format::IsLast(value);
                if (enter != 0) break;
            }
            if (enter != 0) {
                Stack_.push_back({first, at, more});
                first = at = enter;
                more = true;
                continue;
            }
            // The list's records read, from the last one back to the first:
            // each the words of its own and of its child list, and those from
            // the record after it.
            for (std::uint32_t r = at; r-- > first;) {
                after = Capped(after + (Counts_[r] & ~BusyBit));
                Counts_[r] = static_cast<std::uint32_t>(after);
            }
            const std::uint32_t words = Counts_[first];
            if (Stack_.empty()) return 0;
            // The list was the child list of the record read last in the one
            // above it.
            const TFrame above = Stack_.back();
            Stack_.pop_back();
            first = above.First;
            at = above.At;
            more = above.More;
            std::uint32_t& parent = Counts_[at - 1];
            parent = BusyBit | Capped(std::uint64_t{parent & ~BusyBit} + words);
        }
    }

    // A count held to MostWords, noting when it had to be.
    std::uint32_t Capped(std::uint64_t count) noexcept {
        if (count <= MostWords) return static_cast<std::uint32_t>(count);
        CountsCapped_ = true;
        return MostWords;
    }

    // Asks the processor for what the walk reads of the child lists of the
    // list from first on, all at once: their records lie far apart, and
    // fetched together they take the time of one.
    void PrefetchChildren([[maybe_unused]] std::uint32_t first) const noexcept {
#if defined(__GNUC__) || defined(__clang__)
        for (std::uint32_t r = first;; ++r) {
            const std::uint32_t value = Value(r);
            const std::uint32_t child = format::ChildOf(value);
            __builtin_prefetch(Counts_.data() + child);
            __builtin_prefetch(Bytes_.data() + std::size_t{child} * format::RecordSize);
            if (format::IsLast(value)) break;
        }
#endif
    }

    // A list the walk left for a child list: entered at First, At the next
    // record to read while More.
    struct TFrame {
        std::uint32_t First;
        std::uint32_t At;
        bool More;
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
    if (size > MaxDictionaryBytes)
        throw EFormatError(fileName, "it is larger than a dictionary file can be (" +
                                             std::to_string(format::MaxChildIndex) + " records after the header)");
}

}  // namespace dictconv::reader
