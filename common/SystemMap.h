// A file's bytes in memory, read-only: mapped where the system allows it (a
// regular file that is not empty), read whole where it does not (pipes,
// devices). The mapping calls live in one file a platform: SystemMapPosix.cpp
// (mmap) and SystemMapWin32.cpp (CreateFileMapping, MapViewOfFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "SystemFile.h"

namespace dictconv::platform {

// Maps the first bytes of the open file handle (a descriptor, or a HANDLE
// on Windows) for reading; nullptr when the system cannot. Never fails.
const void* MapFile(std::intptr_t handle, std::size_t bytes) noexcept;
// Gives back a mapping that MapFile made, with the size asked for then.
void UnmapFile(const void* address, std::size_t bytes) noexcept;

// The bytes of a file, mapped or read, kept until the object goes.
class TMappedFile {
public:
    TMappedFile() = default;
    TMappedFile(TMappedFile&& other) noexcept;
    TMappedFile& operator=(TMappedFile&& other) noexcept;
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    ~TMappedFile();

    // Opens fileName and maps (or reads) at most limit bytes of it. Missing
    // files, folders and refused access raise EIoError as ReadWholeFile
    // does; a failed read raises code 100.
    static TMappedFile Open(const std::string& fileName, std::size_t limit);

    std::span<const std::uint8_t> Bytes() const { return {Data_, Size_}; }
    // Tells whether the bytes are mapped rather than read.
    bool IsMapped() const { return Mapped_ != nullptr; }

private:
    void Release() noexcept;

    const void* Mapped_ = nullptr;  // the mapping, when there is one
    std::vector<std::uint8_t> Read_;  // the bytes read, when there is none
    const std::uint8_t* Data_ = nullptr;
    std::size_t Size_ = 0;
};

}  // namespace dictconv::platform
