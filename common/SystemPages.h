// Memory pages straight from the operating system: mmap on POSIX,
// VirtualAlloc on Windows, one file a platform (SystemPagesPosix.cpp,
// SystemPagesWin32.cpp).
#pragma once

#include <cstddef>

namespace dictconv::platform {

// Maps bytes of fresh zeroed pages for reading and writing; throws
// std::bad_alloc when the system has none.
void* MapPages(std::size_t bytes);
// Gives back pages that MapPages returned, with the size asked for then.
void UnmapPages(void* memory, std::size_t bytes) noexcept;

}  // namespace dictconv::platform
