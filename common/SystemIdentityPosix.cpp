// Files told apart by device and inode on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "SystemIdentity.h"
#include "SystemPosix.h"

namespace dictconv::platform {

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
