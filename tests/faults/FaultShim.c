// A preloadable library that makes chosen file system calls of a program fail
// as a real machine would, and lists the calls a program makes.
//
// Only calls on files below FAULTSHIM_WATCH (a path prefix), and on
// descriptors opened from such files, are counted or failed; all others pass
// straight through. The settings, read once when the library is loaded:
//   FAULTSHIM_WATCH  path prefix of the files to watch; nothing is watched without it
//   FAULTSHIM_TRACE  file that gets a line per watched call:
//                    "<call> <ordinal> <result> <errno> <path, or fd:N>"
//   FAULTSHIM_FAIL   comma-separated faults "<call>:<k>[:<error>[:<times>]]": the k-th watched
//                    call of that kind (from 1) and the times-1 after it fail with the error, an
//                    errno name (ENOSPC, EINTR, ...) or number; SHORT instead lets a read or write
//                    move only half of its bytes, ZERO none at all (a write that stores nothing);
//                    a signal name (SIGKILL, SIGTERM, SIGINT, SIGHUP) sends the program that signal
//                    just before the call. The error defaults to EIO, times to 1.
//   FAULTSHIM_NOTMPFILE  when set, anonymous files (open with O_TMPFILE) fail with EOPNOTSUPP,
//                    as on a file system that has none
//   FAULTSHIM_ONEINODE  when set, stat reports inode 1 for every watched file: files that
//                    differ only in their device
//   FAULTSHIM_OTHERDEVICE  path prefix (below the watched one) whose files stat reports on
//                    a device of its own
// Calls are counted by kind: "open" covers open, openat, creat and their 64-bit
// and fortified forms; "stat", "lstat" and "fstat" their families; "rename",
// "unlink" and "access" their *at forms; "link" is link and linkat, named by
// the new name; "fsync" also fdatasync.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum TCall {
    CallOpen, CallRead, CallWrite, CallClose, CallRename, CallFstat, CallStat, CallLstat,
    CallAccess, CallUnlink, CallFchmod, CallFsync, CallFtruncate, CallLink, CallKinds
};

static const char* const CallNames[CallKinds] = {"open", "read", "write", "close", "rename", "fstat", "stat",
                                                 "lstat", "access", "unlink", "fchmod", "fsync", "ftruncate", "link"};

// Faults that are no errno value: transfers cut short, and signals, as
// SignalFault minus the signal's number.
enum { MaxFaults = 16, MaxWatchedFd = 4096, ShortTransfer = -1, ZeroTransfer = -2, SignalFault = -100 };

struct TFault {
    int Call;
    long First;
    long Last;
    int Error;  // an errno value, ShortTransfer, ZeroTransfer or a SignalFault
};

// The shim's state lives for the whole process by nature: set once when the
// library is loaded, then only counted up.
static char WatchPrefix[4096];
static size_t WatchLength;
static int TraceFd = -1;
static struct TFault Faults[MaxFaults];
static int FaultCount;
static int NoTmpFile;
static int OneInode;
static char OtherDevice[4096];
static size_t OtherDeviceLength;
static atomic_long Counts[CallKinds];
static atomic_uchar WatchedFds[MaxWatchedFd];

