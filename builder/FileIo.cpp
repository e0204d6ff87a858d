// The builder's file layer on POSIX and Windows: system calls only, so that
// every failure carries the system's own error number.
#include "FileIo.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace MakeDawgIo {

namespace {

// Buffer_ and Raw_ both get this size, so Start can move whatever Buffer_ holds into Raw_ without
// checking for room.
constexpr std::size_t ReadBlockSize = std::size_t{1} << 20;
constexpr std::size_t WriteBlockSize = std::size_t{1} << 20;

enum class TOperation { OpenForReading, Create, Other };

// Finds the first byte below 32 or equal to 127: a line end, byte 26 or a
// control character. Scans eight bytes at a time.
std::size_t FindSpecialByte(const unsigned char* data, std::size_t size) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    std::size_t i = 0;
    // Only on a little-endian machine is the first byte in memory the lowest of x, which the
    // search for the lowest flag relies on; elsewhere the loop at the end does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8) {
            std::uint64_t x;
            std::memcpy(&x, data + i, 8);
            // A byte below 32 (its top bit clear), or a byte equal to 127.
            const std::uint64_t below32 = (x - Ones * 32) & ~x & Highs;
            // Turns a byte of 127 into zero, so that the next line can use the usual test for a
            // zero byte.
            const std::uint64_t del = x ^ (Ones * 127);
            const std::uint64_t is127 = (del - Ones) & ~del & Highs;
            // A flag is the top bit of its byte. For 0x0D, 0x0D - 0x20 gives 0xED, whose top bit
            // is set, while 0x41 - 0x20 gives 0x21 and stays unflagged; ~x keeps UTF-8 bytes from
            // 0x80 up out. A flag in byte 2 is bit 23, and 23 / 8 gives 2 again.
            const std::uint64_t hit = below32 | is127;
            if (hit != 0) {
                // The lowest flagged byte is exact; borrows only reach higher bytes.
                return i + static_cast<std::size_t>(std::countr_zero(hit) / 8);
            }
        }
    }
    for (; i < size; ++i) {
        if (data[i] < 32 || data[i] == 127) return i;
    }
    return size;
}

// The folder part of a file name ("." when it has none).
std::string FolderOf(const std::string& fileName) {
#ifdef _WIN32
    const auto slash = fileName.find_last_of("/\\:");
#else
    const auto slash = fileName.find_last_of('/');
#endif
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return fileName.substr(0, slash + 1);
}

#ifdef _WIN32
int LastSystemError() { return static_cast<int>(GetLastError()); }
bool FolderExists(const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#else
int LastSystemError() { return errno; }
bool FolderExists(const std::string& folder) {
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
#endif

#ifndef _WIN32
// Tells whether a system error is passed on as its own number although that
// number already stands for something else (EIO is 5, the code of a refused
// access; ENETDOWN is 100): it then reads "I/O error N", as any other error
// does.
bool NumberMeansSomethingElse(int systemError) {
    return systemError != ENOENT && MapSystemError(systemError) == systemError &&
           InOutErrorMessage(systemError) != "I/O error " + std::to_string(systemError);
}

// Repeats a system call that a signal interrupted before it did anything.
template <typename TCall>
auto Retry(TCall call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}
#endif

[[noreturn]] void Raise(int systemError, const std::string& fileName, TOperation operation) {
    int code = MapSystemError(systemError);
    // A missing file and a missing folder give the same system error; the
    // run-time codes tell them apart.
    if (code == 2 && operation == TOperation::Create) code = 3;
    if (code == 2 && operation == TOperation::OpenForReading && !FolderExists(FolderOf(fileName)))
        code = 3;
#ifndef _WIN32
    if (NumberMeansSomethingElse(systemError)) throw EInOutError(code, "I/O error " + std::to_string(code), fileName);
#endif
    throw EInOutError(code, fileName);
}

// Closes a file and tests the result. Linux closes the descriptor even when
// close reports EINTR, and by then the data has been handed to the system,
// so that is no failure.
void CloseChecked(THandle handle, const std::string& fileName) {
#ifdef _WIN32
    if (!CloseHandle(handle)) Raise(LastSystemError(), fileName, TOperation::Other);
#else
    if (::close(handle) != 0 && errno != EINTR) Raise(errno, fileName, TOperation::Other);
#endif
}

std::string RandomSuffix() {
    static constexpr char Digits[] = "0123456789abcdef";
    std::random_device device;
    std::uint32_t value = device();
    std::string suffix;
    for (int i = 0; i < 8; ++i, value >>= 4) suffix += Digits[value & 15];
    return suffix;
}

}  // namespace

int MapSystemError(int systemError) {
#ifdef _WIN32
    switch (systemError) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return 101;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return 3;
        default:
            return systemError;  // 2, 3, 4, 5 and 32 are the system's own numbers
    }
#else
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
#endif
}

