// The dictionary file's record layout, shared by the writer, the reader and
// the tests: big-endian 32-bit records, record 0 the fixed header.
#pragma once

#include <cstdint>

namespace dictconv::format {

// Bits 31..10 child index, bit 9 last in list, bit 8 end of word, 7..0 letter.
inline constexpr std::uint32_t LetterMask = 0xFFu;
inline constexpr std::uint32_t EndOfWordBit = 1u << 8;
inline constexpr std::uint32_t LastBit = 1u << 9;
inline constexpr unsigned ChildShift = 10;
inline constexpr std::uint32_t MaxChildIndex = (1u << 22) - 1;  // 4,194,303
inline constexpr std::uint32_t HeaderRecord = 0x00000300u;
inline constexpr unsigned RecordSize = 4;

struct TRecord {
    std::uint32_t ChildIndex = 0;
    bool Last = false;
    bool EndOfWord = false;
    std::uint8_t Letter = 0;

    friend constexpr bool operator==(const TRecord&, const TRecord&) = default;
};

// Packs a record's fields; ChildIndex must not exceed MaxChildIndex.
constexpr std::uint32_t PackRecord(std::uint32_t childIndex, bool last, bool endOfWord,
                                   std::uint8_t letter) {
    return (childIndex << ChildShift) | (last ? LastBit : 0u) |
           (endOfWord ? EndOfWordBit : 0u) | letter;
}

constexpr TRecord UnpackRecord(std::uint32_t value) {
    return TRecord{value >> ChildShift, (value & LastBit) != 0, (value & EndOfWordBit) != 0,
                   static_cast<std::uint8_t>(value & LetterMask)};
}

// Stores a record most significant byte first.
constexpr void StoreRecord(std::uint32_t value, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

constexpr std::uint32_t LoadRecord(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
           (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
}

// The header reads as letter 0, end of word, last, no children.
static_assert(PackRecord(0, true, true, 0) == HeaderRecord);
// "t" with end of word, last, child list at record 3.
static_assert(PackRecord(3, true, true, 't') == 0x00000F74u);
// "c", not last, child list at record 1.
static_assert(PackRecord(1, false, false, 'c') == 0x00000463u);
static_assert(UnpackRecord(0x00001264u) == TRecord{4, true, false, 'd'});

}  // namespace dictconv::format
