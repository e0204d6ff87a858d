// Replacement files on POSIX systems: on Linux anonymous files linked in
// once complete, else named temporary files; renamed over the target, and
// removed by the interruption signals' handlers.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "dictconv/Errors.h"
#include "SystemPaths.h"
#include "SystemPosix.h"
#include "SystemReplacement.h"
#include "dictconv/Build.h"

namespace dictconv::platform {

namespace {

// The temporary names that the signal handlers remove.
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

void TReplacementFile::Create(const std::string& fileName) { Start(fileName, false); }

void TReplacementFile::CheckCreate(const std::string& fileName) {
    TReplacementFile probe;
    probe.Start(fileName, true);
}

void TReplacementFile::Start(const std::string& fileName, bool probeOnly) {
    FileName_ = fileName;
    FinalName_ = fileName;
    struct stat info {};
    bool exists = false;
    if (Retry([&] { return ::stat(fileName.c_str(), &info); }) == 0) {
        if (S_ISDIR(info.st_mode)) RaiseSystemError(EISDIR, fileName);
        if (!S_ISREG(info.st_mode)) {
            if (probeOnly) return;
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
            // The file has been made and goes as it is closed, unnamed.
            if (probeOnly) {
                File_.Close();
                return;
            }
        } else if (errno != EOPNOTSUPP && errno != EISDIR) {
            RaiseSystemError(errno, fileName, TOperation::Create);
        }
    }
#endif
    if (probeOnly) {
        // A named file made only to be removed again could stay behind when
        // the removal fails: the folder's rights are asked instead.
        const std::string folder = FolderOf(FinalName_);
        if (Retry([&] { return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS); }) != 0)
            RaiseSystemError(errno, fileName, TOperation::Create);
        return;
    }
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

}  // namespace dictconv::platform

namespace dictconv {

void RemoveTemporaryFilesOnSignals() {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        // A signal the program was started to ignore (nohup) stays ignored.
        if (::sigaction(signalNumber, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = platform::RemoveTemporaryFilesAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace dictconv

namespace dictconv::platform {

TScratchFile::TScratchFile(const std::string& target) {
#ifdef O_TMPFILE
    const std::string folder = FolderOf(target);
    const int anonymous = Retry([&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (anonymous >= 0) {
        File_ = TSystemFile(anonymous, target);
        return;
    }
    // A system or file system without anonymous files, or a folder that
    // cannot take one: a named file says which.
#endif
    for (int attempt = 0;; ++attempt) {
        const std::string name = TemporaryName(target);
        const int fd = Retry([&] { return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
        if (fd >= 0) {
            // An open file stays readable and writable once its name is gone.
            File_ = TSystemFile(fd, target);
            (void)::unlink(name.c_str());
            return;
        }
        const int error = errno;
        if (error != EEXIST || attempt == 100) RaiseSystemError(error, target, TOperation::Create);
    }
}

void TScratchFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = Retry([&] { return ::pread(Descriptor(File_.Handle_), bytes, size, static_cast<off_t>(offset)); });
        if (n < 0) RaiseLastError(File_.FileName_);
        if (n == 0) throw EIoError(100, File_.FileName_);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void TScratchFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = Retry([&] { return ::pwrite(Descriptor(File_.Handle_), bytes, size, static_cast<off_t>(offset)); });
        if (n < 0) RaiseLastError(File_.FileName_);
        // A write that stores nothing means the medium is full.
        if (n == 0) throw EIoError(101, File_.FileName_);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

}  // namespace dictconv::platform
