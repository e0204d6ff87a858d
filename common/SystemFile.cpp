// The parts of the system file layer that are alike on every platform.
#include "SystemFile.h"

#include <algorithm>
#include <utility>


namespace dictconv::platform {

// Hands an open handle from one TSystemFile to another and reads input into memory up to a limit.
// A moved-from object holds Closed, so its destructor closes nothing. ReadWholeFile and
// ReadWholeStandardInput leave the loop to ReadRest, and their file closes on return or throw.
TSystemFile::TSystemFile(TSystemFile&& other) noexcept
    : Handle_(std::exchange(other.Handle_, Closed)), FileName_(std::move(other.FileName_)), Size_(other.Size_),
      Stream_(other.Stream_) {}

TSystemFile& TSystemFile::operator=(TSystemFile&& other) noexcept {
    // Without this test a self-move would close the handle it is meant to keep.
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

void RaiseSystemError(int systemError, const std::string& fileName, TOperation operation) {
    throw SystemError(systemError, fileName, operation);
}

std::vector<std::uint8_t> ReadRest(TSystemFile& file, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    while (used < limit) {
        // The buffer starts at 65,536 bytes and doubles as it fills, capped at limit; it stays
        // larger than used, so Read is never asked for 0 bytes.
        bytes.resize(std::min(limit, std::max<std::size_t>(used * 2, std::size_t{1} << 16)));
        std::size_t got = 0;
        try {
            got = file.Read(bytes.data() + used, bytes.size() - used);
        } catch (const EIoError&) {
            // The system's own error is not kept: the new exception carries io_error.
            throw EIoError(100, file.FileName());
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
