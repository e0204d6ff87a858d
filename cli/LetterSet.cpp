// The letter set of --letters, ranges expanded.
#include "LetterSet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CommandLine.h"

namespace dictconv::cli {

namespace {

// One letter of the set: a code point (ASCII, or a UTF-8 sequence), or a
// single byte above 7F that starts no valid sequence.
struct TLetter {
    std::uint32_t Value = 0;  // the code point, or the byte
    bool Byte = false;        // a byte above 7F, not a code point
    std::size_t Length = 1;   // its bytes in the set
};

// Reads the letter at set[i].
TLetter LetterAt(std::string_view set, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(set[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, false, 1};
    std::size_t length = 0;
    std::uint32_t value = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0 || set.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) return {lead, true, 1};
    for (std::size_t k = 1; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return {lead, true, 1};
        value = value << 6 | (byte(i + k) & 0x3Fu);
    }
    return {value, false, length};
}

void AppendUtf8(std::string& text, std::uint32_t value) {
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        text += static_cast<char>(0xC0 | value >> 6);
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += static_cast<char>(0xE0 | value >> 12);
        text += static_cast<char>(0x80 | (value >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | value >> 18);
        text += static_cast<char>(0x80 | (value >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (value >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace

std::string ExpandLetterSet(std::string_view set) {
    if (set.empty()) throw EUsageError("--letters needs at least one letter");
    std::string letters;          // code points, in UTF-8
    std::vector<bool> bytes(256);  // single bytes above 7F
    const auto add = [&](std::uint32_t value, bool byte) {
        if (byte) bytes[value] = true;
        else AppendUtf8(letters, value);
    };
    for (std::size_t i = 0; i < set.size();) {
        const TLetter first = LetterAt(set, i);
        const std::size_t dash = i + first.Length;
        if (dash + 1 < set.size() && set[dash] == '-') {
            const TLetter last = LetterAt(set, dash + 1);
            const std::string range(set.substr(i, dash + 1 + last.Length - i));
            // Two single bytes make a range of bytes, two code points a range
            // of code points; ASCII is either.
            const bool byteRange = first.Length == 1 && last.Length == 1;
            if (!byteRange && (first.Byte || last.Byte))
                throw EUsageError("invalid --letters range '" + range + "': a single byte and a UTF-8 letter");
            if (last.Value < first.Value) throw EUsageError("invalid --letters range '" + range + "'");
            for (std::uint32_t value = first.Value; value <= last.Value; ++value) {
                if (value >= 0xD800 && value <= 0xDFFF) continue;  // surrogates, no letters
                add(value, byteRange && value >= 0x80);
            }
            i = dash + 1 + last.Length;
            continue;
        }
        add(first.Value, first.Byte);
        i = dash;
    }
    for (std::size_t byte = 0x80; byte < bytes.size(); ++byte)
        if (bytes[byte]) letters += static_cast<char>(byte);
    return letters;
}

}  // namespace dictconv::cli
