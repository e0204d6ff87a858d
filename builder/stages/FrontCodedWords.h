// Distinct folded words in byte order, front-coded: each word as the length
// of its common prefix with the word before it, the length of the rest, and
// the rest's bytes. A run of a block and a segment of the sorted word set
// are kept so; a word costs its new bytes and two or more bytes of lengths.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PageAllocator.h"

namespace dictconv::builder {

// The common prefix of a and b, known to be at least from; a machine word
// at a time.
inline std::uint32_t CommonPrefix(std::string_view a, std::string_view b, std::uint32_t from = 0) {
    const std::size_t length = std::min(a.size(), b.size());
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= length; i += 8) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) return static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8);
        }
    }
    while (i < length && a[i] == b[i]) ++i;
    return static_cast<std::uint32_t>(i);
}

// Copies a word's few bytes: 16 at once when that is enough, for which
// both sides must have 16 bytes of room.
inline void CopyPadded(void* to, const void* from, std::size_t size) {
    if (size <= 16) std::memcpy(to, from, 16);
    else std::memcpy(to, from, size);
}

class TFrontCodedWords {
public:
    // The bytes that may be read or written past an entry's end.
    static constexpr std::size_t Padding = 16;

    TFrontCodedWords() = default;
    TFrontCodedWords(TFrontCodedWords&& other) noexcept
        : Data_(std::move(other.Data_)),
          Size_(std::exchange(other.Size_, 0)),
          Count_(std::exchange(other.Count_, 0)),
          Leads_(std::move(other.Leads_)) {}
    TFrontCodedWords& operator=(TFrontCodedWords&& other) noexcept {
        Data_ = std::move(other.Data_);
        Size_ = std::exchange(other.Size_, 0);
        Count_ = std::exchange(other.Count_, 0);
        Leads_ = std::move(other.Leads_);
        other.Leads_.clear();
        return *this;
    }

    // Where the words of one first byte start.
    struct TLead {
        std::uint8_t Byte;
        std::size_t Offset;
    };

    // Appends a word that comes after the last one in byte order; shared is
    // its common prefix with that word (0 for the first).
    void Append(std::uint32_t shared, std::string_view word) {
        const std::size_t rest = word.size() - shared;
        if (shared == 0) NoteLead(static_cast<std::uint8_t>(word[0]));
        std::uint8_t* out = Room(rest + 10);
        out = PutLength(out, shared);
        out = PutLength(out, static_cast<std::uint32_t>(rest));
        std::memcpy(out, word.data() + shared, rest);
        Size_ = static_cast<std::size_t>(out + rest - Data_.Get());
        ++Count_;
    }
    // Appends an entry as another list holds it (see TReader::Entry), when
    // its common prefix is the same here.
    void AppendEntry(std::string_view entry) {
        // An entry that shares nothing is its whole word, after two lengths.
        if (entry[0] == 0) {
            std::size_t at = 1;
            while (static_cast<std::uint8_t>(entry[at]) >= 0x80) ++at;
            NoteLead(static_cast<std::uint8_t>(entry[at + 1]));
        }
        CopyPadded(Room(entry.size()), entry.data(), entry.size());
        Size_ += entry.size();
        ++Count_;
    }

    // Appends count entries, one after another as another list holds them,
    // none of which starts a first byte of its own (each shares a byte or
    // more with the word before), when their common prefixes are the same
    // here.
    void AppendSharingEntries(std::string_view entries, std::size_t count) {
        std::memcpy(Room(entries.size()), entries.data(), entries.size());
        Size_ += entries.size();
        Count_ += count;
    }

    std::size_t Count() const { return Count_; }
    bool Empty() const { return Count_ == 0; }
    std::size_t Bytes() const { return Size_; }
    // Makes room for bytes of entries in all, so that the words grow
    // without being copied.
    void Reserve(std::size_t bytes) { Room(bytes > Size_ ? bytes - Size_ : 0); }
    // Where the words of each first byte start, in order.
    const std::vector<TLead>& Leads() const { return Leads_; }
    // Frees the words.
    void Clear() {
        Data_.Reset();
        Size_ = 0;
        Count_ = 0;
        std::vector<TLead>().swap(Leads_);
    }
    // The entries' bytes, Bytes() of them, to keep elsewhere.
    const std::uint8_t* Data() const { return Data_.Get(); }
    // Frees the entries' bytes but keeps what is known of them: the words
    // are kept elsewhere until Load.
    void Unload() { Data_.Reset(); }
    bool Loaded() const { return Size_ == 0 || Data_.Get() != nullptr; }
    // Room for the entries' bytes again, to fill with the ones kept
    // elsewhere.
    std::uint8_t* Load() {
        Data_ = TPageArray<std::uint8_t>(Size_ + Padding);
        std::memset(Data_.Get() + Size_, 0, Padding);
        return Data_.Get();
    }
    // Forgets the words but keeps the memory, for the next block.
    void Reuse() {
        Size_ = 0;
        Count_ = 0;
        Leads_.clear();
    }

