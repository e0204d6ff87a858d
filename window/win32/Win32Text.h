// Text between the window's controls (UTF-16) and the rest of the program
// (UTF-8 std::string), which hands file names to the builder as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace dictconv::window {

// Returns text in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// Returns text in UTF-16; a byte that is not valid UTF-8 becomes U+FFFD, so
// that a status text made of a word list's raw bytes still shows.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace dictconv::window
