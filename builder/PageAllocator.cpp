// Pages from the system (SystemPages: mmap on POSIX, VirtualAlloc on Windows). Builds with
// AddressSanitizer use the ordinary heap, so that it keeps checking them.
#include "PageAllocator.h"

#include "SystemPages.h"

namespace dictconv::builder {

#if defined(__SANITIZE_ADDRESS__)
#define DICTCONV_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DICTCONV_HEAP_ONLY 1
#endif
#endif

void* AllocatePages(std::size_t bytes) {
#ifndef DICTCONV_HEAP_ONLY
    if (bytes >= PageThreshold) {
        return platform::MapPages(bytes);
    }
#endif
    return ::operator new(bytes == 0 ? 1 : bytes);
}

void FreePages(void* memory, [[maybe_unused]] std::size_t bytes) noexcept {
    if (memory == nullptr) return;
#ifndef DICTCONV_HEAP_ONLY
    if (bytes >= PageThreshold) {
        platform::UnmapPages(memory, bytes);
        return;
    }
#endif
    ::operator delete(memory);
}

}  // namespace dictconv::builder
