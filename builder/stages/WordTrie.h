// The letter trie of the words: one subtrie per first letter (a bucket),
// built line by line as the list is read or bucket by bucket on several
// threads from a list read whole, and then laid out in preorder for
// classifying.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ConversionProgress.h"
#include "PageAllocator.h"
#include "WordListReading.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

inline constexpr std::uint32_t NoNode = 0xFFFFFFFFu;
// Node indices stay below NoNode.
inline constexpr std::uint64_t MaxNodes = NoNode - 1;

template <typename T>
using TPageVector = std::vector<T, TPageAllocator<T>>;

// One letter node of the trie. A list is a chain through Next in ascending
// letter order, reached through its first node: the parent's Child. Each
// bucket's Nodes[0] is a node of the top-level list.
struct TDawgNode {
    std::uint8_t Letter = 0;
    bool EndOfWord = false;
    std::uint16_t Wide = 0;  // 1 + index of the node's child table, 0 if none
    std::uint32_t Child = NoNode;
    std::uint32_t Next = NoNode;
};
static_assert(sizeof(TDawgNode) == 12);

// A child table maps each letter to the child node that carries it, so that
// insertion below a node with a long child list needs no walk along it.
using TChildTable = std::array<std::uint32_t, 256>;

// The words that begin with one letter and the subtrie below that letter's
// top-level node. Buckets are built apart from one another, each by one
// thread, since no node is shared between them.
struct TBucket {
    std::uint8_t Letter = 0;
    std::vector<std::string_view> Parts;  // the words as read, each ended by '\n'
    TPageVector<TDawgNode> Nodes;         // Nodes[0] is the top-level node
    TPageVector<std::uint32_t> NewNodes;  // the nodes each word added, in order
    std::vector<std::unique_ptr<TChildTable>> ChildTables;
    std::string PrevWord;                 // the previous word, folded
    std::vector<std::uint32_t> PrevPath;  // the nodes spelling it
    std::size_t PrevLetters = 0;          // how many of its bytes are a..z from the start
    std::int64_t Duplicates = 0;
    std::int64_t NonLetterWords = 0;      // words with a byte outside a..z
};

// A trie node in the preorder layout: its first child, if any, is the node
// right after it.
struct TPreorderNode {
    std::uint32_t Next;  // following node of the list, NoNode if none
    std::uint32_t Head;  // first node of the node's list
    std::uint8_t Letter;
    std::uint8_t Flags;
};
inline constexpr std::uint8_t EndOfWordFlag = 1;
inline constexpr std::uint8_t HasChildFlag = 2;

// The whole trie in preorder (a node, its subtree, then its following
// nodes): the top-level list's nodes first in their subtries' places, the
// subtries laid out one by one.
struct TPreorderTrie {
    // One top-level node and the nodes below it: preorder numbers Top, and
    // Top + 1 up to End.
    struct TSubtrie {
        std::uint32_t Top;
        std::uint32_t End;
        std::uint8_t Letter;
    };
    TPageArray<TPreorderNode> Nodes;
    std::vector<TSubtrie> Subtries;  // in letter order
    // The top-level list's first node (NoNode for no words).
    std::uint32_t RootList = NoNode;

    std::size_t Size() const { return Subtries.empty() ? 0 : Subtries.back().End; }
};

class TWordTrie {
public:
    explicit TWordTrie(std::string wordListName);

    // Adds a word read line by line and counts its new nodes in NodeCount.
    void AddWord(std::string_view word, TStopPoll& poll) {
        NodeCount += AddWord(Buckets_[format::FoldLetter(static_cast<std::uint8_t>(word[0]))], word, poll);
    }
    // Ends building line by line: drops what only insertion needs.
    void FinishAdding();
    // Builds the buckets from the pieces of a list read whole, on several
    // threads, and then counts the nodes word by word in reading order,
    // showing a word whenever the node count before it is a multiple of 100,
    // as building line by line does.
    void AddPieces(const std::vector<TPiece>& pieces, unsigned threads, TConversionProgress& progress);
    // Refuses a trie that the node numbers cannot address: each bucket keeps
    // below the limit by itself, together they may not.
    void CheckSize() const;

    std::int64_t Duplicates() const;
    std::int64_t NonLetterWords() const;

    // The subtries in letter order with their places in preorder.
    std::vector<TPreorderTrie::TSubtrie> Subtries() const;
    // Numbers the subtries in preorder and lays out the top-level list; the
    // subtries follow with LayOutInPreorder.
    TPreorderTrie StartPreorderLayout() const;
    // Lays out the nodes below one top-level node at their place in
    // preorder and releases them. Subtries may be laid out on several
    // threads at once.
    void LayOutInPreorder(const TPreorderTrie::TSubtrie& subtrie, TPreorderTrie& preorder,
                          const TConversionProgress& progress);

    // Walks one top-level node and the nodes below it in preorder, each
    // list in letter order: visitor.AddNode(letter, endOfWord) for each node,
    // visitor.OpenList() before a node's child list and
    // visitor.CloseList(poll) after it. Releases the nodes.
    template <typename TVisitor>
    void WalkInPreorder(const TPreorderTrie::TSubtrie& subtrie, TVisitor& visitor, TStopPoll& poll);

    // Nodes of the trie.
    std::int64_t NodeCount = 0;

private:
    std::uint32_t AddWord(TBucket& bucket, std::string_view word, TStopPoll& poll);
    std::uint32_t InsertChild(TBucket& bucket, std::uint32_t parent, std::uint8_t letter);
    void MakeChildTable(TBucket& bucket, std::uint32_t parent);
    void BuildBucket(TBucket& bucket, const TConversionProgress& progress);
    static void ReleaseBuildState(TBucket& bucket);
    [[noreturn]] void ThrowTooLarge() const;

    std::string WordListName_;
    std::array<TBucket, 256> Buckets_;
};

template <typename TVisitor>
void TWordTrie::WalkInPreorder(const TPreorderTrie::TSubtrie& subtrie, TVisitor& visitor, TStopPoll& poll) {
    TBucket& bucket = Buckets_[subtrie.Letter];
    const TPageVector<TDawgNode>& nodes = bucket.Nodes;
    visitor.AddNode(nodes[0].Letter, nodes[0].EndOfWord);
    std::vector<std::uint32_t> cursors;  // the next node of each open list
    if (nodes[0].Child != NoNode) {
        visitor.OpenList();
        cursors.push_back(nodes[0].Child);
    }
    while (!cursors.empty()) {
        const std::uint32_t cursor = cursors.back();
        if (cursor == NoNode) {
            cursors.pop_back();
            visitor.CloseList(poll);
            continue;
        }
        poll.Step();
        const TDawgNode& n = nodes[cursor];
        cursors.back() = n.Next;
        visitor.AddNode(n.Letter, n.EndOfWord);
        if (n.Child != NoNode) {
            visitor.OpenList();
            cursors.push_back(n.Child);
        }
    }
    TPageVector<TDawgNode>().swap(bucket.Nodes);
}

}  // namespace dictconv::builder
