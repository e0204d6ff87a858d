// The JSON output of the two programs, written by hand: they print one flat
// object of numbers and a few texts.
#include "Json.h"

#include <cstdio>

#include "Text.h"

namespace dictconv::cli {

// Builds a flat JSON object as text, one field after another. The methods that add a field turn
// their argument into finished JSON and pass it to Field, which writes the comma, the name and the
// colon before it and returns the object, so that calls can be chained. Text_ never holds the
// closing brace, so fields can still be added after Text() was called. JsonString moves on by at
// least one byte in each pass, so that it also ends on broken UTF-8.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = common::DecodeUtf8(text, i).Length;
            if (length > 0) json.append(text.substr(i, length));
            else json.append("\xEF\xBF\xBD");  // U+FFFD
            i += length > 0 ? length : 1;
            continue;
        }
        ++i;
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

std::string HexBytes(std::string_view text) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (const char ch : text) {
        // char may be signed, and a negative value would index before Digits; as unsigned, E9
        // gives 14 and 9, so "e9".
        const auto c = static_cast<unsigned char>(ch);
        hex += Digits[c >> 4];
        hex += Digits[c & 15];
    }
    return hex;
}

TJsonObject& TJsonObject::Field(std::string_view name, std::string_view value) {
    // A size above 1 means that a field already follows the opening brace.
    if (Text_.size() > 1) Text_ += ", ";
    Text_ += JsonString(name);
    Text_ += ": ";
    // value goes in unescaped, so callers must pass finished JSON.
    Text_ += value;
    return *this;
}

TJsonObject& TJsonObject::String(std::string_view name, std::string_view text) {
    Field(name, JsonString(text));
    if (!common::IsValidUtf8(text)) {
        std::string hexName(name);
        hexName += "_hex";
        std::string hex = "\"";
        hex += HexBytes(text);
        hex += '"';
        Field(hexName, hex);
    }
    return *this;
}

TJsonObject& TJsonObject::ByteValues(std::string_view name, std::string_view bytes) {
    std::string array = "[";
    for (const char ch : bytes) {
        if (array.size() > 1) array += ", ";
        // Through unsigned char, byte E9 is written as 233, not as -23.
        array += std::to_string(static_cast<unsigned char>(ch));
    }
    return Field(name, array + "]");
}

TJsonObject& TJsonObject::Number(std::string_view name, std::int64_t number) {
    return Field(name, std::to_string(number));
}

TJsonObject& TJsonObject::Number(std::string_view name, std::uint64_t number) {
    return Field(name, std::to_string(number));
}

TJsonObject& TJsonObject::Fixed(std::string_view name, double number, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    return Field(name, text);
}

TJsonObject& TJsonObject::Null(std::string_view name) { return Field(name, "null"); }

}  // namespace dictconv::cli
