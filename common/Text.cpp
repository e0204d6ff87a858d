// UTF-8 checked and written for every part of the program.
#include "Text.h"

namespace dictconv::common {

bool IsValidUtf8(std::string_view text) noexcept {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = DecodeUtf8(text, at).Length;
        if (length == 0) return false;
        at += length;
    }
    return true;
}

void AppendUtf8(std::string& text, std::uint32_t codePoint) {
    unsigned char bytes[4];
    text.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(codePoint, bytes));
}

}  // namespace dictconv::common
