// The parts of names and paths that are alike on every platform.
#include "SystemPaths.h"

namespace dictconv::platform {

std::string FolderOf(const std::string& path) {
    const std::size_t start = NameStart(path);
    if (start == 0) return ".";
    return path.substr(0, start);
}

}  // namespace dictconv::platform
