// Memory pages on POSIX systems: anonymous private mappings.
#include <sys/mman.h>

#include <new>

#include "SystemPages.h"

namespace dictconv::platform {

void* MapPages(std::size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Large arrays in huge pages where the system allows them: a run touches
    // hundreds of megabytes, and one fault per 4 KiB page is a third of its
    // time.
    constexpr std::size_t HugePageThreshold = std::size_t{4} << 20;
    if (bytes >= HugePageThreshold) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void UnmapPages(void* memory, std::size_t bytes) noexcept { munmap(memory, bytes); }

}  // namespace dictconv::platform
