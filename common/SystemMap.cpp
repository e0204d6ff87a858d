// The parts of a mapped file that are alike on every platform: whether to
// map at all, and reading where mapping is not possible.
#include "SystemMap.h"

#include <algorithm>
#include <utility>

namespace dictconv::platform {

TMappedFile::TMappedFile(TMappedFile&& other) noexcept
    : Mapped_(std::exchange(other.Mapped_, nullptr)),
      Read_(std::move(other.Read_)),
      Data_(std::exchange(other.Data_, nullptr)),
      Size_(std::exchange(other.Size_, 0)) {}

TMappedFile& TMappedFile::operator=(TMappedFile&& other) noexcept {
    if (this != &other) {
        Release();
        Mapped_ = std::exchange(other.Mapped_, nullptr);
        Read_ = std::move(other.Read_);
        Data_ = std::exchange(other.Data_, nullptr);
        Size_ = std::exchange(other.Size_, 0);
    }
    return *this;
}

TMappedFile::~TMappedFile() { Release(); }

void TMappedFile::Release() noexcept {
    if (Mapped_ != nullptr) UnmapFile(std::exchange(Mapped_, nullptr), Size_);
    Read_.clear();
    Data_ = nullptr;
    Size_ = 0;
}

TMappedFile TMappedFile::Open(const std::string& fileName, std::size_t limit) {
    TSystemFile file = TSystemFile::OpenForReading(fileName, TOperation::Other);
    TMappedFile mapped;
    // Size() is that of a regular file, 0 for anything else: an empty file
    // cannot be mapped, and neither can a pipe.
    if (file.Size() > 0 && limit > 0) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), limit));
        if (const void* address = MapFile(file.Handle_, size); address != nullptr) {
            mapped.Mapped_ = address;
            mapped.Data_ = static_cast<const std::uint8_t*>(address);
            mapped.Size_ = size;
            return mapped;
        }
    }
    mapped.Read_ = ReadRest(file, limit);
    mapped.Data_ = mapped.Read_.data();
    mapped.Size_ = mapped.Read_.size();
    return mapped;
}

}  // namespace dictconv::platform
