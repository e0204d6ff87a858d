// Names and paths on POSIX systems: stat and realpath.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "SystemPaths.h"

namespace dictconv::platform {

std::size_t NameStart(const std::string& path) {
    // "a/b.txt" gives 2 and "b.txt" gives 0. For "a/" the result is 2, the length of the path, so
    // callers must allow for an empty file name.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool IsExistingFile(const std::string& name) {
    struct stat info {};
    // stat follows links, so a link whose target is missing counts as no file, while a device or a
    // pipe counts as one.
    return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsExistingFolder(const std::string& name) {
    struct stat info {};
    return !name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FullPath(const std::string& name) {
    if (name.empty()) return name;
    const std::size_t start = NameStart(name);
    // A name ending in a slash, or "." and "..", is a folder as a whole.
    const std::string file = name.substr(start);
    const bool wholeFolder = file.empty() || file == "." || file == "..";
    const std::string folder = wholeFolder ? name : (start == 0 ? std::string(".") : name.substr(0, start));
    // realpath allocates its result with malloc, hence the free. It gives null when a part of the
    // folder is missing, and the folder is then used as written.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    std::string full;
    if (resolved) {
        full = resolved.get();
    } else if (name[0] == '/') {
        full = folder;
    } else {
        const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
        if (!current) return name;
        full = current.get();
        full += '/';
        full += folder;
    }
    if (wholeFolder) return full;
    // The root "/" and a folder joined as written already end in a slash: "/x" stays "/x", and a
    // missing "m/x" under "/home" becomes "/home/m/x".
    if (full.empty() || full.back() != '/') full += '/';
    return full + file;
}

}  // namespace dictconv::platform
