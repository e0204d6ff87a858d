// The system file layer on Windows: handles and GetLastError.
#include <fcntl.h>
#include <io.h>

#include <string>
#include <utility>

#include "SystemFile.h"
#include "SystemPaths.h"
#include "SystemWin32.h"

namespace dictconv::platform {

int MapSystemError(int systemError) {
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
}

EIoError SystemError(int systemError, const std::string& fileName, TOperation operation) {
    int code = MapSystemError(systemError);
    if (code == 2 && operation == TOperation::Create) code = 3;
    if (code == 2 && operation == TOperation::OpenForReading && !IsExistingFolder(FolderOf(fileName))) code = 3;
    return EIoError(code, InOutErrorMessage(code), fileName, std::error_code(systemError, std::system_category()));
}

void RaiseLastError(const std::string& fileName, TOperation operation) {
    RaiseSystemError(LastSystemError(), fileName, operation);
}

void TSystemFile::Release() noexcept {
    if (Handle_ != Closed) CloseHandle(Native(std::exchange(Handle_, Closed)));
}

TSystemFile TSystemFile::OpenForReading(const std::string& fileName, TOperation operation) {
    const HANDLE handle = CreateFileW(WideName(fileName, fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError(fileName, operation);
    TSystemFile file(Stored(handle), fileName);
    LARGE_INTEGER size{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) && size.QuadPart > 0)
        file.Size_ = static_cast<std::uint64_t>(size.QuadPart);
    return file;
}

namespace {

// A handle of its own for one of the process's standard streams. The
// stream's C run-time descriptor is put in binary mode too, so that whatever
// else the program writes to it makes no CR LF of an LF.
HANDLE StandardStream(DWORD which, int descriptor, const char* name) {
    (void)_setmode(descriptor, _O_BINARY);
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError(name);
    // A program without a console has no standard stream at all.
    if (handle == nullptr) RaiseSystemError(ERROR_INVALID_HANDLE, name);
    HANDLE own = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        RaiseLastError(name);
    return own;
}

}  // namespace

TSystemFile TSystemFile::StandardInput() {
    const HANDLE handle = StandardStream(STD_INPUT_HANDLE, 0, StandardInputName);
    TSystemFile file(Stored(handle), StandardInputName);
    LARGE_INTEGER size{};
    LARGE_INTEGER at{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) &&
        SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT) && at.QuadPart < size.QuadPart)
        file.Size_ = static_cast<std::uint64_t>(size.QuadPart - at.QuadPart);
    return file;
}

TSystemFile TSystemFile::StandardOutput() {
    return TSystemFile(Stored(StandardStream(STD_OUTPUT_HANDLE, 1, StandardOutputName)), StandardOutputName);
}

std::size_t TSystemFile::Read(void* buffer, std::size_t size) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(Native(Handle_), buffer, chunk, &got, nullptr)) {
        // The writing end of a pipe closed: the end of the input.
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
        RaiseSystemError(static_cast<int>(error), FileName_);
    }
    return got;
}

bool TSystemFile::ReadWouldWait(int) const {
    switch (GetFileType(Native(Handle_))) {
        case FILE_TYPE_PIPE: {
            DWORD available = 0;
            // A pipe whose writer is gone reads its end at once.
            return PeekNamedPipe(Native(Handle_), nullptr, 0, nullptr, &available, nullptr) && available == 0;
        }
        case FILE_TYPE_CHAR: return true;
        default: return false;
    }
}

void TSystemFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(Native(Handle_), bytes, chunk, &written, nullptr)) RaiseLastError(FileName_);
        // A write that stores nothing means the medium is full.
        if (written == 0)
            throw EIoError(101, InOutErrorMessage(101), FileName_, std::error_code(ERROR_DISK_FULL, std::system_category()));
        bytes += written;
        size -= written;
    }
}

void TSystemFile::Sync() {
    if (!FlushFileBuffers(Native(Handle_))) RaiseLastError(FileName_);
}

void TSystemFile::Close() {
    if (Handle_ == Closed) return;
    if (!CloseHandle(Native(std::exchange(Handle_, Closed)))) RaiseLastError(FileName_);
}

}  // namespace dictconv::platform
