// Names and paths on Windows: attributes and GetFullPathName.
#include <string>

#include "SystemPaths.h"
#include "SystemWin32.h"

namespace dictconv::platform {

std::size_t NameStart(const std::string& path) {
    // The colon counts as a separator because "C:x.txt" has a drive but no slash: the name starts
    // at 2 and the folder is "C:".
    const auto separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool IsExistingFile(const std::string& name) {
    std::wstring wide;
    if (!ToWide(name, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingFolder(const std::string& name) {
    std::wstring wide;
    if (name.empty() || !ToWide(name, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing name would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string FullPath(const std::string& name) {
    std::wstring wide;
    if (name.empty() || !ToWide(name, wide)) return name;
    // With no buffer the call returns the length including the closing null, but on success the
    // second call leaves it out: 9, then 8 for "C:\a.txt". A second result not below the first
    // means the path no longer fits, as when the current folder has changed in between.
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return name;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return name;
    full.resize(written);
    // A folder's name ends without its separator, but for a root such as C:\ itself.
    if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/') && full[full.size() - 2] != L':')
        full.pop_back();
    std::string text = common::Utf8FromWide(full);
    return text.empty() ? name : text;
}

}  // namespace dictconv::platform