    // Reads the words in order: after each Next, Word() is the word and
    // Shared() its common prefix with the one before.
    class TReader {
    public:
        TReader() = default;
        explicit TReader(const TFrontCodedWords& words) : At_(words.Data_.Get()), End_(At_ + words.Size_) {}
        // The words from one lead's offset up to another's (or the end); or
        // from any entry's offset, when before is the word before it.
        TReader(const TFrontCodedWords& words, std::size_t begin, std::size_t end, std::string_view before = {})
            : At_(words.Data_.Get() + begin), End_(words.Data_.Get() + end) {
            Word_.assign(before.begin(), before.end());
            Word_.resize(before.size() + Padding);
        }

        bool Next() {
            if (!NextShared()) return false;
            Spell();
            return true;
        }
        // Moves to the next word without spelling it: only Shared() and
        // Entry() are known, and Word() is the last word spelled.
        bool NextShared() {
            if (At_ == End_) return false;
            Entry_ = At_;
            Shared_ = TakeLength();
            Rest_ = TakeLength();
            Suffix_ = At_;
            At_ += Rest_;
            return true;
        }
        // Spells the word NextShared moved to over the last word spelled,
        // which must share its first Shared() bytes.
        void Spell() {
            if (Word_.size() < Shared_ + Rest_ + Padding)
                Word_.resize(std::max<std::size_t>(Shared_ + Rest_ + Padding, 2 * Word_.size()));
            CopyPadded(Word_.data() + Shared_, Suffix_, Rest_);
            Length_ = Shared_ + Rest_;
        }
        std::string_view Word() const { return std::string_view(Word_.data(), Length_); }
        std::uint32_t Shared() const { return Shared_; }
        // Where the entry just read starts in words.
        std::size_t Offset(const TFrontCodedWords& words) const {
            return static_cast<std::size_t>(Entry_ - words.Data_.Get());
        }
        // Where the next entry starts in words.
        std::size_t NextOffset(const TFrontCodedWords& words) const {
            return static_cast<std::size_t>(At_ - words.Data_.Get());
        }
        // The bytes of the entry just read, as they are kept.
        std::string_view Entry() const {
            return std::string_view(reinterpret_cast<const char*>(Entry_), static_cast<std::size_t>(At_ - Entry_));
        }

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
        const std::uint8_t* Entry_ = nullptr;
        const std::uint8_t* Suffix_ = nullptr;
        std::uint32_t Rest_ = 0;
        std::string Word_;
        std::size_t Length_ = 0;
        std::uint32_t Shared_ = 0;
    };

private:
    // Room for bytes more after the words and the padding, growing the
    // array by doubling.
    std::uint8_t* Room(std::size_t bytes) {
        bytes += Padding;
        if (Capacity_() - Size_ < bytes) {
            TPageArray<std::uint8_t> grown(std::max(2 * Capacity_(), Size_ + bytes + 4096));
            if (Size_ > 0) std::memcpy(grown.Get(), Data_.Get(), Size_);
            Data_ = std::move(grown);
        }
        return Data_.Get() + Size_;
    }
    std::size_t Capacity_() const { return Data_.Size(); }

    // Lengths take one byte below 128, seven bits a byte above.
    static std::uint8_t* PutLength(std::uint8_t* out, std::uint32_t value) {
        while (value >= 0x80) {
            *out++ = static_cast<std::uint8_t>(value | 0x80);
            value >>= 7;
        }
        *out++ = static_cast<std::uint8_t>(value);
        return out;
    }

    void NoteLead(std::uint8_t byte) {
        if (Leads_.empty() || Leads_.back().Byte != byte) Leads_.push_back(TLead{byte, Size_});
    }

    TPageArray<std::uint8_t> Data_;
    std::size_t Size_ = 0;
    std::size_t Count_ = 0;
    std::vector<TLead> Leads_;
};

}  // namespace dictconv::builder
