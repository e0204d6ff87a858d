// A file written in place of a target and moved over it once complete, and
// the signal handlers that remove such files when a program is interrupted:
// SystemReplacementPosix.cpp (anonymous files, rename, the handlers) and
// SystemReplacementWin32.cpp (a file marked for deletion, MoveFileEx).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "SystemFile.h"

namespace dictconv::platform {

// A file written in place of a target: built beside it under another name,
// or with no name at all where the system allows it, and moved over the
// target by Commit once it is complete and on the disk. Until then, and if
// anything fails, the target stays as it was; a file not committed is
// removed by the destructor, and by the signals that end a program once
// RemoveTemporaryFilesOnSignals (dictconv/Build.h) has been called.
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

    // Finds out before any work what Create would refuse for fileName: a
    // folder that is missing or takes no new file, a target that is a
    // folder or cannot be written (on Windows also one another program
    // holds open). Throws the EInOutError that Create would throw then.
    // Makes the file Create makes where it goes as it is closed (an
    // anonymous file, one marked for deletion), and otherwise asks for the
    // folder's rights: nothing is left behind. A device or a pipe is not
    // opened: its reader may take that for the writer's arrival.
    static void CheckCreate(const std::string& fileName);

    // The temporary file's name while one exists; empty while the file has
    // no name and when the target is written directly.
    const std::string& TempName() const { return TempName_; }

private:
    // Create, or with probeOnly CheckCreate's checks on this object.
    void Start(const std::string& fileName, bool probeOnly);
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

// A file of scratch data beside a target, in the target's folder, read and
// written at given places (from several threads at once, at places apart).
// It never has a name that outlives it: an anonymous file on Linux, else a
// named one removed at once (POSIX) or marked for deletion when closed
// (Windows), so that nothing is left behind however the program ends.
// Errors name the target.
class TScratchFile {
public:
    explicit TScratchFile(const std::string& target);
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    ~TScratchFile() = default;

    // Reads size bytes from offset; a file that ends before them fails
    // with code 100.
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size);
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size);

private:
    TSystemFile File_;
};

// A fresh name for a temporary file beside target, "NAME.~xxxxxxxx.tmp",
// with NAME the target's file name cut to at most 32 bytes: the temporary
// name fits wherever the target's does, however long that is.
std::string TemporaryName(const std::string& target);

}  // namespace dictconv::platform
