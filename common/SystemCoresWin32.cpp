// The cores a process may run on, on Windows: the bits of its affinity mask.
#include "SystemCores.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace dictconv::platform {

unsigned UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace dictconv::platform
