// How many processor cores this process may run on: sched_getaffinity on
// Linux, the process's affinity mask on Windows (SystemCoresPosix.cpp,
// SystemCoresWin32.cpp).
#pragma once

namespace dictconv::platform {

// The cores the process may run on, at least 1. A process pinned to one
// core gets 1, though the machine has more.
unsigned UsableCores();

}  // namespace dictconv::platform
