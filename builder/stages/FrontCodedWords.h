// Distinct folded words in byte order, front-coded: each word as the length
// of its common prefix with the word before it, the length of the rest, and
// the rest's bytes. A run of a block and a segment of the sorted word set
// are kept so; a word costs its new bytes and two or more bytes of lengths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "PageAllocator.h"

namespace dictconv::builder {

class TFrontCodedWords {
public:
    // Appends a word that comes after the last one in byte order; shared is
    // its common prefix with that word (0 for the first).
    void Append(std::uint32_t shared, std::string_view word) {
        const std::size_t rest = word.size() - shared;
        if (Bytes_.capacity() - Bytes_.size() < rest + 10) Bytes_.reserve(std::max(Bytes_.size() * 2, Bytes_.size() + rest + 4096));
        PutLength(shared);
        PutLength(static_cast<std::uint32_t>(rest));
        Bytes_.insert(Bytes_.end(), word.data() + shared, word.data() + word.size());
        ++Count_;
    }

    std::size_t Count() const { return Count_; }
    bool Empty() const { return Count_ == 0; }
    std::size_t Bytes() const { return Bytes_.size(); }
    // Frees the words.
    void Clear() {
        TPageBytes().swap(Bytes_);
        Count_ = 0;
    }

    // Reads the words in order: after each Next, Word() is the word and
    // Shared() its common prefix with the one before.
    class TReader {
    public:
        TReader() = default;
        explicit TReader(const TFrontCodedWords& words)
            : At_(words.Bytes_.data()), End_(words.Bytes_.data() + words.Bytes_.size()) {}

        bool Next() {
            if (At_ == End_) return false;
            Shared_ = TakeLength();
            const std::uint32_t rest = TakeLength();
            Word_.resize(Shared_ + rest);
            std::memcpy(Word_.data() + Shared_, At_, rest);
            At_ += rest;
            return true;
        }
        std::string_view Word() const { return Word_; }
        std::uint32_t Shared() const { return Shared_; }

    private:
        std::uint32_t TakeLength() {
            std::uint32_t value = *At_++;
            if (value < 0x80) return value;
            value &= 0x7F;
            for (unsigned shift = 7;; shift += 7) {
                const std::uint32_t byte = *At_++;
                value |= (byte & 0x7F) << shift;
                if (byte < 0x80) return value;
            }
        }

        const std::uint8_t* At_ = nullptr;
        const std::uint8_t* End_ = nullptr;
        std::string Word_;
        std::uint32_t Shared_ = 0;
    };

private:
    using TPageBytes = std::vector<std::uint8_t, MakeDawgMemory::TPageAllocator<std::uint8_t>>;

    // Lengths take one byte below 128, seven bits a byte above.
    void PutLength(std::uint32_t value) {
        while (value >= 0x80) {
            Bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        Bytes_.push_back(static_cast<std::uint8_t>(value));
    }

    TPageBytes Bytes_;
    std::size_t Count_ = 0;
};

}  // namespace dictconv::builder
