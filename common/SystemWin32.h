// What the Windows files of the system layer share: the handles kept in the
// layer's objects, the last error, and the system's wide names of UTF-8
// names. Private to the layer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "SystemFile.h"
#include "Text.h"

namespace dictconv::platform {

// A HANDLE as the layer's objects hold it, and back.
inline HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
inline std::intptr_t Stored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

inline int LastSystemError() { return static_cast<int>(GetLastError()); }

// Converts a UTF-8 name to the system's wide name; false for bytes that
// are not UTF-8.
inline bool ToWide(const std::string& name, std::wstring& wide) {
    std::optional<std::wstring> converted = common::StrictWideFromUtf8(name);
    if (!converted) return false;
    wide = std::move(*converted);
    return true;
}

// The wide name of a UTF-8 name; a name that is not UTF-8 cannot name a
// file, which is code 3 on fileName.
inline std::wstring WideName(const std::string& name, const std::string& fileName) {
    std::wstring wide;
    if (!ToWide(name, wide)) throw EIoError(3, fileName);
    return wide;
}

}  // namespace dictconv::platform
