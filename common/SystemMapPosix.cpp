// Mapped files on POSIX systems: a private read-only mmap of the descriptor.
#include <sys/mman.h>

#include "SystemMap.h"

namespace dictconv::platform {

const void* MapFile(std::intptr_t handle, std::size_t bytes) noexcept {
    void* address = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, static_cast<int>(handle), 0);
    return address == MAP_FAILED ? nullptr : address;
}

void UnmapFile(const void* address, std::size_t bytes) noexcept { ::munmap(const_cast<void*>(address), bytes); }

}  // namespace dictconv::platform
