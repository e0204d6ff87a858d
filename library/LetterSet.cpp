// A set of letters such as "a-z'", ranges expanded, for the letters a
// build keeps (makedawg's --letters).
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Text.h"
#include "dictconv/Build.h"

namespace dictconv {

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
    const auto lead = static_cast<unsigned char>(set[i]);
    const common::TDecoded decoded = common::DecodeUtf8(set, i);
    if (decoded.Length == 0) return {lead, true, 1};
    return {decoded.CodePoint, false, decoded.Length};
}

}  // namespace

std::string ExpandLetterSet(std::string_view set, std::string_view name) {
    if (set.empty()) throw std::invalid_argument(std::string(name) + " needs at least one letter");
    std::string letters;          // code points, in UTF-8
    std::vector<bool> bytes(256);  // single bytes above 7F
    const auto add = [&](std::uint32_t value, bool byte) {
        if (byte) bytes[value] = true;
        else common::AppendUtf8(letters, value);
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
            const std::string refused = "invalid " + std::string(name) + " range '" + range + "'";
            if (!byteRange && (first.Byte || last.Byte))
                throw std::invalid_argument(refused + ": a single byte and a UTF-8 letter");
            if (last.Value < first.Value) throw std::invalid_argument(refused);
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

}  // namespace dictconv
