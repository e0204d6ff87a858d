// The class table and the classifying of the trie's nodes.
#include "NodeClasses.h"

#include <algorithm>

#include "dictconv/Format.h"

namespace dictconv::builder {

TNodeBuckets::TNodeBuckets(std::size_t nodes, std::size_t blocks, bool oneThread)
    // At most one class per node, and ids left unused at the end of each
    // block; pages never used cost nothing.
    : Classes_(nodes + blocks * IdBlockSize),
      Size_(std::max<std::size_t>(1024, oneThread ? nodes / 4 : nodes / 7 * 10 + 16)),
      Growing_(oneThread) {
    Slots_.assign(Size_, 0);
}

void TNodeBuckets::Grow() {
    TPageVector<std::uint32_t> slots(Size_ * 2, 0);
    const std::size_t size = slots.size();
    for (const std::uint32_t id : Slots_) {
        if (id == 0) continue;
        std::size_t slot = static_cast<std::size_t>((HashKey(Classes_[id - 1].Key) >> 32) * size >> 32);
        while (slots[slot] != 0)
            if (++slot == size) slot = 0;
        slots[slot] = id;
    }
    Slots_.swap(slots);
    Size_ = size;
}

void TNodeBuckets::Release(TIdBlock& ids) {
    for (; ids.Next != ids.End; ++ids.Next) Classes_[ids.Next - 1] = TClass{{0, 0, 0}, 0, 0};
}

TPageArray<TClass> TNodeBuckets::TakeClasses() {
    TPageVector<std::uint32_t>().swap(Slots_);
    return std::move(Classes_);
}

TNodeClassifier::TNodeClassifier(const TPreorderTrie& preorder, TNodeBuckets& nodeBuckets)
    : Preorder_(preorder), NodeBuckets_(nodeBuckets), NodeClass_(preorder.Size()) {}

std::uint32_t TNodeClassifier::Classify(std::uint32_t node, TNodeBuckets::TIdBlock& ids) {
    return ClassifyNode(&Preorder_.Nodes[0], NodeClass_.Get(), node, ids);
}

std::uint32_t TNodeClassifier::ClassifyNode(const TPreorderNode* nodes, std::uint32_t* nodeClass, std::uint32_t node,
                                            TNodeBuckets::TIdBlock& ids) {
    const TPreorderNode& n = nodes[node];
    const TClassKey key{(n.Flags & HasChildFlag) != 0 ? nodeClass[node + 1] : 0,
                        n.Next == NoNode ? 0 : nodeClass[n.Next],
                        std::uint32_t{n.Letter} | ((n.Flags & EndOfWordFlag) != 0 ? format::EndOfWordBit : 0u)};
    return nodeClass[node] = NodeBuckets_.Intern(key, node, ids);
}

void TNodeClassifier::ClassifySubtrie(const TPreorderTrie::TSubtrie& subtrie, const TConversionProgress& progress) {
    TNodeBuckets::TIdBlock ids;
    std::int64_t done = 0;
    const TPreorderNode* nodes = &Preorder_.Nodes[0];
    std::uint32_t* nodeClass = NodeClass_.Get();
    for (std::uint32_t i = subtrie.End; i-- > subtrie.Top + 1;) {
        ClassifyNode(nodes, nodeClass, i, ids);
        if (++done == 4096) {
            Classified_.fetch_add(done, std::memory_order_relaxed);
            done = 0;
            progress.StopIfRequested();
        }
    }
    Classified_.fetch_add(done, std::memory_order_relaxed);
    NodeBuckets_.Release(ids);
}

void TNodeClassifier::ClassifyTopLevel(const TPreorderTrie::TSubtrie& subtrie) { Classify(subtrie.Top, TopLevelIds_); }

// The representative is the member that the literal merge finds first in its
// bucket chain, i.e. the one that a walk of the trie in post-order reaches
// last. Members of a class have equal heights, so none is below another; for
// such nodes post-order and preorder agree, so the representative is the
// member furthest in preorder.
TNodeClasses TNodeClassifier::Finish(const TConversionProgress& progress) {
    NodeBuckets_.Release(TopLevelIds_);
    TNodeClasses classes;
    classes.Count = NodeBuckets_.Count();
    TStopPoll poll(progress);
    for (std::uint32_t id = 1; id <= classes.Count; ++id) {
        poll.Step();
        TClass& nodeClass = NodeBuckets_[id];
        if (nodeClass.Head == 0) continue;
        nodeClass.Head = Preorder_.Nodes[nodeClass.Head - 1].Head;
        nodeClass.HeadClass = NodeClass_[nodeClass.Head];
    }
    classes.RootList = Preorder_.RootList;
    classes.RootClass = Preorder_.RootList == NoNode ? 0 : NodeClass_[Preorder_.RootList];
    NodeClass_.Reset();
    classes.Classes = NodeBuckets_.TakeClasses();
    return classes;
}

}  // namespace dictconv::builder
