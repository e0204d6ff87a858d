// The parts of the system file layer that are alike on every platform.
#include "SystemFile.h"

#include <algorithm>
#include <random>
#include <utility>

#include "DawgErrors.h"
#include "Text.h"

namespace dictconv::platform {

TSystemFile::TSystemFile(TSystemFile&& other) noexcept
    : Handle_(std::exchange(other.Handle_, Closed)), FileName_(std::move(other.FileName_)), Size_(other.Size_),
      Stream_(other.Stream_) {}

TSystemFile& TSystemFile::operator=(TSystemFile&& other) noexcept {
    if (this != &other) {
        Release();
        Handle_ = std::exchange(other.Handle_, Closed);
        FileName_ = std::move(other.FileName_);
        Size_ = other.Size_;
        Stream_ = other.Stream_;
    }
    return *this;
}

TSystemFile::~TSystemFile() { Release(); }

std::string FolderOf(const std::string& path) {
    const std::size_t start = NameStart(path);
    if (start == 0) return ".";
    return path.substr(0, start);
}

std::string TemporaryName(const std::string& target) {
    constexpr std::size_t MaxKept = 32;
    static constexpr char Digits[] = "0123456789abcdef";
    const std::size_t start = NameStart(target);
    // Never cut a UTF-8 sequence apart: Windows could not convert the rest.
    const std::size_t kept = common::CutLength(std::string_view(target).substr(start), MaxKept);
    std::random_device device;
    std::uint32_t value = device();
    std::string name = target.substr(0, start + kept) + ".~";
    for (int i = 0; i < 8; ++i, value >>= 4) name += Digits[value & 15];
    return name + ".tmp";
}

std::vector<std::uint8_t> ReadRest(TSystemFile& file, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    while (used < limit) {
        bytes.resize(std::min(limit, std::max<std::size_t>(used * 2, std::size_t{1} << 16)));
        std::size_t got = 0;
        try {
            got = file.Read(bytes.data() + used, bytes.size() - used);
        } catch (const common::EInOutError&) {
            throw common::EInOutError(100, file.FileName());
        }
        used += got;
        if (got == 0) break;
    }
    bytes.resize(used);
    return bytes;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, std::size_t limit) {
    TSystemFile file = TSystemFile::OpenForReading(fileName, TOperation::Other);
    return ReadRest(file, limit);
}

std::vector<std::uint8_t> ReadWholeStandardInput(std::size_t limit) {
    TSystemFile file = TSystemFile::StandardInput();
    return ReadRest(file, limit);
}

}  // namespace dictconv::platform
