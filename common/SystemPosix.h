// What the POSIX files of the system layer share: system calls repeated
// after a signal, and descriptors kept in the layer's handles. Private to
// the layer.
#pragma once

#include <cerrno>
#include <cstdint>

namespace dictconv::platform {

// Repeats a system call that a signal interrupted before it did anything.
template <typename TCall>
auto Retry(TCall call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// The descriptor a handle of TSystemFile holds.
inline int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace dictconv::platform
