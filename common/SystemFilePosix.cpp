// The system file layer on POSIX systems: descriptors and errno.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "SystemFile.h"
#include "SystemPaths.h"
#include "SystemPosix.h"

namespace dictconv::platform {

namespace {

// Tells whether a system error is passed on as its own number although that
// number already stands for something else (EIO is 5, the code of a refused
// access; ENETDOWN is 100): it then reads "I/O error N", as any other error
// does.
bool NumberMeansSomethingElse(int systemError) {
    return systemError != ENOENT && MapSystemError(systemError) == systemError &&
           InOutErrorMessage(systemError) != "I/O error " + std::to_string(systemError);
}

}  // namespace

int MapSystemError(int systemError) {
    switch (systemError) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return 5;
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return 101;
        default:
            return systemError;
    }
}

EIoError SystemError(int systemError, const std::string& fileName, TOperation operation) {
    int code = MapSystemError(systemError);
    if (code == 2 && operation == TOperation::Create) code = 3;
    if (code == 2 && operation == TOperation::OpenForReading && !IsExistingFolder(FolderOf(fileName))) code = 3;
    const std::error_code system(systemError, std::generic_category());
    if (NumberMeansSomethingElse(systemError))
        return EIoError(code, "I/O error " + std::to_string(code), fileName, system);
    return EIoError(code, InOutErrorMessage(code), fileName, system);
}

void RaiseLastError(const std::string& fileName, TOperation operation) { RaiseSystemError(errno, fileName, operation); }

void TSystemFile::Release() noexcept {
    if (Handle_ != Closed) ::close(Descriptor(std::exchange(Handle_, Closed)));
}

TSystemFile TSystemFile::OpenForReading(const std::string& fileName, TOperation operation) {
    const int fd = Retry([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) RaiseSystemError(errno, fileName, operation);
    TSystemFile file(fd, fileName);
    struct stat info {};
    if (Retry([&] { return ::fstat(fd, &info); }) != 0) RaiseLastError(fileName);
    // Reading a folder fails later with EISDIR; say so at once, as Windows does.
    if (S_ISDIR(info.st_mode)) RaiseSystemError(EISDIR, fileName);
    if (S_ISREG(info.st_mode) && info.st_size > 0) file.Size_ = static_cast<std::uint64_t>(info.st_size);
    return file;
}

TSystemFile TSystemFile::StandardInput() {
    const int fd = Retry([&] { return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0); });
    if (fd < 0) RaiseLastError(StandardInputName);
    TSystemFile file(fd, StandardInputName);
    struct stat info {};
    if (Retry([&] { return ::fstat(fd, &info); }) == 0 && S_ISREG(info.st_mode)) {
        // What is left of a regular file from where the stream stands.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && at < info.st_size) file.Size_ = static_cast<std::uint64_t>(info.st_size - at);
    }
    return file;
}

TSystemFile TSystemFile::StandardOutput() {
    const int fd = Retry([&] { return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0); });
    if (fd < 0) RaiseLastError(StandardOutputName);
    TSystemFile file(fd, StandardOutputName);
    file.Stream_ = true;
    return file;
}

std::size_t TSystemFile::Read(void* buffer, std::size_t size) {
    const ssize_t n = Retry([&] { return ::read(Descriptor(Handle_), buffer, size); });
    if (n < 0) RaiseLastError(FileName_);
    return static_cast<std::size_t>(n);
}

bool TSystemFile::ReadWouldWait(int milliseconds) const {
    pollfd wanted{Descriptor(Handle_), POLLIN, 0};
    return Retry([&] { return ::poll(&wanted, 1, milliseconds); }) == 0;
}

namespace {

// Holds SIGPIPE back from the calling thread while it writes to a stream,
// so that a reader that went away is a write error (EPIPE) rather than the
// end of the program; a SIGPIPE that the write itself raised is taken back.
class TBrokenPipeGuard {
public:
    TBrokenPipeGuard() {
        sigemptyset(&Pipe_);
        sigaddset(&Pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        WasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        Blocked_ = ::pthread_sigmask(SIG_BLOCK, &Pipe_, &Old_) == 0;
    }
    TBrokenPipeGuard(const TBrokenPipeGuard&) = delete;
    TBrokenPipeGuard& operator=(const TBrokenPipeGuard&) = delete;
    ~TBrokenPipeGuard() {
        if (!Blocked_) return;
        if (Raised_ && !WasPending_) {
            const timespec now{0, 0};
            (void)Retry([&] { return ::sigtimedwait(&Pipe_, nullptr, &now); });
        }
        ::pthread_sigmask(SIG_SETMASK, &Old_, nullptr);
    }
    void Raised() { Raised_ = true; }

private:
    sigset_t Pipe_;
    sigset_t Old_;
    bool WasPending_ = false;
    bool Blocked_ = false;
    bool Raised_ = false;
};

}  // namespace

void TSystemFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::optional<TBrokenPipeGuard> guard;
    if (Stream_) guard.emplace();
    while (size > 0) {
        const ssize_t n = Retry([&] { return ::write(Descriptor(Handle_), bytes, size); });
        if (n < 0 && errno == EPIPE && guard) guard->Raised();
        if (n < 0) RaiseLastError(FileName_);
        // A write that stores nothing means the medium is full. After a short
        // write the rest is written again; a full disk then reports itself
        // through the system's error.
        if (n == 0) throw EIoError(101, FileName_);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TSystemFile::Sync() {
#ifdef __linux__
    // The data and the size, which finding the data needs; not the times.
    if (Retry([&] { return ::fdatasync(Descriptor(Handle_)); }) != 0) RaiseLastError(FileName_);
#else
    if (Retry([&] { return ::fsync(Descriptor(Handle_)); }) != 0) RaiseLastError(FileName_);
#endif
}

// Linux closes the descriptor even when close reports EINTR, and by then the
// data has been handed to the system, so that is no failure.
void TSystemFile::Close() {
    if (Handle_ == Closed) return;
    if (::close(Descriptor(std::exchange(Handle_, Closed))) != 0 && errno != EINTR) RaiseLastError(FileName_);
}

}  // namespace dictconv::platform
