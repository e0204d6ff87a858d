// The table that finds a node's class by its key. A key's slot is found by
// a hash of the node's whole content (its letter, its word end and the
// hashes of its child list and its following node), which the builder knows
// for every node of the lists it closes before it has looked up any of them:
// it can ask for all their slots at once, and then find them in the cache.
// A slot holds the class id and the hash's top 42 bits, so that a probe
// reads a class only for a key whose hash it has, almost always the key's
// own class.
#pragma once

#include <cstddef>
#include <cstdint>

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

    static constexpr unsigned IdBits = 22;

    // Asks for the slot where the search for hash starts.
    void Prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
        __builtin_prefetch(&Slots_[Index(hash)]);
#else
        (void)hash;
#endif
    }
    // The first class whose hash is this one's, 0 if none: the class to ask
    // for ahead of a lookup.
    std::uint32_t Candidate(std::uint64_t hash) const {
        const std::size_t mask = Slots_.size() - 1;
        for (std::size_t slot = Index(hash);; slot = (slot + 1) & mask) {
            const std::uint64_t entry = Slots_[slot];
            if (entry == 0) return 0;
            if (((entry ^ hash) & ~IdMask) == 0) return static_cast<std::uint32_t>(entry & IdMask);
        }
    }
    // Returns the id of the class with this hash for which same(id) holds,
    // or, when there is none, files newId for it and returns that.
    template <typename TSame>
    std::uint32_t Intern(std::uint64_t hash, std::uint32_t newId, const TSame& same) {
        if (Used_ >= Limit_) Grow();
        const std::size_t mask = Slots_.size() - 1;
        for (std::size_t slot = Index(hash);; slot = (slot + 1) & mask) {
            std::uint64_t& entry = Slots_[slot];
            if (entry == 0) {
                entry = (hash & ~IdMask) | newId;
                ++Used_;
                return newId;
            }
            const auto id = static_cast<std::uint32_t>(entry & IdMask);
            if (((entry ^ hash) & ~IdMask) == 0 && same(id)) return id;
        }
    }
    // True when the table has outgrown the caches, so that asking for slots
    // ahead pays.
    bool Large() const { return Slots_.size() * sizeof(std::uint64_t) > CacheBytes; }
    // Frees the table.
    void Clear();

private:
    static constexpr std::uint64_t IdMask = (std::uint64_t{1} << IdBits) - 1;
    static constexpr std::size_t CacheBytes = std::size_t{4} << 20;

    // The slot a hash starts at: its top bits, which the slot keeps, so
    // that the table grows without the classes.
    std::size_t Index(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> Shift_); }
    void Grow();

    TPageVector<std::uint64_t> Slots_;  // the id below, the hash's top bits above; 0: empty
    unsigned Shift_ = 64;
    std::size_t Used_ = 0;
    std::size_t Limit_ = 0;  // 75% of the slots
};

}  // namespace dictconv::builder
