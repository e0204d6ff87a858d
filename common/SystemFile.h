// The system file layer: files opened, read and written through the
// operating system's own calls, so that every failure carries the system's
// error number, mapped to the run-time codes of EIoError. Names are UTF-8
// byte strings; on Windows they are converted to the system's wide names.
// One file a platform holds the system calls: SystemFilePosix.cpp and
// SystemFileWin32.cpp. Files replaced once complete are in
// SystemReplacement.h, names and paths in SystemPaths.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dictconv/Errors.h"

namespace dictconv::platform {

using dictconv::StandardInputName;
using dictconv::StandardOutputName;

// What was being done when a call failed. A missing file and a missing
// folder give the same system error; the run-time codes tell them apart by
// what was being done.
enum class TOperation { OpenForReading, Create, Other };

class TMappedFile;

// Maps an error number of the operating system (errno, or GetLastError on
// Windows) to the run-time error code that EIoError carries.
int MapSystemError(int systemError);
// The message of the run-time error table for an I/O error code.
std::string InOutErrorMessage(int errorCode);

// The EIoError of a system error on fileName.
EIoError SystemError(int systemError, const std::string& fileName, TOperation operation = TOperation::Other);
// Raises the EIoError of a system error on fileName.
[[noreturn]] void RaiseSystemError(int systemError, const std::string& fileName,
                                   TOperation operation = TOperation::Other);
// Raises EIoError for the system's last error on fileName.
[[noreturn]] void RaiseLastError(const std::string& fileName, TOperation operation = TOperation::Other);

// An open file of the system, closed when the object goes.
class TSystemFile {
public:
    TSystemFile() = default;
    TSystemFile(TSystemFile&& other) noexcept;
    TSystemFile& operator=(TSystemFile&& other) noexcept;
    ~TSystemFile();

    // Opens an existing file for reading. A folder is refused with code 5.
    // With TOperation::Other a missing file is code 2 even when its folder is
    // missing too.
    static TSystemFile OpenForReading(const std::string& fileName,
                                      TOperation operation = TOperation::OpenForReading);
    // The process's standard input and output, in binary mode: a handle of
    // their own, so that closing it leaves the process's own open. Their
    // errors name "standard input" and "standard output". Standard input's
    // Size() is that of a regular file it was redirected from, else 0.
    static TSystemFile StandardInput();
    static TSystemFile StandardOutput();

    bool IsOpen() const { return Handle_ != Closed; }
    const std::string& FileName() const { return FileName_; }
    // The size of a regular file at opening, else 0.
    std::uint64_t Size() const { return Size_; }

    // Reads up to size bytes; returns how many, 0 at the end of the file.
    std::size_t Read(void* buffer, std::size_t size);
    // True when a Read would still wait for a writer after milliseconds
    // more (POSIX; Windows looks once): a pipe or a terminal with nothing
    // to read yet. A file never waits.
    bool ReadWouldWait(int milliseconds = 0) const;
    // Writes all of data. A write that stores nothing means the medium is full.
    void Write(const void* data, std::size_t size);
    // Hands the file's data to the disk and waits until it is there.
    void Sync();
    // Closes the file and tests the result.
    void Close();

private:
    friend class TReplacementFile;
    friend class TScratchFile;
    friend class TMappedFile;
    static constexpr std::intptr_t Closed = -1;  // no descriptor, INVALID_HANDLE_VALUE on Windows

    TSystemFile(std::intptr_t handle, std::string fileName) : Handle_(handle), FileName_(std::move(fileName)) {}
    // Closes without testing; for cleanup after a failure.
    void Release() noexcept;

    std::intptr_t Handle_ = Closed;  // a descriptor, or a HANDLE on Windows
    std::string FileName_;           // the name as given, for messages
    std::uint64_t Size_ = 0;
    bool Stream_ = false;            // standard output: a reader gone is a write error
};

// Reads a whole file, at most limit bytes of it. Missing files, folders and
// refused access raise EIoError as TSystemFile::OpenForReading with
// TOperation::Other does; a failed read raises code 100. These are the codes
// the dictionary reader has always given.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, std::size_t limit);
// Reads standard input to its end, at most limit bytes of it, in binary mode;
// a failed read raises code 100 naming "standard input".
std::vector<std::uint8_t> ReadWholeStandardInput(std::size_t limit);
// Reads the rest of an open file, at most limit bytes of it; a failed read
// raises code 100.
std::vector<std::uint8_t> ReadRest(TSystemFile& file, std::size_t limit);

}  // namespace dictconv::platform