void RaiseLastError(const std::string& fileName) {
    Raise(LastSystemError(), fileName, TOperation::Other);
}

// ---- TTextReader ----------------------------------------------------------

TTextReader::~TTextReader() {
    if (IsOpen_) {
#ifdef _WIN32
        CloseHandle(Handle_);
#else
        ::close(Handle_);
#endif
    }
}

void TTextReader::Open(const std::string& fileName) {
    FileName_ = fileName;
#ifdef _WIN32
    Handle_ = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (Handle_ == INVALID_HANDLE_VALUE) Raise(LastSystemError(), fileName, TOperation::OpenForReading);
    IsOpen_ = true;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(Handle_, &size) && size.QuadPart > 0)
        SizeHint_ = static_cast<std::uint64_t>(size.QuadPart);
#else
    const int fd = Retry([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) Raise(errno, fileName, TOperation::OpenForReading);
    Handle_ = fd;
    IsOpen_ = true;
    struct stat info {};
    if (Retry([&] { return ::fstat(fd, &info); }) != 0) Raise(errno, fileName, TOperation::Other);
    // Reading a folder fails later with EISDIR; say so at once, as Windows does.
    if (S_ISDIR(info.st_mode)) Raise(EISDIR, fileName, TOperation::Other);
    if (S_ISREG(info.st_mode) && info.st_size > 0) SizeHint_ = static_cast<std::uint64_t>(info.st_size);
#endif
    Buffer_.resize(ReadBlockSize);
    Data_ = Buffer_.data();
}

// FileDone_ makes the given bytes the whole input, so Fill never reads. With atStart false, EF BB
// BF at the front stays text, as is right for a piece from the middle of a list.
void TTextReader::OpenMemory(const unsigned char* data, std::size_t size, bool atStart) {
    Data_ = data;
    Pos_ = 0;
    End_ = size;
    FileDone_ = true;
    AtStart_ = atStart;
}

void TTextReader::ReadAll(TByteBuffer& data) {
    data.reserve(data.size() + static_cast<std::size_t>(SizeHint_) + 1);
    for (;;) {
        const std::size_t used = data.size();
        data.resize(used + ReadBlockSize);
        std::size_t got = 0;
#ifdef _WIN32
        DWORD n = 0;
        if (!ReadFile(Handle_, data.data() + used, static_cast<DWORD>(ReadBlockSize), &n, nullptr) &&
            GetLastError() != ERROR_BROKEN_PIPE) {
            const int error = LastSystemError();
            data.resize(used);
            Raise(error, FileName_, TOperation::Other);
        }
        got = n;
#else
        ssize_t n;
        do {
            n = ::read(Handle_, data.data() + used, ReadBlockSize);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            const int error = errno;
            data.resize(used);
            Raise(error, FileName_, TOperation::Other);
        }
        got = static_cast<std::size_t>(n);
#endif
        data.resize(used + got);
        if (got == 0) break;
    }
    FileDone_ = true;
}

// Never splits a CR LF pair, wherever from lies. In "ab\r\ncd", from 2 (the CR) and from 3 (the
// LF) both give 4. Without a further line end the result is size.
std::size_t NextLineStart(const unsigned char* data, std::size_t size, std::size_t from) {
    for (std::size_t i = from; i < size; ++i) {
        if (data[i] == 10) return i + 1;
        // A CR ends a line unless an LF follows, which then belongs to it.
        if (data[i] == 13 && (i + 1 == size || data[i + 1] != 10)) return i + 1;
    }
    return size;
}

// Gives the length up to the last line end that is certain: "ab\ncd\r" gives 3, since the final CR
// may be half of a pair. The result is 0 when no line is complete.
std::size_t CompleteLinesLength(const unsigned char* data, std::size_t size) {
    // A CR as the very last byte is not complete: its LF might have followed.
    for (std::size_t i = size; i-- > 0;) {
        if (data[i] == 10 || (data[i] == 13 && i + 1 < size)) return i + 1;
    }
    return 0;
}

