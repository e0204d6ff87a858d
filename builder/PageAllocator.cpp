// Pages from the system: mmap on POSIX, VirtualAlloc on Windows. Builds with
// AddressSanitizer use the ordinary heap, so that it keeps checking them.
#include "PageAllocator.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define DICTCONV_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DICTCONV_HEAP_ONLY 1
#endif
#endif

namespace MakeDawgMemory {

void* AllocatePages(std::size_t bytes) {
#ifndef DICTCONV_HEAP_ONLY
    if (bytes >= PageThreshold) {
#ifdef _WIN32
        void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (memory == nullptr) throw std::bad_alloc();
#else
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Large arrays in huge pages where the system allows them: a run
        // touches hundreds of megabytes, and one fault per 4 KiB page is a
        // third of its time.
        constexpr std::size_t HugePageThreshold = std::size_t{4} << 20;
        if (bytes >= HugePageThreshold) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
#endif
        return memory;
    }
#endif
    return ::operator new(bytes == 0 ? 1 : bytes);
}

void FreePages(void* memory, [[maybe_unused]] std::size_t bytes) noexcept {
    if (memory == nullptr) return;
#ifndef DICTCONV_HEAP_ONLY
    if (bytes >= PageThreshold) {
#ifdef _WIN32
        VirtualFree(memory, 0, MEM_RELEASE);
#else
        munmap(memory, bytes);
#endif
        return;
    }
#endif
    ::operator delete(memory);
}

}  // namespace MakeDawgMemory
