// The builder's writer of the dictionary: buffered, into a file that
// replaces its target once complete (platform::TReplacementFile), or into
// memory or standard output in one go. Every operation is tested at once and
// raises EIoError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SystemFile.h"
#include "SystemReplacement.h"

namespace dictconv::builder {

// Writes the dictionary through a file in the target's folder (anonymous
// where the system allows it, else a temporary file) and moves it over the
// target once it is complete and on the disk (Commit). Until then, and if
// anything fails, the target stays as it was; the destructor removes an
// uncommitted file.
class TDictionaryWriter {
public:
    TDictionaryWriter() = default;
    TDictionaryWriter(const TDictionaryWriter&) = delete;
    TDictionaryWriter& operator=(const TDictionaryWriter&) = delete;
    ~TDictionaryWriter();

    void Create(const std::string& fileName);
    // Builds the dictionary in memory; Commit moves it into target, which
    // until then stays as it was.
    void CreateInMemory(std::vector<std::uint8_t>& target);
    // Builds the dictionary in memory; Commit writes it to standard output
    // in one go, so that a failure or a stop before then writes nothing.
    void CreateForStandardOutput();
    void Write(const void* data, std::size_t size);
    void Flush();
    // Writes out the buffer and puts the file on the disk, without moving it
    // over the target.
    void Close();
    void Commit();
    std::uint64_t BytesWritten() const { return BytesWritten_; }
    // The temporary file's name while one exists (tests look for leftovers);
    // empty while the file has no name and when writing straight to the target.
    const std::string& TempName() const { return File_.TempName(); }

private:
    void WriteThrough(const unsigned char* data, std::size_t size);

    enum class TMode { File, Memory, StandardOutput };
    TMode Mode_ = TMode::File;
    std::vector<std::uint8_t>* Target_ = nullptr;  // Memory: where Commit puts the bytes
    std::vector<std::uint8_t> Held_;               // Memory, StandardOutput: the bytes so far
    platform::TReplacementFile File_;
    std::vector<unsigned char> Buffer_;
    std::size_t Used_ = 0;
    std::uint64_t BytesWritten_ = 0;
};

}  // namespace dictconv::builder
