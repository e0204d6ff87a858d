// The dictionary file's format, encoded and decoded in one place: a sequence
// of 32-bit records, most significant byte first, record 0 the fixed header.
// Used by the builder's writer, the reader, the cursor and the tests alike;
// usable from C++17.
//
//   bits 31..10  child index: the record of the first node of the child
//                list, 0 for none
//   bit  9       last: the node is the last of its list
//   bit  8       end of word: a word ends at the node
//   bits 7..0    letter: the letter byte, "A".."Z" folded to "a".."z"
//
// Records 1..N hold the node lists, each in ascending letter order, the
// top-level list last. A child index may also name a record inside a longer
// list whose rest equals the child list.
#pragma once

#include <cstdint>

namespace dictconv {
namespace format {

inline constexpr std::uint32_t LetterMask = 0xFFu;
inline constexpr std::uint32_t EndOfWordBit = 1u << 8;
inline constexpr std::uint32_t LastBit = 1u << 9;
inline constexpr unsigned ChildShift = 10;
// The largest child index, and so the most records after the header: 4,194,303.
inline constexpr std::uint32_t MaxChildIndex = (1u << (32 - ChildShift)) - 1;
// Record 0: letter 0, end of word and last, no children.
inline constexpr std::uint32_t HeaderRecord = 0x00000300u;
// Bytes a record.
inline constexpr unsigned RecordSize = 4;

// A record's fields.
struct TRecord {
    std::uint32_t ChildIndex = 0;
    bool Last = false;
    bool EndOfWord = false;
    std::uint8_t Letter = 0;
};

constexpr bool operator==(const TRecord& a, const TRecord& b) noexcept {
    return a.ChildIndex == b.ChildIndex && a.Last == b.Last && a.EndOfWord == b.EndOfWord && a.Letter == b.Letter;
}
constexpr bool operator!=(const TRecord& a, const TRecord& b) noexcept { return !(a == b); }

// Packs a record's fields; childIndex must not exceed MaxChildIndex.
constexpr std::uint32_t PackRecord(std::uint32_t childIndex, bool last, bool endOfWord, std::uint8_t letter) noexcept {
    return (childIndex << ChildShift) | (last ? LastBit : 0u) | (endOfWord ? EndOfWordBit : 0u) | letter;
}
constexpr std::uint32_t PackRecord(const TRecord& record) noexcept {
    return PackRecord(record.ChildIndex, record.Last, record.EndOfWord, record.Letter);
}

// The fields of a packed record, one at a time.
constexpr std::uint32_t ChildOf(std::uint32_t value) noexcept { return value >> ChildShift; }
constexpr bool IsLast(std::uint32_t value) noexcept { return (value & LastBit) != 0; }
constexpr bool EndsWord(std::uint32_t value) noexcept { return (value & EndOfWordBit) != 0; }
constexpr std::uint8_t LetterOf(std::uint32_t value) noexcept { return static_cast<std::uint8_t>(value & LetterMask); }

// Unpacks all the fields of a record.
constexpr TRecord UnpackRecord(std::uint32_t value) noexcept {
    return TRecord{ChildOf(value), IsLast(value), EndsWord(value), LetterOf(value)};
}

// Stores a record at out, most significant byte first.
constexpr void StoreRecord(std::uint32_t value, std::uint8_t* out) noexcept {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// Loads the record stored at in.
constexpr std::uint32_t LoadRecord(const std::uint8_t* in) noexcept {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
           std::uint32_t{in[3]};
}

// Returns c with "A".."Z" folded to "a".."z", as a build folds the words it
// reads; every other byte stays as it is. The records hold folded letters.
constexpr std::uint8_t FoldLetter(std::uint8_t c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
}

// Worked examples: the header; "t" ending a word, last of its list, its
// child list at record 3; "c", neither, its child list at record 1; "d" last
// with its child list at record 4; the largest child index.
static_assert(PackRecord(0, true, true, 0) == HeaderRecord);
static_assert(PackRecord(3, true, true, 't') == 0x00000F74u);
static_assert(PackRecord(1, false, false, 'c') == 0x00000463u);
static_assert(UnpackRecord(0x00001264u) == TRecord{4, true, false, 'd'});
static_assert(UnpackRecord(PackRecord(MaxChildIndex, false, true, 0xFF)) == TRecord{MaxChildIndex, false, true, 0xFF});
static_assert(PackRecord(UnpackRecord(0xFFFFFFFFu)) == 0xFFFFFFFFu);
static_assert(FoldLetter('A') == 'a' && FoldLetter('Z') == 'z' && FoldLetter('[') == '[' && FoldLetter('@') == '@' &&
              FoldLetter(0xC4) == 0xC4);

namespace detail {
// Tells whether a record is stored most significant byte first and loads back.
constexpr bool StoresMostSignificantFirst() noexcept {
    std::uint8_t bytes[RecordSize] = {};
    StoreRecord(0x01020304u, bytes);
    return bytes[0] == 1 && bytes[1] == 2 && bytes[2] == 3 && bytes[3] == 4 && LoadRecord(bytes) == 0x01020304u;
}
}  // namespace detail
static_assert(detail::StoresMostSignificantFirst());

}  // namespace format
}  // namespace dictconv
