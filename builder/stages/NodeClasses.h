// The node classes: two nodes are equal when they have the same letter and
// word end, equal child lists and equal following nodes. Equal nodes have the
// same class, whose key is the letter and word end with the classes of the
// child and the following node, so one lookup per node, bottom-up, finds
// every group of equal nodes (TClassTable). A node's height follows from its
// class, so equal classes also mean equal heights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ConversionProgress.h"
#include "PageAllocator.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

inline constexpr std::uint32_t NoNode = 0xFFFFFFFFu;
// Node numbers stay below NoNode.
inline constexpr std::uint64_t MaxNodes = NoNode - 1;

template <typename T>
using TPageVector = std::vector<T, TPageAllocator<T>>;

// A class's key in one machine word: the letter and word end (format::
// LetterMask | format::EndOfWordBit) in the low 9 bits, then the child's and
// the following node's class ids, 22 bits each (0 for none). Class ids stop
// at format::MaxChildIndex, the records the format can address, so that
// every key fits.
class TClassKey {
public:
    static constexpr unsigned IdBits = 22;
    static constexpr std::uint32_t MaxId = (1u << IdBits) - 1;
    static_assert(format::MaxChildIndex <= MaxId);

    constexpr TClassKey() = default;
    constexpr TClassKey(std::uint32_t meta, std::uint32_t childClass, std::uint32_t nextClass)
        : Bits_(std::uint64_t{meta} | std::uint64_t{childClass} << ChildShift | std::uint64_t{nextClass} << NextShift) {}

    constexpr std::uint32_t Meta() const { return static_cast<std::uint32_t>(Bits_ & MetaMask); }
    constexpr std::uint32_t ChildClass() const { return static_cast<std::uint32_t>(Bits_ >> ChildShift & MaxId); }
    constexpr std::uint32_t NextClass() const { return static_cast<std::uint32_t>(Bits_ >> NextShift); }
    constexpr std::uint8_t Letter() const { return static_cast<std::uint8_t>(Bits_ & format::LetterMask); }
    constexpr bool EndOfWord() const { return (Bits_ & format::EndOfWordBit) != 0; }

    friend constexpr bool operator==(const TClassKey&, const TClassKey&) = default;

private:
    static constexpr unsigned ChildShift = 9;
    static constexpr unsigned NextShift = ChildShift + IdBits;
    static constexpr std::uint64_t MetaMask = (std::uint64_t{1} << ChildShift) - 1;

    std::uint64_t Bits_ = 0;
};
static_assert(sizeof(TClassKey) == 8);

// The classes once every node is filed: all that numbering and writing need
// of the trie. Ids start at 1. The class chain from a list's first node
// through NextClass spells the whole list, so once the classes are known the
// later phases need no trie.
struct TNodeClasses {
    TPageVector<TClassKey> Keys;          // by id - 1
    // By id - 1: the class of the first node of the list that is stored for
    // the class, the list of its representative, which is its member
    // furthest in preorder. No two stored lists are equal (an equal list
    // further in preorder would hold every class's representative), so the
    // head class tells a class's own stored list from an equal copy.
    TPageVector<std::uint32_t> HeadClasses;
    std::uint32_t Count = 0;              // ids handed out
    std::uint32_t RootClass = 0;          // the top-level list's first node's, 0 for no words

    const TClassKey& Key(std::uint32_t id) const { return Keys[id - 1]; }
    std::uint32_t HeadClass(std::uint32_t id) const { return HeadClasses[id - 1]; }
};

}  // namespace dictconv::builder
