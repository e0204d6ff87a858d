// The arguments on POSIX systems: as they come (names are bytes there, UTF-8
// on today's systems).
#include "SystemArguments.h"

namespace dictconv::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    if (argc <= 0 || argv == nullptr) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace dictconv::platform
