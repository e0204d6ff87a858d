// The node classes: two nodes are equal when they have the same letter and
// word end, equal child lists and equal following nodes. Equal nodes have the
// same class, whose key is the letter and word end with the classes of Child
// and Next, so one hash lookup per node, bottom-up, finds every group of
// equal nodes. A node's height follows from its class, so equal classes also
// mean equal heights.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AtomicRef.h"
#include "ConversionProgress.h"
#include "PageAllocator.h"
#include "WordTrie.h"

struct TClassKey {
    std::uint32_t ChildClass;  // 0 for no child
    std::uint32_t NextClass;   // 0 for no following node
    std::uint32_t Meta;        // Letter | DawgFormat::EndOfWordBit for a word's end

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

inline std::uint64_t HashKey(const TClassKey& key) {
    std::uint64_t x = (std::uint64_t{key.ChildClass} << 32 | key.NextClass) ^
                      (std::uint64_t{key.Meta} * 0x9E3779B97F4A7C15ull);
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
}

// Open-addressing table of node classes, shared by the classifying threads:
// the groups that the merge files equal nodes into. Sized once, for 70% load
// at the largest possible number of classes (one per node); a slot is
// claimed by compare-and-swap, so that each key gets exactly one class. It
// holds the classes themselves too, until TakeClasses hands them on.
class TNodeBuckets {
public:
    // Class ids that one thread hands out, taken from the table in blocks so
    // that threads neither contend for a counter nor share the cache lines of
    // the classes they make.
    struct TIdBlock {
        std::uint32_t Next = 0;
        std::uint32_t End = 0;
    };
    static constexpr std::uint32_t IdBlockSize = 1024;

    // Room for the classes of nodes nodes with ids handed out in at most
    // blocks blocks left partly unused. Used by one thread, the table starts
    // at a slot for every fourth node and grows with the classes (far fewer
    // than the nodes, as a rule); shared, it is sized once for one class a
    // node.
    TNodeBuckets(std::size_t nodes, std::size_t blocks, bool oneThread);

    // Returns the class of key, making one if there is none yet, and makes
    // the node at preorder number node the class's representative if it lies
    // further in preorder than the one before.
    std::uint32_t Intern(const TClassKey& key, std::uint32_t node, TIdBlock& ids);
    // Marks the ids of a block that were never handed out as unused.
    void Release(TIdBlock& ids);
    // The ids handed out so far, those left unused among them included
    // (their Head is 0).
    std::uint32_t Count() const { return Count_.load(); }
    TClass& operator[](std::uint32_t id) { return Classes_[id - 1]; }
    // Frees the table and returns the classes, indexed by id - 1.
    MakeDawgMemory::TPageArray<TClass> TakeClasses();

private:
    static constexpr std::uint32_t Claimed = 0xFFFFFFFFu;  // a slot whose class is being written

    void Grow();

    MakeDawgMemory::TPageArray<TClass> Classes_;
    std::size_t Size_;
    TPageVector<std::uint32_t> Slots_;
    std::atomic<std::uint32_t> Count_{0};
    bool Growing_;           // one thread: the table grows at 70% load
    std::size_t Used_ = 0;   // slots taken, counted when growing
};

// Inline: called once a node, by the classifying loops.
inline std::uint32_t TNodeBuckets::Intern(const TClassKey& key, std::uint32_t node, TIdBlock& ids) {
    std::size_t slot = static_cast<std::size_t>((HashKey(key) >> 32) * Size_ >> 32);
    std::uint32_t id;
    for (;;) {
        TAtomicRef<std::uint32_t> cell(Slots_[slot]);
        id = cell.load(std::memory_order_acquire);
        if (id == 0) {
            std::uint32_t expected = 0;
            if (cell.compare_exchange_strong(expected, Claimed, std::memory_order_acquire)) {
                if (ids.Next == ids.End) {
                    ids.Next = Count_.fetch_add(IdBlockSize, std::memory_order_relaxed) + 1;
                    ids.End = ids.Next + IdBlockSize;
                }
                id = ids.Next++;
                Classes_[id - 1] = TClass{key, 0, 0};
                cell.store(id, std::memory_order_release);
                if (Growing_ && ++Used_ * 10 > Size_ * 7) Grow();
                break;
            }
            id = expected;
        }
        while (id == Claimed) id = cell.load(std::memory_order_acquire);
        if (Classes_[id - 1].Key == key) break;
        if (++slot == Size_) slot = 0;
    }
    const std::uint32_t mine = node + 1;
    TAtomicRef<std::uint32_t> representative(Classes_[id - 1].Head);
    std::uint32_t current = representative.load(std::memory_order_relaxed);
    while (current < mine && !representative.compare_exchange_weak(current, mine, std::memory_order_relaxed)) {
    }
    return id;
}

// The classes once every node is filed: all that numbering and writing need
// of the trie.
struct TNodeClasses {
    MakeDawgMemory::TPageArray<TClass> Classes;  // by id - 1
    std::uint32_t Count = 0;                     // ids handed out
    std::uint32_t RootClass = 0;                 // the top-level list's first node's, 0 for no words
    std::uint32_t RootList = NoNode;             // that node's preorder number

    const TClass& operator[](std::uint32_t id) const { return Classes[id - 1]; }
};

// Files the nodes of the trie laid out in preorder into classes, children
// and following nodes first, and records each class's representative.
class TNodeClassifier {
public:
    TNodeClassifier(const TPreorderTrie& preorder, TNodeBuckets& NodeBuckets);

    // Classifies the nodes below a top-level node, last to first in
    // preorder, so that a node's child and following nodes have their
    // classes. Several threads may classify different subtries at once.
    void ClassifySubtrie(const TPreorderTrie::TSubtrie& subtrie, const TConversionProgress& progress);
    // Nodes classified by ClassifySubtrie so far, counted in steps of a few
    // thousand.
    std::int64_t Classified() const { return Classified_.load(std::memory_order_relaxed); }
    // Classifies a top-level node, once the nodes below it and the top-level
    // nodes after it are classified. Calling thread only.
    void ClassifyTopLevel(const TPreorderTrie::TSubtrie& subtrie);
    // Settles where each class's stored list starts, frees the per-node
    // classes and the table and returns the classes.
    TNodeClasses Finish(const TConversionProgress& progress);

private:
    std::uint32_t Classify(std::uint32_t node, TNodeBuckets::TIdBlock& ids);
    std::uint32_t ClassifyNode(const TPreorderNode* nodes, std::uint32_t* nodeClass, std::uint32_t node,
                               TNodeBuckets::TIdBlock& ids);

    const TPreorderTrie& Preorder_;
    TNodeBuckets& NodeBuckets_;
    MakeDawgMemory::TPageArray<std::uint32_t> NodeClass_;  // by preorder number
    std::atomic<std::int64_t> Classified_{0};
    TNodeBuckets::TIdBlock TopLevelIds_;
};
