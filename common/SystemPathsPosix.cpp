// Names and paths on POSIX systems: stat, realpath, and files told apart by
// device and inode.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "SystemPaths.h"
#include "SystemPosix.h"

namespace dictconv::platform {

std::size_t NameStart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool IsExistingFile(const std::string& name) {
    struct stat info {};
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
    if (full.empty() || full.back() != '/') full += '/';
    return full + file;
}

namespace {

bool IsOneFile(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Looks at the file a name names, following links; false for a missing
// name when operation is TOperation::Create, which raises for no other.
bool LookAt(const std::string& name, TOperation operation, struct stat& info) {
    if (Retry([&] { return ::stat(name.c_str(), &info); }) == 0) return true;
    if (errno == ENOENT && operation == TOperation::Create) return false;
    RaiseSystemError(errno, name, operation);
}

// Looks at a standard stream; false unless it is a regular file.
bool LookAtRegularStream(int fd, struct stat& info) {
    return Retry([&] { return ::fstat(fd, &info); }) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsSameFile(const std::string& existing, const std::string& target) {
    if (existing == target) return true;
    struct stat first {};
    struct stat second {};
    LookAt(existing, TOperation::OpenForReading, first);
    return LookAt(target, TOperation::Create, second) && IsOneFile(first, second);
}

bool IsStandardStreamFile(TStandardStream stream, const std::string& name, TOperation operation) {
    struct stat streamInfo {};
    struct stat info {};
    const int fd = stream == TStandardStream::Input ? STDIN_FILENO : STDOUT_FILENO;
    // The name is looked at whatever the stream is, so that it fails alike.
    const bool exists = LookAt(name, operation, info);
    return LookAtRegularStream(fd, streamInfo) && exists && IsOneFile(streamInfo, info);
}

bool AreStandardStreamsOneFile() {
    struct stat input {};
    struct stat output {};
    return LookAtRegularStream(STDIN_FILENO, input) && LookAtRegularStream(STDOUT_FILENO, output) &&
           IsOneFile(input, output);
}

}  // namespace dictconv::platform
