// Mapped files on Windows: a read-only file mapping and a view of it. The
// view keeps the mapping alive, so its handle is closed at once.
#include <windows.h>

#include "SystemMap.h"

namespace dictconv::platform {

const void* MapFile(std::intptr_t handle, std::size_t bytes) noexcept {
    const HANDLE mapping = CreateFileMappingW(reinterpret_cast<HANDLE>(handle), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    const void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, bytes);
    CloseHandle(mapping);
    return address;
}

void UnmapFile(const void* address, std::size_t) noexcept { UnmapViewOfFile(address); }

}  // namespace dictconv::platform
