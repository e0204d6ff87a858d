// Replacement files on Windows: a named temporary file marked for deletion
// until it is complete, then moved over the target with MOVEFILE_WRITE_THROUGH.
#include <string>

#include "SystemReplacement.h"
#include "dictconv/Build.h"
#include "dictconv/Errors.h"
#include "SystemWin32.h"

namespace dictconv::platform {

namespace {

// Marks an open file for deletion when its last handle closes, or takes the
// mark back. A file so marked goes however the program ends.
bool MarkForDeletion(HANDLE handle, bool deletion) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace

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

void TReplacementFile::Create(const std::string& fileName) { Start(fileName, false); }

void TReplacementFile::CheckCreate(const std::string& fileName) {
    TReplacementFile probe;
    probe.Start(fileName, true);
}

void TReplacementFile::Start(const std::string& fileName, bool probeOnly) {
    FileName_ = fileName;
    FinalName_ = fileName;
    const std::wstring wide = WideName(fileName, fileName);
    if (probeOnly) {
        // A device (NUL, CON, \\.\pipe\...) has its full name in the
        // device namespace: it is not opened.
        const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        std::wstring full(length, L'\0');
        const DWORD written = length > 0 ? GetFullPathNameW(wide.c_str(), length, full.data(), nullptr) : 0;
        if (written > 0 && written < length && full.compare(0, 4, L"\\\\.\\") == 0) return;
    }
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
        // The probe's file goes as it is closed.
        const DWORD flags = FILE_ATTRIBUTE_NORMAL | (probeOnly ? FILE_FLAG_DELETE_ON_CLOSE : 0);
        const HANDLE handle = CreateFileW(WideName(TempName_, fileName).c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_DELETE, nullptr, CREATE_NEW, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            File_ = TSystemFile(Stored(handle), fileName);
            break;
        }
        const int error = LastSystemError();
        TempName_.clear();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            RaiseSystemError(error, fileName, TOperation::Create);
    }
    if (probeOnly) {
        File_.Close();
        TempName_.clear();
        return;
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

}  // namespace dictconv::platform

namespace dictconv {

// Not needed on Windows: a file marked for deletion goes however the
// program ends.
void RemoveTemporaryFilesOnSignals() {}

}  // namespace dictconv

namespace dictconv::platform {

TScratchFile::TScratchFile(const std::string& target) {
    for (int attempt = 0;; ++attempt) {
        const std::string name = TemporaryName(target);
        const HANDLE handle = CreateFileW(WideName(name, target).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            File_ = TSystemFile(Stored(handle), target);
            return;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            RaiseSystemError(static_cast<int>(error), target, TOperation::Create);
    }
}

namespace {

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

void TScratchFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        OVERLAPPED at = At(offset);
        DWORD got = 0;
        if (!ReadFile(Native(File_.Handle_), bytes, chunk, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) throw EIoError(100, File_.FileName_);
            RaiseLastError(File_.FileName_);
        }
        if (got == 0) throw EIoError(100, File_.FileName_);
        bytes += got;
        size -= got;
        offset += got;
    }
}

void TScratchFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        OVERLAPPED at = At(offset);
        DWORD written = 0;
        if (!WriteFile(Native(File_.Handle_), bytes, chunk, &written, &at)) RaiseLastError(File_.FileName_);
        // A write that stores nothing means the medium is full.
        if (written == 0) throw EIoError(101, File_.FileName_);
        bytes += written;
        size -= written;
        offset += written;
    }
}

}  // namespace dictconv::platform
