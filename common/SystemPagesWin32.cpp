// Memory pages on Windows: reserved and committed at once.
#include <windows.h>

#include <new>

#include "SystemPages.h"

namespace dictconv::platform {

void* MapPages(std::size_t bytes) {
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void UnmapPages(void* memory, std::size_t) noexcept { VirtualFree(memory, 0, MEM_RELEASE); }

}  // namespace dictconv::platform
