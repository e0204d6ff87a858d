// The node classes: two nodes are equal when they have the same letter and
// word end, equal child lists and equal following nodes. Equal nodes have the
// same class, whose key is the letter and word end with the classes of Child
// and Next, so one lookup per node, bottom-up, finds every group of equal
// nodes (TClassTable). A node's height follows from its class, so equal classes also
// mean equal heights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ConversionProgress.h"
#include "PageAllocator.h"

namespace dictconv::builder {

inline constexpr std::uint32_t NoNode = 0xFFFFFFFFu;
// Node numbers stay below NoNode.
inline constexpr std::uint64_t MaxNodes = NoNode - 1;

template <typename T>
using TPageVector = std::vector<T, TPageAllocator<T>>;

struct TClassKey {
    std::uint32_t ChildClass;  // 0 for no child
    std::uint32_t NextClass;   // 0 for no following node
    std::uint32_t Meta;        // Letter | format::EndOfWordBit for a word's end

    friend bool operator==(const TClassKey&, const TClassKey&) = default;
};

// One class of equal nodes (ids start at 1). The class chain from a list's
// first node through NextClass spells the whole list, so once the classes
// are known the later phases need no trie.
struct TClass {
    TClassKey Key;
    // The class of the representative's list's first node: where the chain
    // of the list that is stored for this class starts.
    std::uint32_t HeadClass;
    // While classifying: 1 + the preorder number of the member furthest in
    // preorder, the representative (0 for an id never handed out). Then the
    // preorder number of the first node of the representative's list, which
    // tells copies of an equal list apart.
    std::uint32_t Head;
};

// The classes once every node is filed: all that numbering and writing need
// of the trie.
struct TNodeClasses {
    TPageVector<TClass> Classes;                 // by id - 1
    std::uint32_t Count = 0;                     // ids handed out
    std::uint32_t RootClass = 0;                 // the top-level list's first node's, 0 for no words
    std::uint32_t RootList = NoNode;             // that node's preorder number

    const TClass& operator[](std::uint32_t id) const { return Classes[id - 1]; }
};

}  // namespace dictconv::builder
