// Text in UTF-8 and UTF-16: the one place that reads and writes UTF-8
// sequences, cuts text at a character's boundary, and, on Windows, converts
// between UTF-8 and the system's UTF-16 (TextWin32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <optional>
#endif

namespace dictconv::common {

// A code point read from UTF-8, and the bytes it took; Length 0 when the
// bytes there are not a valid sequence.
struct TDecoded {
    std::uint32_t CodePoint = 0;
    std::size_t Length = 0;
};

// Reads the UTF-8 sequence that starts at text[at] (at < text.size()): an
// ASCII byte, or a valid sequence of two to four bytes. A byte that starts
// no valid sequence gives Length 0: a stray continuation byte, a lead byte
// that no sequence begins with (C0, C1, F5..FF), a sequence cut off by the
// end of text or by a byte that does not continue it, an overlong form, a
// surrogate (U+D800..U+DFFF), or a code point past U+10FFFF.
constexpr TDecoded DecodeUtf8(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    std::uint32_t value = 0;
    // The range of the second byte rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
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
    } else {
        return {};
    }
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        value = value << 6 | (byte(at + i) & 0x3Fu);
    }
    return {value, length};
}

// Tells whether text is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text) noexcept;

// Writes the UTF-8 sequence of codePoint (at most U+10FFFF, no surrogate) to
// out, which has room for four bytes; returns how many bytes it wrote.
constexpr std::size_t EncodeUtf8(std::uint32_t codePoint, unsigned char* out) noexcept {
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | codePoint >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | codePoint >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | codePoint >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// Appends the UTF-8 sequence of codePoint to text (see EncodeUtf8).
void AppendUtf8(std::string& text, std::uint32_t codePoint);

// The length of text cut to at most longest bytes without splitting a
// UTF-8 sequence: the whole text when it is no longer, else backed up over
// the continuation bytes (80..BF) that the cut would leave behind it. Only
// those bytes are looked at, so text that is not UTF-8 is cut too.
constexpr std::size_t CutLength(std::string_view text, std::size_t longest) noexcept {
    if (text.size() <= longest) return text.size();
    std::size_t length = longest;
    while (length > 0 && (static_cast<std::uint8_t>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

#ifdef _WIN32
// Returns text in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// Returns text in UTF-16; a byte that is not part of valid UTF-8 becomes
// U+FFFD, so that text made of a word list's raw bytes still shows.
std::wstring WideFromUtf8(std::string_view text);
// Returns text in UTF-16, or nothing when it is not valid UTF-8 throughout:
// for names that must reach the system exactly as given.
std::optional<std::wstring> StrictWideFromUtf8(std::string_view text);
#endif

}  // namespace dictconv::common
