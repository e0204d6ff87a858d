// Scratch folders and whole-file helpers for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::support {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::filesystem::path& Path() const { return Path_; }
    // The full name of a file in the folder, as a byte string.
    std::string operator/(const std::string& name) const { return (Path_ / name).string(); }
    // The names of the files now in the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path Path_;
};

void WriteFile(const std::string& name, const std::string& bytes);
std::string ReadFile(const std::string& name);
std::vector<std::uint8_t> ReadBytes(const std::string& name);

// The bytes of text saved as UTF-16 with a byte-order mark, as Windows
// programs save "Unicode" text. The units are taken as they are, so that
// unpaired surrogates can be written too.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian = false);

}  // namespace dictconv::support
