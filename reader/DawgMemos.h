// What the query searches remember about a pair of a record and a search
// state: nothing yet, under way, no word can be completed from there, or one
// can. A pattern search keeps a verdict for every pair in a table of fixed
// size; an anagram search, whose states can outnumber any table, keeps as
// many as its bound allows. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dictconv::reader {

enum TVerdict : std::uint8_t { Unknown = 0, Working = 1, Dead = 2, Live = 3 };

// Two bits for every pair of a record 1..records and a position
// 0..positions - 1, all of them from the start.
class TDenseMemo {
public:
    TDenseMemo(std::uint32_t records, std::uint32_t positions)
        : Positions_(positions), Words_((std::uint64_t{records} * positions + 31) / 32, 0) {}

    TVerdict Get(std::uint32_t record, std::uint32_t position) const {
        const std::uint64_t at = Index(record, position);
        return static_cast<TVerdict>((Words_[at / 32] >> (at % 32 * 2)) & 3u);
    }

    void Set(std::uint32_t record, std::uint32_t position, TVerdict verdict) {
        const std::uint64_t at = Index(record, position);
        std::uint64_t& word = Words_[at / 32];
        const unsigned shift = static_cast<unsigned>(at % 32 * 2);
        word = (word & ~(std::uint64_t{3} << shift)) | (std::uint64_t{verdict} << shift);
    }

    // Every pair has its place, so nothing is ever left out.
    static constexpr bool Full() { return false; }

private:
    std::uint64_t Index(std::uint32_t record, std::uint32_t position) const {
        return std::uint64_t{record - 1} * Positions_ + position;
    }

    std::uint32_t Positions_;
    std::vector<std::uint64_t> Words_;
};

// An open-addressing table from pairs of a record and a 64-bit state to a
// verdict. It grows with the pairs it is given up to MaxStates of them, in
// MaxSlots slots of 12 bytes; past that it keeps the verdicts it holds,
// changes them when told, and leaves new pairs out.
class TBoundedMemo {
public:
    static constexpr std::size_t MaxSlots = std::size_t{1} << 22;
    static constexpr std::size_t MaxStates = MaxSlots / 2;
    static constexpr std::size_t MaxBytes = MaxSlots * (sizeof(std::uint64_t) + sizeof(std::uint32_t));

    TBoundedMemo() { Resize(1024); }

    TVerdict Get(std::uint32_t record, std::uint64_t state) const {
        for (std::size_t slot = SlotOf(record, state);; slot = (slot + 1) & Mask_) {
            const std::uint32_t tag = Tags_[slot];
            if (tag == 0) return Unknown;
            if (tag >> 2 == record && States_[slot] == state) return static_cast<TVerdict>(tag & 3u);
        }
    }

    void Set(std::uint32_t record, std::uint64_t state, TVerdict verdict) {
        std::size_t slot = SlotOf(record, state);
        while (Tags_[slot] != 0 && !(Tags_[slot] >> 2 == record && States_[slot] == state)) slot = (slot + 1) & Mask_;
        if (Tags_[slot] == 0) {
            if (Used_ == MaxStates) return;
            ++Used_;
            States_[slot] = state;
        }
        Tags_[slot] = (record << 2) | verdict;
        if (Used_ * 2 > Tags_.size() && Tags_.size() < MaxSlots) Resize(Tags_.size() * 2);
    }

    // Tells whether new pairs are left out.
    bool Full() const { return Used_ == MaxStates; }

private:
    std::size_t SlotOf(std::uint32_t record, std::uint64_t state) const {
        std::uint64_t x = (state ^ (std::uint64_t{record} << 40 | record)) * 0x9E3779B97F4A7C15ull;
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 32;
        return static_cast<std::size_t>(x) & Mask_;
    }

    void Resize(std::size_t size) {
        std::vector<std::uint64_t> states(size, 0);
        std::vector<std::uint32_t> tags(size, 0);
        states.swap(States_);
        tags.swap(Tags_);
        Mask_ = size - 1;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i] == 0) continue;
            std::size_t slot = SlotOf(tags[i] >> 2, states[i]);
            while (Tags_[slot] != 0) slot = (slot + 1) & Mask_;
            Tags_[slot] = tags[i];
            States_[slot] = states[i];
        }
    }

    std::vector<std::uint64_t> States_;
    std::vector<std::uint32_t> Tags_;  // record << 2 | verdict; 0 marks a free slot (records start at 1)
    std::size_t Mask_ = 0;
    std::size_t Used_ = 0;
};

}  // namespace dictconv::reader
