// The table that finds a node's class by its key. A slot holds the exact
// key beside the class id, so that a lookup reads one slot and no class. A
// key's slot is found by a hash of the node's whole content (its letter, its
// word end and the hashes of its child list and its following node), which
// the builder knows for every node of the lists it closes before it has
// looked up any of them: it can ask for all their slots at once, and then
// find them in the cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NodeClasses.h"

namespace dictconv::builder {

class TClassTable {
public:
    // Room for expected classes before the table first grows.
    explicit TClassTable(std::size_t expected = 0);

    // A class key in one number: child and next class (22 bits each, no
    // more classes are made) and the letter with its word-end bit.
    static std::uint64_t Pack(std::uint32_t childClass, std::uint32_t nextClass, std::uint32_t meta) {
        return std::uint64_t{childClass} | std::uint64_t{nextClass} << IdBits | std::uint64_t{meta} << (2 * IdBits);
    }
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
    // Returns the id of the class with this key, or, when there is none,
    // files newId for it and returns that.
    std::uint32_t Intern(std::uint64_t key, std::uint64_t hash, std::uint32_t newId) {
        if (Used_ >= Limit_) Grow();
        const std::size_t mask = Slots_.size() - 1;
        for (std::size_t slot = Index(hash);; slot = (slot + 1) & mask) {
            TSlot& entry = Slots_[slot];
            if (entry.IdAndHash == 0) {
                entry.Key = key;
                entry.IdAndHash = (hash & ~IdMask) | newId;
                ++Used_;
                return newId;
            }
            if (entry.Key == key) return static_cast<std::uint32_t>(entry.IdAndHash & IdMask);
        }
    }
    // True when the table has outgrown the caches, so that asking for slots
    // ahead pays.
    bool Large() const { return Slots_.size() * sizeof(TSlot) > CacheBytes; }
    // Frees the table.
    void Clear();

private:
    static constexpr unsigned IdBits = 22;
    static constexpr std::uint64_t IdMask = (std::uint64_t{1} << IdBits) - 1;
    static constexpr std::size_t CacheBytes = std::size_t{8} << 20;

    struct TSlot {
        std::uint64_t Key = 0;
        std::uint64_t IdAndHash = 0;  // the id below, the hash's top bits above; 0: empty
    };

    // The slot a hash starts at: its top bits, which the slot keeps, so
    // that the table grows without the classes.
    std::size_t Index(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> Shift_); }
    void Grow();

    TPageVector<TSlot> Slots_;
    unsigned Shift_ = 64;
    std::size_t Used_ = 0;
    std::size_t Limit_ = 0;  // 70% of the slots
};

}  // namespace dictconv::builder
