// The cores a process may run on, on POSIX systems: its affinity on Linux,
// the machine's cores elsewhere.
#include "SystemCores.h"

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace dictconv::platform {

unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace dictconv::platform
