// Scratch folders and whole-file helpers for tests.
#include "TestFiles.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace dictconv::support {

// Tries random names until one is new: create_directory returns false for a folder that already
// exists, and such a folder is never taken over, since the destructor deletes everything in Path_.
// Gives up with an exception after 100 tries.
TScratchDir::TScratchDir() {
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("dawg-test-" + std::to_string(device()));
        if (std::filesystem::create_directory(candidate)) {
            Path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

TScratchDir::~TScratchDir() {
    std::error_code ignored;
    // Give back write access first, so that tests that took it away clean up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(Path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // The walk above covers only what is inside, and removing entries needs write access to the
    // folder itself.
    std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Path_, ignored);
}

// Lists the top level only, subfolders included. Sorted because the order of a directory walk is
// unspecified.
std::vector<std::string> TScratchDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps line ends as given; text mode on Windows would turn LF into CR LF.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here, as the write leaves the stream's failure set.
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    std::ostringstream content;
    // An empty file sets the failure state of content, not of in, and still yields an empty
    // string.
    content << in.rdbuf();
    return content.str();
}

std::vector<std::uint8_t> ReadBytes(const std::string& name) {
    const std::string content = ReadFile(name);
    return {content.begin(), content.end()};
}

std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    // The mark goes through the same loop as the text, so its bytes show the order: FF FE for
    // little-endian, FE FF for big-endian.
    std::u16string units(1, u'\uFEFF');
    units.append(text);
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace dictconv::support
