// UTF-8 and the system's UTF-16 on Windows, through the system's converters.
#include "Text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace dictconv::common {

namespace {

// The size of a text as the converters take it; a text too long for them
// is no text they can convert.
bool FitsInt(std::size_t size) { return size <= static_cast<std::size_t>(std::numeric_limits<int>::max()); }

int CheckedLength(std::size_t size) {
    if (!FitsInt(size)) throw std::length_error("Text too long");
    return static_cast<int>(size);
}

// Converts text, of a size that FitsInt, with flags (0, or
// MB_ERR_INVALID_CHARS to fail on bytes that are not UTF-8); false when the
// system cannot.
bool ConvertToWide(std::string_view text, DWORD flags, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
    if (size <= 0) return false;
    wide.resize(static_cast<std::size_t>(size));
    return MultiByteToWideChar(CP_UTF8, flags, text.data(), length, wide.data(), size) == size;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = CheckedLength(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr) != size) return {};
    return result;
}

std::wstring WideFromUtf8(std::string_view text) {
    CheckedLength(text.size());
    std::wstring wide;
    if (!ConvertToWide(text, 0, wide)) wide.clear();
    return wide;
}

std::optional<std::wstring> StrictWideFromUtf8(std::string_view text) {
    std::wstring wide;
    if (!FitsInt(text.size()) || !ConvertToWide(text, MB_ERR_INVALID_CHARS, wide)) return std::nullopt;
    return wide;
}

}  // namespace dictconv::common