bool TTextReader::Fill() {
    if (FileDone_) return false;
    // Keeps nothing: callers only refill once the buffer is used up, except at
    // the start, where the byte-order mark check wants three bytes together.
    if (Pos_ == End_) Pos_ = End_ = 0;
    for (;;) {
#ifdef _WIN32
        DWORD got = 0;
        if (!ReadFile(Handle_, Buffer_.data() + End_, static_cast<DWORD>(Buffer_.size() - End_), &got, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) got = 0;
            else Raise(LastSystemError(), FileName_, TOperation::Other);
        }
        const long long n = got;
#else
        const ssize_t n = ::read(Handle_, Buffer_.data() + End_, Buffer_.size() - End_);
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise(errno, FileName_, TOperation::Other);
        }
#endif
        if (n == 0) {
            FileDone_ = true;
            return Pos_ < End_;
        }
        End_ += static_cast<std::size_t>(n);
        return true;
    }
}

bool TTextReader::Eof() {
    if (AtStart_) {
        AtStart_ = false;
        while (End_ < 3 && Fill()) {
        }
        if (End_ >= 3 && Data_[0] == 0xEF && Data_[1] == 0xBB && Data_[2] == 0xBF) Pos_ = 3;
    }
    if (EndSeen_) return true;
    if (Pos_ == End_ && !Fill()) return true;
    if (Data_[Pos_] == 26) EndSeen_ = true;
    return EndSeen_;
}

TLine TTextReader::ReadLine() {
    TLine line;
    bool spans = false;
    LongLine_.clear();
    for (;;) {
        if (Pos_ == End_ && !Fill()) break;  // the last line needs no line end
        const std::size_t start = Pos_;
        std::size_t p = start;
        unsigned char b = 0;
        for (;;) {
            p += FindSpecialByte(Data_ + p, End_ - p);
            if (p == End_) break;
            b = Data_[p];
            if (b == 13 || b == 10 || b == 26) break;
            if (line.ControlChar < 0) line.ControlChar = b;
            ++p;
        }
        if (p == End_) {
            LongLine_.append(reinterpret_cast<const char*>(Data_ + start), p - start);
            spans = true;
            Pos_ = End_;
            continue;
        }
        const std::string_view text(reinterpret_cast<const char*>(Data_ + start), p - start);
        if (b == 26) {
            EndSeen_ = true;
            Pos_ = p;
        } else {
            Pos_ = p + 1;
            if (b == 13) {
                if (Pos_ == End_) {
                    // Looking for the LF of a CR LF pair refills the buffer.
                    if (!spans) {
                        LongLine_.assign(text);
                        spans = true;
                    } else {
                        LongLine_.append(text);
                    }
                    if (Fill() && Data_[Pos_] == 10) ++Pos_;
                    line.Text = LongLine_;
                    return line;
                }
                if (Data_[Pos_] == 10) ++Pos_;
            }
        }
        if (spans) {
            LongLine_.append(text);
            line.Text = LongLine_;
        } else {
            line.Text = text;
        }
        return line;
    }
    line.Text = LongLine_;
    return line;
}

void TTextReader::Close() {
    if (!IsOpen_) return;
    IsOpen_ = false;
    CloseChecked(Handle_, FileName_);
}

// ---- TDictionaryWriter ----------------------------------------------------

TDictionaryWriter::~TDictionaryWriter() { Discard(); }

void TDictionaryWriter::Discard() noexcept {
    if (IsOpen_) {
        IsOpen_ = false;
#ifdef _WIN32
        CloseHandle(Handle_);
#else
        ::close(Handle_);
#endif
    }
    if (!Committed_ && !TempName_.empty()) {
#ifdef _WIN32
        DeleteFileA(TempName_.c_str());
#else
        Retry([&] { return ::unlink(TempName_.c_str()); });
#endif
        TempName_.clear();
    }
}

