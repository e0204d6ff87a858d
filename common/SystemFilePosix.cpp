// The system file layer on POSIX systems: descriptors, errno, and on Linux
// anonymous files for the replacement of a dictionary.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "DawgErrors.h"
#include "SystemFile.h"

namespace SystemFiles {

namespace {

// Repeats a system call that a signal interrupted before it did anything.
template <typename TCall>
auto Retry(TCall call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

bool FolderExists(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Tells whether a system error is passed on as its own number although that
// number already stands for something else (EIO is 5, the code of a refused
// access; ENETDOWN is 100): it then reads "I/O error N", as any other error
// does.
bool NumberMeansSomethingElse(int systemError) {
    return systemError != ENOENT && MapSystemError(systemError) == systemError &&
           InOutErrorMessage(systemError) != "I/O error " + std::to_string(systemError);
}

// ---- The temporary names that the signal handlers remove -----------------
//
// A signal handler reaches no object of a run, so what it removes has to be
// found in process-wide state. It holds no more than the names of the
// temporary files that exist now, each in a slot of its own: a writer takes
// a slot, publishes a name once it is written out whole and withdraws it
// before changing it. The flags are lock-free atomics, which a handler may
// read; the name buffers are only read while their flag says so.

constexpr int SlotCount = 8;
constexpr std::size_t SlotNameSize = PATH_MAX;

struct TNameSlot {
    std::atomic<bool> Taken{false};
    std::atomic<bool> Published{false};
    char Name[SlotNameSize];
};

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handlers read these flags");

TNameSlot NameSlots[SlotCount];

int TakeSlot() {
    for (int i = 0; i < SlotCount; ++i) {
        bool expected = false;
        if (NameSlots[i].Taken.compare_exchange_strong(expected, true)) return i;
    }
    return -1;  // a name no handler removes; the destructor still does
}

void PublishName(int slot, const std::string& name) {
    if (slot < 0) return;
    TNameSlot& entry = NameSlots[slot];
    entry.Published.store(false);
    if (name.size() >= SlotNameSize) return;
    std::memcpy(entry.Name, name.c_str(), name.size() + 1);
    entry.Published.store(true);
}

void WithdrawName(int slot) {
    if (slot >= 0) NameSlots[slot].Published.store(false);
}

void GiveBackSlot(int slot) {
    if (slot < 0) return;
    WithdrawName(slot);
    NameSlots[slot].Taken.store(false);
}

// Removes the published temporary files, then lets the signal end the
// program as it would have: the handler was installed with SA_RESETHAND,
// and the signal raised here is delivered once the handler returns.
// unlink and raise are async-signal-safe.
extern "C" void RemoveTemporaryFilesAndEnd(int signalNumber) {
    const int savedErrno = errno;
    for (TNameSlot& entry : NameSlots) {
        if (entry.Published.load()) ::unlink(entry.Name);
    }
    ::raise(signalNumber);
    errno = savedErrno;
}

// Follows a chain of symbolic links from name to the name it ends at, which
// need not exist (a dangling link) unless exists says that it does. A
// relative link counts from its own folder. Too many links in a row are the
// system's ELOOP.
std::string FollowLinks(const std::string& name, bool exists) {
    std::string current = name;
    for (int links = 0; links < 40; ++links) {
        struct stat info {};
        if (Retry([&] { return ::lstat(current.c_str(), &info); }) != 0) {
            if (exists) RaiseLastError(name);
            if (errno == ENOENT) return current;
            RaiseSystemError(errno, name, TOperation::Create);
        }
        if (!S_ISLNK(info.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) RaiseLastError(name);
        if (static_cast<std::size_t>(length) >= target.size()) RaiseSystemError(ENAMETOOLONG, name);
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : current.substr(0, NameStart(current)) + target;
    }
    RaiseSystemError(ELOOP, name, TOperation::Create);
}

// The descriptor's name under /proc, through which linkat gives an
// anonymous file a name.
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Syncs a folder, so that a rename in it survives a power cut. A folder
// that cannot be opened or synced leaves the dictionary no less complete:
// only which of the old and the new one a power cut would leave is then
// up to the system.
void SyncFolder(const std::string& folder) {
    const int fd = Retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return;
    (void)Retry([&] { return ::fsync(fd); });
    ::close(fd);
}

}  // namespace

std::size_t NameStart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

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

void RaiseSystemError(int systemError, const std::string& fileName, TOperation operation) {
    int code = MapSystemError(systemError);
    if (code == 2 && operation == TOperation::Create) code = 3;
    if (code == 2 && operation == TOperation::OpenForReading && !FolderExists(FolderOf(fileName))) code = 3;
    if (NumberMeansSomethingElse(systemError)) throw EInOutError(code, "I/O error " + std::to_string(code), fileName);
    throw EInOutError(code, fileName);
}

void RaiseLastError(const std::string& fileName, TOperation operation) { RaiseSystemError(errno, fileName, operation); }

// ---- TSystemFile ------------------------------------------------------------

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
        if (n == 0) throw EInOutError(101, FileName_);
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

// ---- TReplacementFile -------------------------------------------------------

TReplacementFile::~TReplacementFile() { Discard(); }

void TReplacementFile::Discard() noexcept {
    File_.Release();
    if (!Committed_ && !TempName_.empty()) {
        WithdrawName(Slot_);
        Retry([&] { return ::unlink(TempName_.c_str()); });
        TempName_.clear();
    }
    GiveBackSlot(Slot_);
    Slot_ = -1;
}

void TReplacementFile::Create(const std::string& fileName) {
    FileName_ = fileName;
    FinalName_ = fileName;
    struct stat info {};
    bool exists = false;
    if (Retry([&] { return ::stat(fileName.c_str(), &info); }) == 0) {
        if (S_ISDIR(info.st_mode)) RaiseSystemError(EISDIR, fileName);
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe has no content to keep safe: write to it directly.
            const int fd = Retry([&] { return ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); });
            if (fd < 0) RaiseSystemError(errno, fileName, TOperation::Create);
            File_ = TSystemFile(fd, fileName);
            Direct_ = true;
            return;
        }
        if (Retry([&] { return ::access(fileName.c_str(), W_OK); }) != 0) RaiseLastError(fileName);
        exists = true;
    } else if (errno != ENOENT) {
        RaiseSystemError(errno, fileName, TOperation::Create);
    }
    // A link is written through: the file it names is replaced, or created
    // when it does not exist yet, and the link stays as it is.
    FinalName_ = FollowLinks(fileName, exists);
    Slot_ = TakeSlot();
#ifdef O_TMPFILE
    // An anonymous file has no name until it is complete, so that a program
    // killed while writing leaves nothing behind. linkat names it through
    // /proc; without /proc, or on a file system that has no anonymous files
    // (EOPNOTSUPP; EISDIR from a kernel that knows no O_TMPFILE), the file
    // is a named one.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const std::string folder = FolderOf(FinalName_);
        const int fd = Retry([&] { return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
        if (fd >= 0) {
            File_ = TSystemFile(fd, fileName);
            Provisional_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR) {
            RaiseSystemError(errno, fileName, TOperation::Create);
        }
    }
#endif
    for (int attempt = 0; !Provisional_; ++attempt) {
        TempName_ = TemporaryName(FinalName_);
        // Published before it exists: a signal right after the creation
        // still finds the name.
        PublishName(Slot_, TempName_);
        const int fd = ::open(TempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            File_ = TSystemFile(fd, fileName);
            break;
        }
        const int error = errno;
        WithdrawName(Slot_);
        TempName_.clear();
        if ((error != EEXIST && error != EINTR) || attempt == 100)
            RaiseSystemError(error, fileName, TOperation::Create);
    }
    // The new file keeps the permissions of the one it replaces; failing to
    // copy them is no reason to fail the conversion.
    if (exists) (void)::fchmod(Descriptor(File_.Handle_), info.st_mode & 07777);
}

void TReplacementFile::Write(const void* data, std::size_t size) { File_.Write(data, size); }

void TReplacementFile::LinkTemporaryName() {
    const std::string source = ProcName(Descriptor(File_.Handle_));
    for (int attempt = 0;; ++attempt) {
        TempName_ = TemporaryName(FinalName_);
        PublishName(Slot_, TempName_);
        if (Retry([&] {
                return ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, TempName_.c_str(), AT_SYMLINK_FOLLOW);
            }) == 0)
            break;
        const int error = errno;
        WithdrawName(Slot_);
        TempName_.clear();
        if (error != EEXIST || attempt == 100) RaiseSystemError(error, FileName_);
    }
    Provisional_ = false;
}

void TReplacementFile::Finish() {
    if (Finished_) return;
    // A device has nothing to sync.
    if (!Direct_) File_.Sync();
    // linkat cannot replace a file: the anonymous file is linked in under a
    // fresh name first, which Commit renames over the target.
    if (Provisional_) LinkTemporaryName();
    File_.Close();
    Finished_ = true;
}

void TReplacementFile::Commit() {
    Finish();
    if (!Direct_) {
        if (Retry([&] { return ::rename(TempName_.c_str(), FinalName_.c_str()); }) != 0) RaiseLastError(FileName_);
        WithdrawName(Slot_);
        TempName_.clear();
        SyncFolder(FolderOf(FinalName_));
    }
    Committed_ = true;
    GiveBackSlot(Slot_);
    Slot_ = -1;
}

// ---- Names ------------------------------------------------------------------

bool IsExistingFile(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsExistingFolder(const std::string& name) { return !name.empty() && FolderExists(name); }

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

void RemoveTemporaryFilesOnSignals() {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        // A signal the program was started to ignore (nohup) stays ignored.
        if (::sigaction(signalNumber, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = RemoveTemporaryFilesAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace SystemFiles
