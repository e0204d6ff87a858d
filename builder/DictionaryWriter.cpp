// The dictionary's writer: a buffer over the replacement file, or the bytes
// held for memory and standard output.
#include "DictionaryWriter.h"

#include <cstring>

namespace dictconv::builder {

namespace {

constexpr std::size_t WriteBlockSize = std::size_t{1} << 20;

}  // namespace

TDictionaryWriter::~TDictionaryWriter() = default;

// Only this mode gives Buffer_ a size; in the other two it stays empty, and Write passes bytes
// straight on to Held_.
void TDictionaryWriter::Create(const std::string& fileName) {
    Buffer_.resize(WriteBlockSize);
    File_.Create(fileName);
}

void TDictionaryWriter::CreateInMemory(std::vector<std::uint8_t>& target) {
    Mode_ = TMode::Memory;
    Target_ = &target;
}

void TDictionaryWriter::CreateForStandardOutput() { Mode_ = TMode::StandardOutput; }

// BytesWritten_ grows only here, after the bytes are taken, so it leaves out what still waits in
// Buffer_.
void TDictionaryWriter::WriteThrough(const unsigned char* data, std::size_t size) {
    if (Mode_ == TMode::File) File_.Write(data, size);
    else Held_.insert(Held_.end(), data, data + size);
    BytesWritten_ += size;
}

void TDictionaryWriter::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (Used_ + size > Buffer_.size()) {
        // Flushing first keeps the bytes in order. With 1,000,000 bytes waiting, 100,000 more
        // exceed 1,048,576: the old ones go out and the new ones start the buffer again.
        Flush();
        if (size >= Buffer_.size()) {
            WriteThrough(bytes, size);
            return;
        }
    }
    std::memcpy(Buffer_.data() + Used_, bytes, size);
    Used_ += size;
}

void TDictionaryWriter::Flush() {
    if (Used_ == 0) return;
    const std::size_t used = Used_;
    // Reset before the write, so that if it throws, a later Flush does not send the same bytes
    // twice.
    Used_ = 0;
    WriteThrough(Buffer_.data(), used);
}

void TDictionaryWriter::Close() {
    Flush();
    if (Mode_ == TMode::File) File_.Finish();
}

void TDictionaryWriter::Commit() {
    Flush();
    switch (Mode_) {
        case TMode::File:
            File_.Commit();
            break;
        case TMode::Memory:
            // The target's old bytes land in Held_; the next line frees them by swapping with an
            // empty vector, where clear() would keep the capacity.
            Target_->swap(Held_);
            std::vector<std::uint8_t>().swap(Held_);
            break;
        case TMode::StandardOutput: {
            platform::TSystemFile out = platform::TSystemFile::StandardOutput();
            out.Write(Held_.data(), Held_.size());
            out.Close();
            break;
        }
    }
}

}  // namespace dictconv::builder
