// Building the node classes from a word list in byte order.
#include "SortedGraph.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dictconv/Errors.h"

#include "Letters.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

void RefuseTooManyRecords(const std::string& dictionaryName) {
    throw EBuildError("Dictionary too large: more than " + std::to_string(format::MaxChildIndex) +
                            " records, the format holds at most " + std::to_string(format::MaxChildIndex),
                        dictionaryName);
}

TSortedGraphBuilder::TSortedGraphBuilder(std::string dictionaryName, std::size_t expectedClasses, std::size_t nodes)
    : DictionaryName_(std::move(dictionaryName)) {
    Classes_.reserve(nodes);
    std::size_t slots = std::size_t{1} << 16;
    while (slots * 7 < expectedClasses * 10) slots *= 2;
    Slots_.assign(slots, 0);
}

// A slot holds a class id in its low 22 bits (no more classes are made)
// and ten more bits of its key's hash above them, so that a probe passes
// over another key's slot without reading that class, a load from anywhere
// in the table: a lookup reads the class only for the key it finds.
namespace {

constexpr unsigned IdBits = 22;
static_assert(format::MaxChildIndex < (1u << IdBits));
constexpr std::uint32_t IdMask = (1u << IdBits) - 1;

std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> (64 - (32 - IdBits))) << IdBits; }

}  // namespace

void TSortedGraphBuilder::Grow(TStopPoll& poll) {
    TPageVector<std::uint32_t> slots(Slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t id = 1; id <= Classes_.size(); ++id) {
        poll.Step();
        const std::uint64_t hash = HashKey(Classes_[id - 1].Key);
        std::size_t slot = hash & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = id | Tag(hash);
    }
    Slots_.swap(slots);
}

std::uint32_t TSortedGraphBuilder::Intern(const TClassKey& key, TStopPoll& poll) {
    if ((Classes_.size() + 1) * 10 > Slots_.size() * 7) Grow(poll);
    const std::size_t mask = Slots_.size() - 1;
    const std::uint64_t hash = HashKey(key);
    const std::uint32_t tag = Tag(hash);
    std::size_t slot = hash & mask;
    for (;;) {
        const std::uint32_t entry = Slots_[slot];
        if (entry == 0) {
            if (Classes_.size() == format::MaxChildIndex) RefuseTooManyRecords(DictionaryName_);
            Classes_.push_back(TClass{key, 0, 0});
            const auto id = static_cast<std::uint32_t>(Classes_.size());
            Slots_[slot] = id | tag;
            return id;
        }
        if ((entry & ~IdMask) == tag && Classes_[(entry & IdMask) - 1].Key == key) return entry & IdMask;
        slot = (slot + 1) & mask;
    }
}

// A class's representative is its member furthest in preorder, and that is
// always the member whose list closes last: a member further back in
// preorder whose list closed later would lie in a list above the other's,
// before a node whose subtree holds the other, and so span more nodes than
// the other, which equal nodes do not. Each list thus becomes the stored
// list of every class it holds.
std::uint32_t TSortedGraphBuilder::CloseList(TStopPoll& poll) {
    const std::size_t start = ListStart_.back();
    const std::uint32_t head = Open_[start].Number;
    std::uint32_t next = 0;
    Members_.clear();
    for (std::size_t i = Open_.size(); i-- > start;) {
        poll.Step();
        const TOpenNode& n = Open_[i];
        next = Intern(TClassKey{n.ChildClass, next, n.Letter | (n.EndOfWord ? format::EndOfWordBit : 0u)}, poll);
        Members_.push_back(next);
    }
    for (const std::uint32_t id : Members_) {
        Classes_[id - 1].Head = head;
        Classes_[id - 1].HeadClass = next;
    }
    Open_.resize(start);
    ListStart_.pop_back();
    if (!Open_.empty()) Open_.back().ChildClass = next;
    return next;
}

bool TSortedGraphBuilder::AddWord(std::string_view word, TStopPoll& poll) {
    const std::size_t length = word.size();
    const std::size_t previous = Previous_.size();
    std::size_t shared = 0;
    while (shared < length && shared < previous &&
           format::FoldLetter(static_cast<std::uint8_t>(word[shared])) == static_cast<std::uint8_t>(Previous_[shared]))
        ++shared;
    if (shared == length) {
        if (length < previous) return false;  // a start of the previous word comes before it
    } else if (shared < previous && format::FoldLetter(static_cast<std::uint8_t>(word[shared])) <
                                        static_cast<std::uint8_t>(Previous_[shared])) {
        return false;
    }
    if (static_cast<std::uint64_t>(NodeCount) + (length - shared) > MaxNodes) return false;

    std::size_t letters = std::min(PreviousLetters_, shared);
    if (shared == length) {  // the previous word again
        ++Duplicates;
    } else {
        while (ListStart_.size() > shared + 1) CloseList(poll);
        Previous_.resize(length);
        for (std::size_t depth = shared; depth < length; ++depth) {
            if (depth % TStopPoll::Interval == 0) poll.Check();
            const std::uint8_t c = format::FoldLetter(static_cast<std::uint8_t>(word[depth]));
            if (letters == depth && common::IsLetter(c)) ++letters;
            Previous_[depth] = static_cast<char>(c);
            if (depth == ListStart_.size()) ListStart_.push_back(static_cast<std::uint32_t>(Open_.size()));
            Open_.push_back(TOpenNode{0, static_cast<std::uint32_t>(NodeCount++), c, false});
        }
        Open_.back().EndOfWord = true;
        PreviousLetters_ = letters;
    }
    if (letters < length) ++NonLetterWords;
    return true;
}

TNodeClasses TSortedGraphBuilder::Finish(TStopPoll& poll) {
    TNodeClasses classes;
    while (ListStart_.size() > 1) CloseList(poll);
    if (!ListStart_.empty()) {
        classes.RootClass = CloseList(poll);
        classes.RootList = 0;
    }
    TPageVector<std::uint32_t>().swap(Slots_);
    classes.Count = static_cast<std::uint32_t>(Classes_.size());
    classes.Classes = TPageArray<TClass>(Classes_.size());
    // In pieces, so that a stop is seen while a long list's classes move.
    constexpr std::size_t Piece = std::size_t{1} << 16;
    for (std::size_t done = 0; done < Classes_.size(); done += Piece) {
        poll.Check();
        std::memcpy(classes.Classes.Get() + done, Classes_.data() + done,
                    std::min(Piece, Classes_.size() - done) * sizeof(TClass));
    }
    TPageVector<TClass>().swap(Classes_);
    return classes;
}

}  // namespace dictconv::builder