static const struct {
    const char* Name;
    int Value;
} ErrorNames[] = {
    {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR}, {"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},
    {"EISDIR", EISDIR}, {"ENOSPC", ENOSPC},   {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EINTR", EINTR},
    {"EIO", EIO},       {"EMFILE", EMFILE},   {"ENFILE", ENFILE}, {"EXDEV", EXDEV},   {"ENAMETOOLONG", ENAMETOOLONG},
    {"ELOOP", ELOOP},   {"EBUSY", EBUSY},     {"ENOMEM", ENOMEM}, {"ESTALE", ESTALE}, {"EAGAIN", EAGAIN},
    {"ENETDOWN", ENETDOWN}, {"EOPNOTSUPP", EOPNOTSUPP},
};

static const struct {
    const char* Name;
    int Value;
} SignalNames[] = {{"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

// Writes to a descriptor with the system call itself, past any interposer.
static void RawWrite(int fd, const char* text, size_t size) {
    while (size > 0) {
        const long n = syscall(SYS_write, fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= (size_t)n;
    }
}

// Stops the program over a setting that cannot be followed.
static void Refuse(const char* what, const char* value) {
    char line[512];
    const int n = snprintf(line, sizeof line, "faultshim: %s: %s\n", what, value);
    RawWrite(2, line, n > 0 ? (size_t)n : 0);
    abort();
}

// Finds the definition the preloaded one stands in front of: the C library's.
static void* NextSymbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) Refuse("no next definition of", name);
    return symbol;
}

#define NEXT(name)                                                                              \
    static _Atomic(__typeof__(&name)) nextSlot_;                                                \
    __typeof__(&name) next_ = atomic_load_explicit(&nextSlot_, memory_order_acquire);           \
    if (next_ == NULL) {                                                                        \
        next_ = (__typeof__(&name))NextSymbol(#name);                                           \
        atomic_store_explicit(&nextSlot_, next_, memory_order_release);                         \
    }

// Reads an error: an errno name, SHORT, ZERO, a signal name, or a number.
static int ParseError(const char* text) {
    for (size_t i = 0; i < sizeof ErrorNames / sizeof ErrorNames[0]; ++i)
        if (strcmp(text, ErrorNames[i].Name) == 0) return ErrorNames[i].Value;
    for (size_t i = 0; i < sizeof SignalNames / sizeof SignalNames[0]; ++i)
        if (strcmp(text, SignalNames[i].Name) == 0) return SignalFault - SignalNames[i].Value;
    if (strcmp(text, "SHORT") == 0) return ShortTransfer;
    if (strcmp(text, "ZERO") == 0) return ZeroTransfer;
    char* end;
    const long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value <= 0 || value > 4095) Refuse("unknown error", text);
    return (int)value;
}

// Reads one fault "<call>:<k>[:<error>[:<times>]]".
static void ParseFault(char* text) {
    if (FaultCount == MaxFaults) Refuse("too many faults at", text);
    struct TFault* fault = &Faults[FaultCount++];
    char* rest = text;
    const char* call = strsep(&rest, ":");
    const char* ordinal = strsep(&rest, ":");
    const char* error = strsep(&rest, ":");
    const char* times = rest;
    fault->Call = -1;
    for (int i = 0; i < CallKinds; ++i)
        if (strcmp(call, CallNames[i]) == 0) fault->Call = i;
    if (fault->Call < 0) Refuse("unknown call", call);
    if (ordinal == NULL || atol(ordinal) <= 0) Refuse("no call number in", call);
    fault->First = atol(ordinal);
    fault->Error = error != NULL ? ParseError(error) : EIO;
    const long count = times != NULL ? atol(times) : 1;
    if (count <= 0) Refuse("bad repeat count", times);
    fault->Last = fault->First + count - 1;
}

// Reads the settings once, when the library is loaded.
__attribute__((constructor)) static void LoadSettings(void) {
    const char* watch = getenv("FAULTSHIM_WATCH");
    if (watch == NULL || *watch == '\0') return;
    WatchLength = strlen(watch);
    if (WatchLength >= sizeof WatchPrefix) Refuse("watched path too long", watch);
    memcpy(WatchPrefix, watch, WatchLength + 1);
    while (WatchLength > 1 && WatchPrefix[WatchLength - 1] == '/') WatchPrefix[--WatchLength] = '\0';

    const char* noTmpFile = getenv("FAULTSHIM_NOTMPFILE");
    NoTmpFile = noTmpFile != NULL && *noTmpFile != '\0';

    const char* oneInode = getenv("FAULTSHIM_ONEINODE");
    OneInode = oneInode != NULL && *oneInode != '\0';
    const char* otherDevice = getenv("FAULTSHIM_OTHERDEVICE");
    if (otherDevice != NULL) {
        OtherDeviceLength = strlen(otherDevice);
        if (OtherDeviceLength >= sizeof OtherDevice) Refuse("other device path too long", otherDevice);
        memcpy(OtherDevice, otherDevice, OtherDeviceLength + 1);
    }

    const char* trace = getenv("FAULTSHIM_TRACE");
    if (trace != NULL && *trace != '\0') {
        TraceFd = (int)syscall(SYS_openat, AT_FDCWD, trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (TraceFd < 0) Refuse("cannot open the trace", trace);
    }

    const char* faults = getenv("FAULTSHIM_FAIL");
    if (faults != NULL && *faults != '\0') {
        char list[1024];
        if (strlen(faults) >= sizeof list) Refuse("fault list too long", faults);
        strcpy(list, faults);
        char* rest = list;
        for (char* item; (item = strsep(&rest, ",")) != NULL;)
            if (*item != '\0') ParseFault(item);
    }
}

// Tells whether a path names a watched file; relative paths count from dirFd.
static int IsWatchedPath(int dirFd, const char* path) {
    if (WatchLength == 0 || path == NULL) return 0;
    char full[8192];
    if (path[0] != '/') {
        if (dirFd != AT_FDCWD || getcwd(full, sizeof full / 2) == NULL) return 0;
        const size_t used = strlen(full);
        snprintf(full + used, sizeof full - used, "/%s", path);
        path = full;
    }
    if (strncmp(path, WatchPrefix, WatchLength) != 0) return 0;
    return path[WatchLength] == '/' || path[WatchLength] == '\0' || WatchPrefix[WatchLength - 1] == '/';
}

// Tells whether a descriptor was opened from a watched file.
static int IsWatchedFd(int fd) { return fd >= 0 && fd < MaxWatchedFd && atomic_load(&WatchedFds[fd]); }

// Marks a descriptor as watched or not.
static void SetWatchedFd(int fd, int watched) {
    if (fd >= 0 && fd < MaxWatchedFd) atomic_store(&WatchedFds[fd], (unsigned char)watched);
}

// Counts a watched call of a kind; returns its ordinal and sets the fault
// planned for it (0 for none). A planned signal is sent at once; should the
// program live on, the call then goes ahead unharmed.
static long Count(int call, int* fault) {
    const long ordinal = atomic_fetch_add(&Counts[call], 1) + 1;
    *fault = 0;
    for (int i = 0; i < FaultCount; ++i)
        if (Faults[i].Call == call && ordinal >= Faults[i].First && ordinal <= Faults[i].Last) *fault = Faults[i].Error;
    if (*fault <= SignalFault) {
        raise(SignalFault - *fault);
        *fault = 0;
    }
    return ordinal;
}

// Adds a finished watched call to the trace, keeping errno as the call left
// it. The call is named by its path, or else by its descriptor.
static void Trace(int call, long ordinal, long result, const char* path, int fd) {
    const int error = errno;
    if (TraceFd >= 0) {
        char line[4400];
        int n;
        if (path != NULL)
            n = snprintf(line, sizeof line, "%s %ld %ld %d %s\n", CallNames[call], ordinal, result,
                         result < 0 ? error : 0, path);
        else
            n = snprintf(line, sizeof line, "%s %ld %ld %d fd:%d\n", CallNames[call], ordinal, result,
                         result < 0 ? error : 0, fd);
        if (n >= (int)sizeof line) n = (int)sizeof line - 1;
        RawWrite(TraceFd, line, n > 0 ? (size_t)n : 0);
    }
    errno = error;
}

// Runs one call under the shim: passes it through when unwatched, else counts
// it, fails it if planned, and traces it.
#define INTERCEPT(kind, watched, path, fd, nextCall)       \
    do {                                                   \
        if (!(watched)) return nextCall;                   \
        int fault_;                                        \
        const long ordinal_ = Count(kind, &fault_);        \
        __typeof__(nextCall) result_;                      \
        if (fault_ > 0) {                                  \
            result_ = -1;                                  \
            errno = fault_;                                \
        } else {                                           \
            result_ = nextCall;                            \
        }                                                  \
        Trace(kind, ordinal_, (long)result_, path, fd);    \
        return result_;                                    \
    } while (0)

// Opens through next and watches the new descriptor when the path is watched.
// With FAULTSHIM_NOTMPFILE an anonymous file fails as if not supported.
#define INTERCEPT_OPEN(watched, path, nextCall, flags)     \
    do {                                                   \
        if (!(watched)) return nextCall;                   \
        int fault_;                                        \
        const long ordinal_ = Count(CallOpen, &fault_);    \
        if (fault_ == 0 && NoTmpFile && ((flags) & O_TMPFILE) == O_TMPFILE) fault_ = EOPNOTSUPP; \
        int fd_;                                           \
        if (fault_ > 0) {                                  \
            fd_ = -1;                                      \
            errno = fault_;                                \
        } else {                                           \
            fd_ = nextCall;                                \
            SetWatchedFd(fd_, 1);                          \
        }                                                  \
        Trace(CallOpen, ordinal_, fd_, path, -1);          \
        return fd_;                                        \
    } while (0)

// Tells whether open flags come with a mode argument.
static int TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// Takes the mode argument that open and openat have only when creating.
#define MODE_ARGUMENT(flags, mode)               \
    mode_t mode = 0;                             \
    if (TakesMode(flags)) {                      \
        va_list arguments;                       \
        va_start(arguments, flags);              \
        mode = (mode_t)va_arg(arguments, int);   \
        va_end(arguments);                       \
    }

// The calls themselves, each a stand-in for the C library's: they count,
// fail or pass on through the helpers above.
int open(const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    NEXT(open)
    INTERCEPT_OPEN(IsWatchedPath(AT_FDCWD, path), path, next_(path, flags, mode), flags);
}

int open64(const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    NEXT(open64)
    INTERCEPT_OPEN(IsWatchedPath(AT_FDCWD, path), path, next_(path, flags, mode), flags);
}

int openat(int dirFd, const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    NEXT(openat)
    INTERCEPT_OPEN(IsWatchedPath(dirFd, path), path, next_(dirFd, path, flags, mode), flags);
}

int openat64(int dirFd, const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    NEXT(openat64)
    INTERCEPT_OPEN(IsWatchedPath(dirFd, path), path, next_(dirFd, path, flags, mode), flags);
}

int __open_2(const char* path, int flags);
int __open_2(const char* path, int flags) {
    NEXT(__open_2)
    INTERCEPT_OPEN(IsWatchedPath(AT_FDCWD, path), path, next_(path, flags), flags);
}

int __open64_2(const char* path, int flags);
int __open64_2(const char* path, int flags) {
    NEXT(__open64_2)
    INTERCEPT_OPEN(IsWatchedPath(AT_FDCWD, path), path, next_(path, flags), flags);
}

int __openat_2(int dirFd, const char* path, int flags);
int __openat_2(int dirFd, const char* path, int flags) {
    NEXT(__openat_2)
    INTERCEPT_OPEN(IsWatchedPath(dirFd, path), path, next_(dirFd, path, flags), flags);
}

int __openat64_2(int dirFd, const char* path, int flags);
int __openat64_2(int dirFd, const char* path, int flags) {
    NEXT(__openat64_2)
    INTERCEPT_OPEN(IsWatchedPath(dirFd, path), path, next_(dirFd, path, flags), flags);
}

int creat(const char* path, mode_t mode) {
    NEXT(creat)
    INTERCEPT_OPEN(IsWatchedPath(AT_FDCWD, path), path, next_(path, mode), 0);
}

int creat64(const char* path, mode_t mode) {
    NEXT(creat64)
    INTERCEPT_OPEN(IsWatchedPath(AT_FDCWD, path), path, next_(path, mode), 0);
}

// Halves a transfer planned to be short, a single byte excepted; a transfer
// planned to move nothing moves nothing.
static size_t Shortened(int fault, size_t size) {
    if (fault == ZeroTransfer) return 0;
    return fault == ShortTransfer && size > 1 ? size / 2 : size;
}

ssize_t read(int fd, void* buffer, size_t size) {
    NEXT(read)
    if (!IsWatchedFd(fd)) return next_(fd, buffer, size);
    int fault;
    const long ordinal = Count(CallRead, &fault);
    ssize_t result;
    if (fault > 0) {
        result = -1;
        errno = fault;
    } else {
        result = next_(fd, buffer, Shortened(fault, size));
    }
    Trace(CallRead, ordinal, result, NULL, fd);
    return result;
}

ssize_t __read_chk(int fd, void* buffer, size_t size, size_t bufferSize);
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t bufferSize) {
    if (size > bufferSize) abort();
    return read(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    NEXT(write)
    if (!IsWatchedFd(fd)) return next_(fd, buffer, size);
    int fault;
    const long ordinal = Count(CallWrite, &fault);
    ssize_t result;
    if (fault > 0) {
        result = -1;
        errno = fault;
    } else {
        result = next_(fd, buffer, Shortened(fault, size));
    }
    Trace(CallWrite, ordinal, result, NULL, fd);
    return result;
}

int close(int fd) {
    NEXT(close)
    if (!IsWatchedFd(fd)) return next_(fd);
    int fault;
    const long ordinal = Count(CallClose, &fault);
    // Linux releases the descriptor even when close reports an error.
    SetWatchedFd(fd, 0);
    int result = next_(fd);
    if (fault > 0) {
        result = -1;
        errno = fault;
    }
    Trace(CallClose, ordinal, result, NULL, fd);
    return result;
}

int rename(const char* from, const char* to) {
    NEXT(rename)
    INTERCEPT(CallRename, IsWatchedPath(AT_FDCWD, from) || IsWatchedPath(AT_FDCWD, to), from, -1, next_(from, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    NEXT(renameat)
    INTERCEPT(CallRename, IsWatchedPath(fromDir, from) || IsWatchedPath(toDir, to), from, -1, next_(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    NEXT(renameat2)
    INTERCEPT(CallRename, IsWatchedPath(fromDir, from) || IsWatchedPath(toDir, to), from, -1,
              next_(fromDir, from, toDir, to, flags));
}

int fstat(int fd, struct stat* info) {
    NEXT(fstat)
    INTERCEPT(CallFstat, IsWatchedFd(fd), NULL, fd, next_(fd, info));
}

int fstat64(int fd, struct stat64* info) {
    NEXT(fstat64)
    INTERCEPT(CallFstat, IsWatchedFd(fd), NULL, fd, next_(fd, info));
}

// Gives a watched file's identity the inode and device that the settings
// ask for, after a stat that found it.
#define DISGUISE(path, call, info)                                                              \
    __extension__({                                                                             \
        const int result_ = (call);                                                             \
        if (result_ == 0 && OneInode) (info)->st_ino = 1;                                       \
        if (result_ == 0 && OtherDeviceLength > 0 && strncmp(path, OtherDevice, OtherDeviceLength) == 0) \
            (info)->st_dev += 1;                                                                \
        result_;                                                                                \
    })

int stat(const char* path, struct stat* info) {
    NEXT(stat)
    INTERCEPT(CallStat, IsWatchedPath(AT_FDCWD, path), path, -1, DISGUISE(path, next_(path, info), info));
}

int stat64(const char* path, struct stat64* info) {
    NEXT(stat64)
    INTERCEPT(CallStat, IsWatchedPath(AT_FDCWD, path), path, -1, DISGUISE(path, next_(path, info), info));
}

int lstat(const char* path, struct stat* info) {
    NEXT(lstat)
    INTERCEPT(CallLstat, IsWatchedPath(AT_FDCWD, path), path, -1, next_(path, info));
}

int lstat64(const char* path, struct stat64* info) {
    NEXT(lstat64)
    INTERCEPT(CallLstat, IsWatchedPath(AT_FDCWD, path), path, -1, next_(path, info));
}

// Counts fstatat as the stat, lstat or fstat that its flags make it.
static int FstatatKind(int dirFd, const char* path, int flags, int* watched) {
    if ((flags & AT_EMPTY_PATH) && path != NULL && *path == '\0') {
        *watched = IsWatchedFd(dirFd);
        return CallFstat;
    }
    *watched = IsWatchedPath(dirFd, path);
    return (flags & AT_SYMLINK_NOFOLLOW) ? CallLstat : CallStat;
}

int fstatat(int dirFd, const char* path, struct stat* info, int flags) {
    NEXT(fstatat)
    int watched;
    const int kind = FstatatKind(dirFd, path, flags, &watched);
    INTERCEPT(kind, watched, *path != '\0' ? path : NULL, dirFd, next_(dirFd, path, info, flags));
}

int fstatat64(int dirFd, const char* path, struct stat64* info, int flags) {
    NEXT(fstatat64)
    int watched;
    const int kind = FstatatKind(dirFd, path, flags, &watched);
    INTERCEPT(kind, watched, *path != '\0' ? path : NULL, dirFd, next_(dirFd, path, info, flags));
}

int access(const char* path, int mode) {
    NEXT(access)
    INTERCEPT(CallAccess, IsWatchedPath(AT_FDCWD, path), path, -1, next_(path, mode));
}

int faccessat(int dirFd, const char* path, int mode, int flags) {
    NEXT(faccessat)
    INTERCEPT(CallAccess, IsWatchedPath(dirFd, path), path, -1, next_(dirFd, path, mode, flags));
}

int unlink(const char* path) {
    NEXT(unlink)
    INTERCEPT(CallUnlink, IsWatchedPath(AT_FDCWD, path), path, -1, next_(path));
}

int unlinkat(int dirFd, const char* path, int flags) {
    NEXT(unlinkat)
    INTERCEPT(CallUnlink, IsWatchedPath(dirFd, path), path, -1, next_(dirFd, path, flags));
}

int fchmod(int fd, mode_t mode) {
    NEXT(fchmod)
    INTERCEPT(CallFchmod, IsWatchedFd(fd), NULL, fd, next_(fd, mode));
}

int fsync(int fd) {
    NEXT(fsync)
    INTERCEPT(CallFsync, IsWatchedFd(fd), NULL, fd, next_(fd));
}

int fdatasync(int fd) {
    NEXT(fdatasync)
    INTERCEPT(CallFsync, IsWatchedFd(fd), NULL, fd, next_(fd));
}

int link(const char* from, const char* to) {
    NEXT(link)
    INTERCEPT(CallLink, IsWatchedPath(AT_FDCWD, to), to, -1, next_(from, to));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    NEXT(linkat)
    INTERCEPT(CallLink, IsWatchedPath(toDir, to), to, -1, next_(fromDir, from, toDir, to, flags));
}

int ftruncate(int fd, off_t length) {
    NEXT(ftruncate)
    INTERCEPT(CallFtruncate, IsWatchedFd(fd), NULL, fd, next_(fd, length));
}

int ftruncate64(int fd, off64_t length) {
    NEXT(ftruncate64)
    INTERCEPT(CallFtruncate, IsWatchedFd(fd), NULL, fd, next_(fd, length));
}
