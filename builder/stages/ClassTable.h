// The table that finds a node's class by its key. A key's slot is found by
// a hash of the node's whole content (its letter, its word end and the
// hashes of its child list and its following node), which the builder knows
// for every node of the lists it closes before it has looked up any of them:
// it can ask for all their slots at once, and then find them in the cache.
// A slot is 4 bytes: the class id and 10 more bits of the hash, so that a
// probe reads a class's key only for a key whose bits it has, almost always
// the key's own class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ConversionProgress.h"
#include "NodeClasses.h"

namespace dictconv::builder {

class TClassTable {
public:
    // Room for expected classes before the table first grows.
    explicit TClassTable(std::size_t expected = 0);

    // The content hash of a node from its letter and word end and the
    // content hashes of its child list and following node (0 for none).
    static std::uint64_t Hash(std::uint32_t meta, std::uint64_t childHash, std::uint64_t nextHash) {
        std::uint64_t x = childHash * 0x9E3779B97F4A7C15ull ^ (nextHash << 31 | nextHash >> 33) ^
                          (std::uint64_t{meta} + 1) * 0xC2B2AE3D27D4EB4Full;
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 32;
        return x | 1;  // never 0, the hash of no node
    }

    // Asks for the slot where the search for hash starts.
    void Prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
        __builtin_prefetch(&Slots_[Index(hash)]);
#else
        (void)hash;
#endif
    }
    // The first class whose hash bits are this one's, 0 if none: the class
    // to ask for ahead of a lookup.
    std::uint32_t Candidate(std::uint64_t hash) const {
        const std::size_t mask = Slots_.size() - 1;
        const std::uint32_t tag = Tag(hash);
        for (std::size_t slot = Index(hash);; slot = (slot + 1) & mask) {
            const std::uint32_t entry = Slots_[slot];
            if (entry == 0) return 0;
            if ((entry & TagMask) == tag) return entry & IdMask;
        }
    }
    // Returns the id of the class with this hash for which same(id) holds,
    // or, when there is none, files newId for it and returns that. When the
    // table is full it first grows, for which hashOf(id) must give the
    // content hash of every class filed (see Grow).
    template <typename TSame, typename THashes>
    std::uint32_t Intern(std::uint64_t hash, std::uint32_t newId, const TSame& same, const THashes& hashes,
                         TStopPoll& poll) {
        if (Used_ >= Limit_) Grow(hashes, poll);
        const std::size_t mask = Slots_.size() - 1;
        const std::uint32_t tag = Tag(hash);
        for (std::size_t slot = Index(hash);; slot = (slot + 1) & mask) {
            std::uint32_t& entry = Slots_[slot];
            if (entry == 0) {
                entry = tag | newId;
                ++Used_;
                return newId;
            }
            const std::uint32_t id = entry & IdMask;
            if ((entry & TagMask) == tag && same(id)) return id;
        }
    }
    // True when the table has outgrown the caches, so that asking for slots
    // ahead pays.
    bool Large() const { return Slots_.size() * sizeof(std::uint32_t) > CacheBytes; }
    // Frees the table.
    void Clear();

private:
    static constexpr std::uint32_t IdMask = TClassKey::MaxId;
    static constexpr std::uint32_t TagMask = ~IdMask;
    static constexpr std::size_t CacheBytes = std::size_t{2} << 20;

    // The slot a hash starts at: its top bits.
    std::size_t Index(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> Shift_); }
    // The bits a slot keeps: the hash's lowest bits but the first, which
    // is always set.
    static std::uint32_t Tag(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash << (TClassKey::IdBits - 1)) & TagMask;
    }
    // Doubles the slots; hashes(hash) is called once with room for every
    // class's content hash, by id - 1, to fill (the slots keep too few of
    // its bits to find the new ones). Polls the stop as it goes.
    template <typename THashes>
    void Grow(const THashes& hashes, TStopPoll& poll);
    void Resize(const std::uint64_t* hashOf, TStopPoll& poll);

    TPageVector<std::uint32_t> Slots_;  // the id below, hash bits above; 0: empty
    unsigned Shift_ = 64;
    std::size_t Used_ = 0;
    std::size_t Limit_ = 0;  // 75% of the slots
};

template <typename THashes>
void TClassTable::Grow(const THashes& hashes, TStopPoll& poll) {
    TPageVector<std::uint64_t> hashOf(Used_);
    hashes(hashOf.data());
    Resize(hashOf.data(), poll);
}

}  // namespace dictconv::builder
