// The node classes built straight from a word list whose words come in byte
// order (after folding), with no trie (or from a walk of a trie, for a list
// that was not in byte order): in that order the trie's nodes would
// be made in preorder, and a node list is complete once a word leaves it, so
// each list is classified, last node first, as soon as the words have passed
// it. Only the lists on the previous word's path are held open; memory is
// the class table. The figures match the trie's: a word adds as many nodes
// as it has letters beyond its common prefix with the word before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // as needed. With the number of nodes known, the classes' array is
    // reserved for one class a node (pages never used cost nothing), so that
    // it is never copied as it grows. More classes than the format holds
    // records are refused for the dictionary named dictionaryName.
    explicit TSortedGraphBuilder(std::string dictionaryName, std::size_t expectedClasses = 0, std::size_t nodes = 0);

    // Adds the next word. Returns false, and adds nothing, when the word
    // comes before the previous one in byte order (the list is not sorted)
    // or would take the node numbers past their range.
    bool AddWord(std::string_view word, TStopPoll& poll);
    // Classifies the lists still open and returns the classes.
    TNodeClasses Finish(TStopPoll& poll);

    // The same from a walk of a trie in preorder, lists in letter order:
    // OpenList as a node's child list (or the top-level list) begins,
    // AddNode for each node of the innermost open list, CloseList once the
    // list is complete.
    void OpenList() { ListStart_.push_back(static_cast<std::uint32_t>(Open_.size())); }
    void AddNode(std::uint8_t letter, bool endOfWord) {
        Open_.push_back(TOpenNode{0, static_cast<std::uint32_t>(NodeCount++), letter, endOfWord});
    }
    // Classifies the innermost open list and gives its first node's class to
    // the node above it; returns that class.
    std::uint32_t CloseList(TStopPoll& poll);

    // Nodes of the trie that the words would make.
    std::int64_t NodeCount = 0;
    std::int64_t Duplicates = 0;
    std::int64_t NonLetterWords = 0;  // words with a byte outside a..z

private:
    // A node of a list still open: its preorder number is the count of
    // nodes before it.
    struct TOpenNode {
        std::uint32_t ChildClass;
        std::uint32_t Number;
        std::uint8_t Letter;
        bool EndOfWord;
    };

    // Returns the class of key, making one if there is none yet.
    std::uint32_t Intern(const TClassKey& key, TStopPoll& poll);
    void Grow(TStopPoll& poll);

    std::string DictionaryName_;
    std::string Previous_;                  // the previous word, folded
    std::size_t PreviousLetters_ = 0;       // how many of its bytes are a..z from the start
    std::vector<TOpenNode> Open_;           // the open lists, the top-level list first
    std::vector<std::uint32_t> ListStart_;  // where each depth's list starts in Open_
    std::vector<std::uint32_t> Members_;    // the classes of a list's nodes, while closing it

    TPageVector<TClass> Classes_;       // by id - 1
    TPageVector<std::uint32_t> Slots_;  // open addressing, a power of two
};

}  // namespace dictconv::builder
