// Files told apart by volume and index on Windows.
#include <string>

#include "SystemIdentity.h"
#include "SystemWin32.h"

namespace dictconv::platform {

namespace {

// Opens a file or folder only to look at it.
HANDLE OpenToLookAt(const std::wstring& name) {
    return CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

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

}  // namespace dictconv::platform
