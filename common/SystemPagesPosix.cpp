// Memory pages on POSIX systems: anonymous private mappings.
#include <sys/mman.h>

#include <new>

#include "SystemPages.h"

namespace SystemPages {

void* MapPages(std::size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    return memory;
}

void UnmapPages(void* memory, std::size_t bytes) noexcept { munmap(memory, bytes); }

}  // namespace SystemPages
