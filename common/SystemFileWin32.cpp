// The system file layer on Windows: handles, GetLastError, and the wide
// (UTF-16) names of the system, converted from the program's UTF-8 names.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <utility>

#include "DawgErrors.h"
#include "SystemFile.h"

namespace SystemFiles {

namespace {

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Stored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

int LastSystemError() { return static_cast<int>(GetLastError()); }

// Converts a UTF-8 name to the system's wide name; false for bytes that
// are not UTF-8.
bool ToWide(const std::string& name, std::wstring& wide) {
    wide.clear();
    if (name.empty()) return true;
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), length) == length;
}

// The wide name of a UTF-8 name; a name that is not UTF-8 cannot name a
// file, which is code 3 on fileName.
std::wstring WideName(const std::string& name, const std::string& fileName) {
    std::wstring wide;
    if (!ToWide(name, wide)) throw EInOutError(3, fileName);
    return wide;
}

bool FolderExists(const std::string& folder) {
    std::wstring wide;
    if (!ToWide(folder, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Marks an open file for deletion when its last handle closes, or takes the
// mark back. A file so marked goes however the program ends.
bool MarkForDeletion(HANDLE handle, bool deletion) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace

std::size_t NameStart(const std::string& path) {
    const auto separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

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

void RaiseSystemError(int systemError, const std::string& fileName, TOperation operation) {
    int code = MapSystemError(systemError);
    if (code == 2 && operation == TOperation::Create) code = 3;
    if (code == 2 && operation == TOperation::OpenForReading && !FolderExists(FolderOf(fileName))) code = 3;
    throw EInOutError(code, fileName);
}

void RaiseLastError(const std::string& fileName, TOperation operation) {
    RaiseSystemError(LastSystemError(), fileName, operation);
}

// ---- TSystemFile ------------------------------------------------------------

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

void TSystemFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(Native(Handle_), bytes, chunk, &written, nullptr)) RaiseLastError(FileName_);
        // A write that stores nothing means the medium is full.
        if (written == 0) throw EInOutError(101, FileName_);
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

// ---- TReplacementFile -------------------------------------------------------

TReplacementFile::~TReplacementFile() { Discard(); }

void TReplacementFile::Discard() noexcept {
    // Closing the last handle of a file marked for deletion deletes it.
    File_.Release();
    if (!Committed_ && !TempName_.empty()) {
        std::wstring wide;
        if (ToWide(TempName_, wide)) DeleteFileW(wide.c_str());
        TempName_.clear();
    }
}

void TReplacementFile::Create(const std::string& fileName) {
    FileName_ = fileName;
    FinalName_ = fileName;
    const std::wstring wide = WideName(fileName, fileName);
    // The target, where it exists, must be one that can be replaced: not a
    // folder, not read-only, and not held open by another program, which the
    // probe finds out now rather than at the final move.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        RaiseSystemError(ERROR_ACCESS_DENIED, fileName);
    const HANDLE probe =
        CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        if (GetFileType(probe) != FILE_TYPE_DISK) {
            // A device such as NUL has no content to keep safe: write to it directly.
            File_ = TSystemFile(Stored(probe), fileName);
            Direct_ = true;
            return;
        }
        CloseHandle(probe);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        RaiseLastError(fileName, TOperation::Create);
    }
    for (int attempt = 0;; ++attempt) {
        TempName_ = TemporaryName(FinalName_);
        // DELETE access and FILE_SHARE_DELETE, for the mark below.
        const HANDLE handle = CreateFileW(WideName(TempName_, fileName).c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            File_ = TSystemFile(Stored(handle), fileName);
            break;
        }
        const int error = LastSystemError();
        TempName_.clear();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            RaiseSystemError(error, fileName, TOperation::Create);
    }
    // Windows has no anonymous files. The named one is marked for deletion
    // until it is complete, so that a program ended by Ctrl-C, Ctrl-Break,
    // a closed console or the task manager leaves nothing behind. A file
    // system that cannot mark it still has the destructor remove it.
    Provisional_ = MarkForDeletion(Native(File_.Handle_), true);
}

void TReplacementFile::Write(const void* data, std::size_t size) { File_.Write(data, size); }

// Not needed on Windows: the file already has its name.
void TReplacementFile::LinkTemporaryName() {}

void TReplacementFile::Finish() {
    if (Finished_) return;
    if (!Direct_) {
        File_.Sync();
        // Provisional_ here: the file is still marked for deletion.
        if (Provisional_ && !MarkForDeletion(Native(File_.Handle_), false)) RaiseLastError(FileName_);
        Provisional_ = false;
    }
    File_.Close();
    Finished_ = true;
}

void TReplacementFile::Commit() {
    Finish();
    if (!Direct_) {
        // MOVEFILE_WRITE_THROUGH: the move is on the disk when it returns.
        if (!MoveFileExW(WideName(TempName_, FileName_).c_str(), WideName(FinalName_, FileName_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            RaiseLastError(FileName_);
        TempName_.clear();
    }
    Committed_ = true;
}

// ---- Names ------------------------------------------------------------------

namespace {

// Opens a file or folder only to look at it.
HANDLE OpenToLookAt(const std::wstring& name) {
    return CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool IsExistingFile(const std::string& name) {
    std::wstring wide;
    if (!ToWide(name, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingFolder(const std::string& name) { return !name.empty() && FolderExists(name); }

std::string FullPath(const std::string& name) {
    std::wstring wide;
    if (name.empty() || !ToWide(name, wide)) return name;
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return name;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return name;
    full.resize(written);
    // A folder's name ends without its separator, but for a root such as C:\ itself.
    if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/') && full[full.size() - 2] != L':')
        full.pop_back();
    const int size = WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return name;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), text.data(), size, nullptr,
                            nullptr) != size)
        return name;
    return text;
}

namespace {

// A handle opened only to look at a file, closed when the object goes.
class TLookHandle {
public:
    explicit TLookHandle(HANDLE handle) : Handle_(handle) {}
    TLookHandle(const TLookHandle&) = delete;
    TLookHandle& operator=(const TLookHandle&) = delete;
    ~TLookHandle() {
        if (Handle_ != INVALID_HANDLE_VALUE) CloseHandle(Handle_);
    }
    bool IsOpen() const { return Handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle_; }

private:
    HANDLE Handle_;
};

// Opens a name only to look at it; a closed handle for a missing name when
// operation is TOperation::Create, which raises for no other.
HANDLE LookAt(const std::string& name, TOperation operation) {
    const HANDLE handle = OpenToLookAt(WideName(name, name));
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && operation == TOperation::Create)
        return INVALID_HANDLE_VALUE;
    RaiseSystemError(static_cast<int>(error), name, operation);
}

// Tells whether two open handles are one file: the same volume and index.
bool IsOneFile(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    if (!GetFileInformationByHandle(first, &a) || !GetFileInformationByHandle(second, &b)) return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The handle of a standard stream that is a file on a disk, else null.
HANDLE RegularStream(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK) return nullptr;
    return handle;
}

}  // namespace

bool IsSameFile(const std::string& existing, const std::string& target) {
    if (existing == target) return true;
    const TLookHandle first(LookAt(existing, TOperation::OpenForReading));
    const TLookHandle second(LookAt(target, TOperation::Create));
    return second.IsOpen() && IsOneFile(first.Get(), second.Get());
}

bool IsStandardStreamFile(TStandardStream stream, const std::string& name, TOperation operation) {
    // The name is looked at whatever the stream is, so that it fails alike.
    const TLookHandle file(LookAt(name, operation));
    const HANDLE handle = RegularStream(stream == TStandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
    return handle != nullptr && file.IsOpen() && IsOneFile(handle, file.Get());
}

bool AreStandardStreamsOneFile() {
    const HANDLE input = RegularStream(STD_INPUT_HANDLE);
    const HANDLE output = RegularStream(STD_OUTPUT_HANDLE);
    return input != nullptr && output != nullptr && IsOneFile(input, output);
}

void RemoveTemporaryFilesOnSignals() {}

}  // namespace SystemFiles
