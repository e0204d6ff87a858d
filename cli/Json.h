// One JSON object on one line, for the figures that makedawg and dawg print
// with --json. Names are given as they are; texts are escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Returns text as a JSON string, quotes included. Bytes that form valid UTF-8
// stay as they are, but for quotes, backslashes and control characters
// (0-31, 127), which are escaped; a byte that is not part of a valid UTF-8
// sequence is written as \u00XX, the character of the same number, so that a
// word in Latin-1 reads as it was meant and the output is always valid UTF-8.
std::string JsonString(std::string_view text);

class TJsonObject {
public:
    TJsonObject& String(std::string_view name, std::string_view text);
    TJsonObject& Number(std::string_view name, std::int64_t number);
    TJsonObject& Number(std::string_view name, std::uint64_t number);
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
