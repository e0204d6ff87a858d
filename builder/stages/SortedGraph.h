// The node classes built straight from words in byte order (after folding),
// with no trie: in that order the trie's nodes would be made in preorder,
// and a node list is complete once a word leaves it, so each list is
// classified, last node first, as soon as the words have passed it. Only
// the lists on the previous word's path are held open; memory is the class
// table. A word adds as many nodes as it has letters beyond its common
// prefix with the word before it.
//
// The words of one first byte make a part of the graph below one top-level
// node, which a builder of its own may build on another thread; Adopt then
// files the part's classes into the whole graph's, children first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ClassTable.h"
#include "ConversionProgress.h"
#include "NodeClasses.h"

namespace dictconv::builder {

// Every class needs a record of its own, so a graph of more classes than
// the format's records can address is refused as soon as it has them; the
// exact count of records is not known then. Throws EBuildError naming the
// dictionary.
[[noreturn]] void RefuseTooManyRecords(const std::string& dictionaryName);

class TSortedGraphBuilder {
public:
    // Starts the class table at room for expectedClasses classes; it grows
    // as needed. The whole graph's classes' array has room for as many
    // classes as the format holds records, taken page by page as they come,
    // so that it is never copied; a part's arrays grow as needed. More
    // classes are refused for the dictionary named dictionaryName.
    explicit TSortedGraphBuilder(std::string dictionaryName, std::size_t expectedClasses = 0, bool part = false);

    // Adds the next word: folded, after the previous one in byte order,
    // shared its common prefix with it (0 for the first word).
    void AddNextWord(std::uint32_t shared, std::string_view word, TStopPoll& poll);
    // Classifies the lists still open and returns the classes.
    TNodeClasses Finish(TStopPoll& poll);

    // A part's builder, once its words are added: classifies every list but
    // the top-level one, which holds the part's one node.
    void FinishPart(TStopPoll& poll);
    // Files the classes of a finished part, whose words come after those of
    // the parts adopted before, and adds its top-level node; frees the part.
    void Adopt(TSortedGraphBuilder& part, TStopPoll& poll);

    // Spells the words added so far, in byte order, to spell(word): the
    // words back from the graph, for a list that leaves byte order after
    // its words were built.
    template <typename TSpell>
    void SpellWords(TSpell&& spell, TStopPoll& poll) const;

    // Nodes of the trie that the words would make.
    std::int64_t NodeCount = 0;

private:
    // A node of a list still open.
    struct TOpenNode {
        std::uint32_t ChildClass;
        std::uint8_t Letter;
        bool EndOfWord;
        std::uint64_t ChildHash;  // the content hash of its child list, 0 for none
    };

    static std::uint32_t Meta(const TOpenNode& node) {
        return node.Letter | (node.EndOfWord ? 0x100u : 0u);
    }
    // Classifies the open lists deeper than depth, innermost first; returns
    // the class of the first node of the last list classified. Their nodes'
    // content hashes come first, and with them, in a large table, the slots
    // of all of them are asked for at once.
    std::uint32_t CloseListsBelow(std::size_t depth, TStopPoll& poll);
    // Classifies the innermost open list.
    std::uint32_t CloseList(TStopPoll& poll);
    // Returns the class of key, whose content hash is hash, making one if
    // there is none yet.
    std::uint32_t Intern(const TClassKey& key, std::uint64_t hash, TStopPoll& poll);
    // Fills hashOf with every class's content hash, by id - 1.
    void ContentHashes(std::uint64_t* hashOf, TStopPoll& poll) const;

    std::string DictionaryName_;
    std::vector<TOpenNode> Open_;           // the open lists, the top-level list first
    std::vector<std::uint32_t> ListStart_;  // where each depth's list starts in Open_
    std::vector<std::uint64_t> Hashes_;     // the content hash of each open node, while closing
    std::vector<std::uint32_t> Members_;    // the classes of a list's nodes, while closing it

    TPageVector<TClassKey> Keys_;            // by id - 1
    TPageVector<std::uint32_t> HeadClasses_; // by id - 1
    bool Part_;
    TClassTable Table_;
};

// A walk in preorder, a stack of the nodes still to visit: the open lists'
// nodes, each list's last node leading to the next open list, and the
// classes below them through their child and next classes.
template <typename TSpell>
void TSortedGraphBuilder::SpellWords(TSpell&& spell, TStopPoll& poll) const {
    struct TCursor {
        bool Open;        // an open node by its place in Open_, else a class id
        std::uint32_t At;
        std::size_t Depth;
    };
    std::vector<TCursor> stack;
    std::string word;
    if (!Open_.empty()) stack.push_back(TCursor{true, 0, 0});
    while (!stack.empty()) {
        poll.Step();
        const TCursor cursor = stack.back();
        stack.pop_back();
        std::uint8_t letter;
        bool endOfWord;
        TCursor child{false, 0, cursor.Depth + 1};
        if (cursor.Open) {
            const TOpenNode& node = Open_[cursor.At];
            const std::size_t end = cursor.Depth + 1 < ListStart_.size() ? ListStart_[cursor.Depth + 1] : Open_.size();
            if (cursor.At + 1 < end) stack.push_back(TCursor{true, cursor.At + 1, cursor.Depth});
            letter = node.Letter;
            endOfWord = node.EndOfWord;
            if (cursor.At + 1 == end && end < Open_.size()) child = TCursor{true, static_cast<std::uint32_t>(end), cursor.Depth + 1};
            else child.At = node.ChildClass;
        } else {
            const TClassKey key = Keys_[cursor.At - 1];
            if (key.NextClass() != 0) stack.push_back(TCursor{false, key.NextClass(), cursor.Depth});
            letter = key.Letter();
            endOfWord = key.EndOfWord();
            child.At = key.ChildClass();
        }
        word.resize(cursor.Depth);
        word.push_back(static_cast<char>(letter));
        if (endOfWord) spell(std::string_view(word));
        if (child.Open || child.At != 0) stack.push_back(child);
    }
}

}  // namespace dictconv::builder
