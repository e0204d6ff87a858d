// One JSON object on one line, for the figures that makedawg and dawg print
// with --json. Names are given as they are; texts are escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dictconv::cli {

// Returns text as a JSON string, quotes included. Bytes that form valid UTF-8
// stay as they are, but for quotes, backslashes and control characters
// (0-31, 127), which are escaped; a byte that is not part of a valid UTF-8
// sequence is written as U+FFFD, the replacement character, so that the
// output is always valid UTF-8 and never passes such a byte off as a
// character it may not be.
std::string JsonString(std::string_view text);

// The bytes of text in lower-case hex, two digits a byte.
std::string HexBytes(std::string_view text);

class TJsonObject {
public:
    // The field name: text as JsonString writes it. When text is not valid
    // UTF-8, also the field name_hex: all its bytes as HexBytes gives them,
    // so that the bytes themselves are never lost.
    TJsonObject& String(std::string_view name, std::string_view text);
    TJsonObject& Number(std::string_view name, std::int64_t number);
    TJsonObject& Number(std::string_view name, std::uint64_t number);
    // An array of the byte values of bytes, [97, 98].
    TJsonObject& ByteValues(std::string_view name, std::string_view bytes);
    // A number written with the given count of decimals, as the text output
    // shows it.
    TJsonObject& Fixed(std::string_view name, double number, int decimals);
    TJsonObject& Null(std::string_view name);

    // The object, "{...}", without a line end.
    std::string Text() const { return Text_ + "}"; }

private:
    TJsonObject& Field(std::string_view name, std::string_view value);

    std::string Text_ = "{";
};

}  // namespace dictconv::cli
