// Validation of a dictionary file: a pass over the records for the rules of
// each record, a depth-first walk of the whole graph for cycles, and a pass
// over the stored lists for records that the top-level list does not reach.
#include "DawgValidation.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What the walk of the graph knows of a record, a byte each, so that the
// walk's look-ups of the lists it has met stay in the processor's caches:
// nothing yet, on the walk's path (read in a list the walk has not left),
// or walked.
enum : std::uint8_t { NotReached = 0, Busy = 1, Walked = 2 };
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
        if (full) CheckRecords();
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
    // a record breaks one, four records a step where the processor can; the
    // record that does is then looked at rule by rule, for the message.
    void CheckRecords() const {
        const auto last = static_cast<std::uint32_t>(Records_);
        std::uint32_t r = 1;
#if defined(__SSE2__)
        const __m128i childLimit = _mm_set1_epi32(static_cast<int>(last));
        const __m128i letterMask = _mm_set1_epi32(static_cast<int>(format::LetterMask));
        const __m128i childOrWord = _mm_set1_epi32(static_cast<int>(~std::uint32_t{0} << format::ChildShift | format::EndOfWordBit));
        const __m128i lastBit = _mm_set1_epi32(static_cast<int>(format::LastBit));
        const __m128i zero = _mm_setzero_si128();
        for (; r + 3 <= last; r += 4) {
            const __m128i value = Values(r);
            const __m128i before = Values(r - 1);
            const __m128i letter = _mm_and_si128(value, letterMask);
            const __m128i capital = _mm_and_si128(_mm_cmpgt_epi32(letter, _mm_set1_epi32('A' - 1)),
                                                  _mm_cmpgt_epi32(_mm_set1_epi32('Z' + 1), letter));
            const __m128i control = _mm_or_si128(_mm_cmpgt_epi32(_mm_set1_epi32(32), letter),
                                                 _mm_cmpeq_epi32(letter, _mm_set1_epi32(127)));
            const __m128i childPastEnd = _mm_cmpgt_epi32(_mm_srli_epi32(value, format::ChildShift), childLimit);
            const __m128i nothing = _mm_cmpeq_epi32(_mm_and_si128(value, childOrWord), zero);
            // Record 0, the header, ends a list, so record 1 starts one.
            const __m128i outOfOrder =
                _mm_andnot_si128(_mm_cmpgt_epi32(letter, _mm_and_si128(before, letterMask)),
                                 _mm_cmpeq_epi32(_mm_and_si128(before, lastBit), zero));
            const __m128i broken = _mm_or_si128(_mm_or_si128(capital, control),
                                                _mm_or_si128(_mm_or_si128(childPastEnd, nothing), outOfOrder));
            if (_mm_movemask_epi8(broken) != 0) break;  // the records from r on, one at a time
        }
#endif
        std::uint32_t before = Value(r - 1);
        for (; r <= last; ++r) {
            const std::uint32_t value = Value(r);
            const std::uint32_t letter = value & format::LetterMask;
            const std::uint32_t child = format::ChildOf(value);
            const bool broken = (child > last) | (letter - 'A' < 26u) | (letter < 32u) | (letter == 127u) |
                                ((child == 0) & ((value & format::EndOfWordBit) == 0)) |
                                (((before & format::LastBit) == 0) & ((before & format::LetterMask) >= letter));
            if (broken) CheckRecord(r);
            before = value;
        }
    }

#if defined(__SSE2__)
    // The values of the four records from record on, a 32-bit lane each.
    __m128i Values(std::uint32_t record) const noexcept {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes_.data() + std::size_t{record} * format::RecordSize));
        // Most significant byte first in the file: the bytes of each pair
        // swapped, then the pairs.
        const __m128i pairs = _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8));
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0xB1), 0xB1);
    }
#endif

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
    // walked, so that a cycle anywhere is found; the records that the
    // top-level list does not reach outside copies of it are found between
    // the two.
    void CheckGraph(std::uint32_t top) {
        const auto last = static_cast<std::uint32_t>(Records_);
        States_.assign(std::size_t{last} + 1, NotReached);
        if (const std::uint32_t cycle = Walk(top); cycle != 0) Fail(cycle, "is part of a cycle");

        // The first record the walk did not reach, in a list that is not a
        // copy of the top-level list.
        std::uint32_t unreachable = 0;
        for (std::uint32_t r = 1; r < top && unreachable == 0; ++r) {
            if (States_[r] != NotReached) continue;
            std::uint32_t start = r;
            while (!format::IsLast(Value(start - 1))) --start;
            const std::uint32_t end = Graph_.ListEnd(r);
            if (!Graph_.IsCopyOfFinalList(start, end, top)) unreachable = r;
            r = end;
        }

        for (std::uint32_t r = 1; r <= last; ++r)
            if (States_[r] == NotReached)
                if (const std::uint32_t cycle = Walk(r); cycle != 0) Fail(cycle, "is part of a cycle");
        if (unreachable != 0) Fail(unreachable, "is not reachable from the top-level list");
    }

    // Walks depth first from root, a list at a time, through the records
    // not reached yet, as DepthFirst does; a list's records are walked once
    // the walk has left them. Returns a record on the first cycle met, else 0.
    std::uint32_t Walk(std::uint32_t root) {
        // The states, the records and the stack through locals: a store of
        // a state byte may alias any member, which would then be read again
        // after every record.
        std::uint8_t* const states = States_.data();
        const std::uint8_t* const bytes = Bytes_.data();
        TFrame* frames = Stack_.data();
        std::size_t depth = 0;
        // The list being read: entered at first, at the next record to read
        // while more (the record before it did not end the list).
        std::uint32_t first = root;
        std::uint32_t at = root;
        bool more = true;
        for (;;) {
            std::uint32_t enter = 0;  // a child list to walk first
            // One branch a record leaves the list, for its end or a child
            // list to walk first.
            while (more) {
                if (const std::uint8_t state = states[at]; state != NotReached) {
                    if (state == Busy) return at;
                    break;  // the rest of the list is walked
                }
                const std::uint32_t value = format::LoadRecord(bytes + std::size_t{at} * format::RecordSize);
                // A record without a child has child 0, the header's, which
                // is never on the walk's path and never entered.
                const std::uint32_t child = format::ChildOf(value);
                const std::uint8_t below = states[child];
                if (below == Busy) return child;
                enter = below == NotReached ? child : 0;  // 0 for child 0 too
                states[at] = Busy;
                ++at;
                more = !format::IsLast(value);
                if ((enter != 0) | !more) break;
            }
            if (enter != 0) {
                if (depth == Stack_.size()) {
                    Stack_.resize(depth * 2 + 64);
                    frames = Stack_.data();
                }
                frames[depth++] = {first, at, more};
                first = at = enter;
                more = true;
                continue;
            }
            std::fill(states + first, states + at, Walked);
            if (depth == 0) return 0;
            // The list was the child list of the record read last in the one
            // above it.
            const TFrame above = frames[--depth];
            first = above.First;
            at = above.At;
            more = above.More;
        }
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
    std::vector<std::uint8_t> States_;  // by record, while the graph is walked
    std::vector<TFrame> Stack_;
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