void TDictionaryWriter::Create(const std::string& fileName) {
    FileName_ = fileName;
    FinalName_ = fileName;
    Buffer_.resize(WriteBlockSize);
#ifdef _WIN32
    // The target, where it exists, must be one that can be replaced: not a
    // folder, not read-only, and not held open by another program, which the
    // probe finds out now rather than at the final move.
    const DWORD attributes = GetFileAttributesA(fileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        Raise(ERROR_ACCESS_DENIED, fileName, TOperation::Other);
    HANDLE probe = CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        if (GetFileType(probe) != FILE_TYPE_DISK) {
            // A device such as NUL has no content to keep safe: write to it directly.
            Handle_ = probe;
            IsOpen_ = true;
            return;
        }
        CloseHandle(probe);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        Raise(LastSystemError(), fileName, TOperation::Create);
    }
    for (int attempt = 0;; ++attempt) {
        TempName_ = FinalName_ + ".~" + RandomSuffix() + ".tmp";
        Handle_ = CreateFileA(TempName_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Handle_ != INVALID_HANDLE_VALUE) break;
        const int error = LastSystemError();
        TempName_.clear();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            Raise(error, fileName, TOperation::Create);
    }
    IsOpen_ = true;
#else
    struct stat info {};
    bool exists = false;
    if (Retry([&] { return ::stat(fileName.c_str(), &info); }) == 0) {
        if (S_ISDIR(info.st_mode)) Raise(EISDIR, fileName, TOperation::Other);
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe has no content to keep safe: write to it directly.
            const int fd = Retry([&] { return ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); });
            if (fd < 0) Raise(errno, fileName, TOperation::Create);
            Handle_ = fd;
            IsOpen_ = true;
            return;
        }
        if (Retry([&] { return ::access(fileName.c_str(), W_OK); }) != 0) Raise(errno, fileName, TOperation::Other);
        exists = true;
        struct stat link {};
        if (Retry([&] { return ::lstat(fileName.c_str(), &link); }) != 0) Raise(errno, fileName, TOperation::Other);
        if (S_ISLNK(link.st_mode)) {
            // Replace the file the link names, not the link itself.
            char resolved[PATH_MAX];
            if (::realpath(fileName.c_str(), resolved) == nullptr) Raise(errno, fileName, TOperation::Other);
            FinalName_ = resolved;
        }
    } else if (errno != ENOENT) {
        Raise(errno, fileName, TOperation::Create);
    }
    for (int attempt = 0;; ++attempt) {
        TempName_ = FinalName_ + ".~" + RandomSuffix() + ".tmp";
        const int fd = ::open(TempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Handle_ = fd;
            break;
        }
        const int error = errno;
        TempName_.clear();
        if ((error != EEXIST && error != EINTR) || attempt == 100) Raise(error, fileName, TOperation::Create);
    }
    IsOpen_ = true;
    // The new file keeps the permissions of the one it replaces; failing to
    // copy them is no reason to fail the conversion.
    if (exists) (void)::fchmod(Handle_, info.st_mode & 07777);
#endif
}

void TDictionaryWriter::WriteThrough(const unsigned char* data, std::size_t size) {
    while (size > 0) {
#ifdef _WIN32
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(Handle_, data, chunk, &written, nullptr)) Raise(LastSystemError(), FileName_, TOperation::Other);
        const std::size_t n = written;
#else
        const ssize_t result = ::write(Handle_, data, size);
        if (result < 0) {
            if (errno == EINTR) continue;
            Raise(errno, FileName_, TOperation::Other);
        }
        const auto n = static_cast<std::size_t>(result);
#endif
        // A write that stores nothing means the medium is full.
        if (n == 0) throw EInOutError(101, FileName_);
        // After a short write the rest is written again; a full disk then
        // reports itself through the system's error.
        data += n;
        size -= n;
        BytesWritten_ += n;
    }
}

void TDictionaryWriter::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (Used_ + size > Buffer_.size()) {
        // What is buffered goes out first, which keeps the bytes in order when a large piece
        // bypasses the buffer. With 1,048,570 bytes used, a piece of 10 would pass 1,048,576, so
        // it starts the emptied buffer.
        Flush();
        if (size >= Buffer_.size()) {
            WriteThrough(bytes, size);
            return;
        }
    }
    std::memcpy(Buffer_.data() + Used_, bytes, size);
    Used_ += size;
}

void TDictionaryWriter::Flush() {
    if (Used_ == 0) return;
    const std::size_t used = Used_;
    // Reset before writing: if the write throws, a later Flush from Close or Commit does not write
    // the same bytes again.
    Used_ = 0;
    WriteThrough(Buffer_.data(), used);
}

void TDictionaryWriter::Close() {
    if (!IsOpen_) return;
    Flush();
    IsOpen_ = false;
    CloseChecked(Handle_, FileName_);
}

void TDictionaryWriter::Commit() {
    Close();
    if (TempName_.empty()) {
        Committed_ = true;
        return;
    }
#ifdef _WIN32
    if (!MoveFileExA(TempName_.c_str(), FinalName_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Raise(LastSystemError(), FileName_, TOperation::Other);
#else
    if (Retry([&] { return ::rename(TempName_.c_str(), FinalName_.c_str()); }) != 0)
        Raise(errno, FileName_, TOperation::Other);
#endif
    Committed_ = true;
    TempName_.clear();
}

}  // namespace MakeDawgIo
