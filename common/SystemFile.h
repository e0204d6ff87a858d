// The system file layer: files opened, read, written and replaced through the
// operating system's own calls, so that every failure carries the system's
// error number, mapped to the run-time codes of EInOutError. Names are UTF-8
// byte strings; on Windows they are converted to the system's wide names.
// One file a platform holds the system calls: SystemFilePosix.cpp and
// SystemFileWin32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SystemFiles {

// The names that errors on the standard streams carry.
inline constexpr const char* StandardInputName = "standard input";
inline constexpr const char* StandardOutputName = "standard output";

// What was being done when a call failed. A missing file and a missing
// folder give the same system error; the run-time codes tell them apart by
// what was being done.
enum class TOperation { OpenForReading, Create, Other };

class TMappedFile;

// Maps an error number of the operating system (errno, or GetLastError on
// Windows) to the run-time error code that EInOutError carries.
int MapSystemError(int systemError);

// Raises EInOutError for a system error on fileName.
[[noreturn]] void RaiseSystemError(int systemError, const std::string& fileName,
                                   TOperation operation = TOperation::Other);
// Raises EInOutError for the system's last error on fileName.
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
    // Writes all of data. A write that stores nothing means the medium is full.
    void Write(const void* data, std::size_t size);
    // Hands the file's data to the disk and waits until it is there.
    void Sync();
    // Closes the file and tests the result.
    void Close();

private:
    friend class TReplacementFile;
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

// A file written in place of a target: built beside it under another name,
// or with no name at all where the system allows it, and moved over the
// target by Commit once it is complete and on the disk. Until then, and if
// anything fails, the target stays as it was; a file not committed is
// removed by the destructor, and by the signals that end a program once
// RemoveTemporaryFilesOnSignals has been called.
//
// Linux: an anonymous file (O_TMPFILE) in the target's folder, synced,
// linked in under a temporary name and renamed over the target, after which
// the folder is synced. Where the file system has no anonymous files, a
// named temporary file. Windows: a named temporary file marked for deletion
// until the commit, so that it goes when the program ends in any way;
// flushed, then moved over the target with MOVEFILE_WRITE_THROUGH.
// A target that is a device (NUL, /dev/null) is written directly.
class TReplacementFile {
public:
    TReplacementFile() = default;
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;
    ~TReplacementFile();

    // Starts the file that is to replace fileName; a link is followed, so
    // that the file it names is replaced.
    void Create(const std::string& fileName);
    void Write(const void* data, std::size_t size);
    // Puts the whole file on the disk and closes it; it is not yet moved.
    void Finish();
    // Finishes the file and moves it over the target.
    void Commit();
    // Removes the file unless it has been committed; never fails.
    void Discard() noexcept;

    // The temporary file's name while one exists; empty while the file has
    // no name and when the target is written directly.
    const std::string& TempName() const { return TempName_; }

private:
    // Gives the finished file a temporary name (an anonymous file).
    void LinkTemporaryName();

    TSystemFile File_;
    std::string FileName_;   // the name as given, for messages
    std::string FinalName_;  // where Commit moves the file (a link resolved)
    std::string TempName_;
    bool Direct_ = false;     // a device, written in place
    // The file goes by itself when the program ends: an anonymous file not
    // yet linked in, or on Windows one marked for deletion.
    bool Provisional_ = false;
    bool Finished_ = false;
    bool Committed_ = false;
    int Slot_ = -1;           // where the signal handlers find TempName_
};

// Reads a whole file, at most limit bytes of it. Missing files, folders and
// refused access raise EInOutError as TSystemFile::OpenForReading with
// TOperation::Other does; a failed read raises code 100. These are the codes
// the dictionary reader has always given.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, std::size_t limit);
// Reads standard input to its end, at most limit bytes of it, in binary mode;
// a failed read raises code 100 naming "standard input".
std::vector<std::uint8_t> ReadWholeStandardInput(std::size_t limit);
// Reads the rest of an open file, at most limit bytes of it; a failed read
// raises code 100.
std::vector<std::uint8_t> ReadRest(TSystemFile& file, std::size_t limit);

// Tells whether two names are one existing file: the same name, or the same
// file by identity (a link, a hard link, another spelling of the path). A
// missing second file is none; a first that cannot be looked at raises
// EInOutError as opening it for reading would, a second as creating it.
bool IsSameFile(const std::string& existing, const std::string& target);

// The process's standard streams, as a side of a conversion.
enum class TStandardStream { Input, Output };

// Tells whether a standard stream is redirected from or to a regular file
// that name is too, by identity (a link, a hard link, another spelling of
// its path). A stream that is no regular file (a pipe, a terminal, a
// device) is none. A name that cannot be looked at is none when it is
// missing and operation is TOperation::Create (a dictionary still to be
// made); otherwise it raises EInOutError as operation on it would.
bool IsStandardStreamFile(TStandardStream stream, const std::string& name, TOperation operation);
// Tells whether standard input and standard output are one regular file.
bool AreStandardStreamsOneFile();

// Tells whether name is an existing file that is no folder; never fails.
bool IsExistingFile(const std::string& name);
// Tells whether name is an existing folder; never fails.
bool IsExistingFolder(const std::string& name);

// The full name of name: its folder made absolute and without "." and ".."
// (links in it resolved on POSIX), the file name kept as it is. A folder
// that cannot be resolved is joined to the current folder as written; never
// fails, and gives name itself when nothing better can be had.
std::string FullPath(const std::string& name);

// Makes interruption signals (Ctrl-C, SIGTERM, SIGHUP) remove the temporary
// files of uncommitted replacement files before they end the program. On
// Windows nothing is needed: such files go when the program ends.
void RemoveTemporaryFilesOnSignals();

// Where the file name in a path begins: after its last folder separator.
std::size_t NameStart(const std::string& path);
// The folder part of a path ("." when it has none), with its separator.
std::string FolderOf(const std::string& path);
// A fresh name for a temporary file beside target, "NAME.~xxxxxxxx.tmp",
// with NAME the target's file name cut to at most 32 bytes: the temporary
// name fits wherever the target's does, however long that is.
std::string TemporaryName(const std::string& target);

}  // namespace SystemFiles
