// Building the node classes from words in byte order.
#include "SortedGraph.h"

#include <algorithm>
#include <utility>

#include "dictconv/Errors.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

namespace {

void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace

void RefuseTooManyRecords(const std::string& dictionaryName) {
    throw EBuildError("Dictionary too large: more than " + std::to_string(format::MaxChildIndex) +
                            " records, the format holds at most " + std::to_string(format::MaxChildIndex),
                        dictionaryName);
}

// A graph is refused before it passes the format's records, so its table is
// never made for more classes than that: a larger one would only spread the
// classes over more pages, every one of them touched.
TSortedGraphBuilder::TSortedGraphBuilder(std::string dictionaryName, std::size_t expectedClasses, bool part)
    : DictionaryName_(std::move(dictionaryName)),
      Part_(part),
      Table_(std::min<std::size_t>(expectedClasses, format::MaxChildIndex)) {
    // A part's arrays grow as needed: the parts are many, and their pages
    // may be huge ones.
    if (!Part_) {
        Keys_.reserve(format::MaxChildIndex);
        HeadClasses_.reserve(format::MaxChildIndex);
    }
}

std::uint32_t TSortedGraphBuilder::Intern(const TClassKey& key, std::uint64_t hash, TStopPoll& poll) {
    const auto newId = static_cast<std::uint32_t>(Keys_.size() + 1);
    const std::uint32_t id = Table_.Intern(
        hash, newId, [&](std::uint32_t found) { return Keys_[found - 1] == key; },
        [&](std::uint64_t* hashOf) { ContentHashes(hashOf, poll); }, poll);
    if (id == newId) {
        if (Keys_.size() == format::MaxChildIndex) RefuseTooManyRecords(DictionaryName_);
        Keys_.push_back(key);
        HeadClasses_.push_back(0);
    }
    return id;
}

// The hashes are worked out again from the keys, children first, as ids
// come: a class's key names only classes made before it.
void TSortedGraphBuilder::ContentHashes(std::uint64_t* hashOf, TStopPoll& poll) const {
    const std::size_t count = Keys_.size();
    for (std::size_t i = 0; i < count; ++i) {
        poll.Step();
        const TClassKey key = Keys_[i];
        const std::uint32_t child = key.ChildClass();
        const std::uint32_t next = key.NextClass();
        hashOf[i] = TClassTable::Hash(key.Meta(), child == 0 ? 0 : hashOf[child - 1], next == 0 ? 0 : hashOf[next - 1]);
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
    std::uint32_t next = 0;
    Members_.clear();
    for (std::size_t i = Open_.size(); i-- > start;) {
        poll.Step();
        const TOpenNode& n = Open_[i];
        const std::uint32_t meta = Meta(n);
        next = Intern(TClassKey(meta, n.ChildClass, next), Hashes_[i], poll);
        Members_.push_back(next);
    }
    for (const std::uint32_t id : Members_) HeadClasses_[id - 1] = next;
    Open_.resize(start);
    ListStart_.pop_back();
    if (!Open_.empty()) Open_.back().ChildClass = next;
    return next;
}

std::uint32_t TSortedGraphBuilder::CloseListsBelow(std::size_t depth, TStopPoll& poll) {
    if (ListStart_.size() <= depth) return 0;
    if (Hashes_.size() < Open_.size()) Hashes_.resize(Open_.size());
    const bool prefetch = Table_.Large();
    std::size_t end = Open_.size();
    for (std::size_t list = ListStart_.size(); list-- > depth;) {
        const std::size_t start = ListStart_[list];
        std::uint64_t next = 0;
        for (std::size_t i = end; i-- > start;) {
            next = TClassTable::Hash(Meta(Open_[i]), Open_[i].ChildHash, next);
            Hashes_[i] = next;
            if (prefetch) Table_.Prefetch(next);
        }
        if (start > 0) Open_[start - 1].ChildHash = next;
        end = start;
    }
    // Then the classes the slots name, for the keys to compare.
    if (prefetch) {
        for (std::size_t i = end; i < Open_.size(); ++i) {
            const std::uint32_t candidate = Table_.Candidate(Hashes_[i]);
            if (candidate != 0) Prefetch(&Keys_[candidate - 1]);
        }
    }
    std::uint32_t head = 0;
    while (ListStart_.size() > depth) head = CloseList(poll);
    return head;
}

void TSortedGraphBuilder::AddNextWord(std::uint32_t shared, std::string_view word, TStopPoll& poll) {
    CloseListsBelow(shared + 1, poll);
    const std::size_t length = word.size();
    for (std::size_t depth = shared; depth < length; ++depth) {
        if (depth % TStopPoll::Interval == 0) poll.Check();
        if (depth == ListStart_.size()) ListStart_.push_back(static_cast<std::uint32_t>(Open_.size()));
        Open_.push_back(TOpenNode{0, static_cast<std::uint8_t>(word[depth]), false, 0});
    }
    NodeCount += static_cast<std::int64_t>(length - shared);
    Open_.back().EndOfWord = true;
}

TNodeClasses TSortedGraphBuilder::Finish(TStopPoll& poll) {
    TNodeClasses classes;
    CloseListsBelow(1, poll);
    if (!ListStart_.empty()) classes.RootClass = CloseListsBelow(0, poll);
    Table_.Clear();
    classes.Count = static_cast<std::uint32_t>(Keys_.size());
    classes.Keys = std::move(Keys_);
    classes.HeadClasses = std::move(HeadClasses_);
    return classes;
}

void TSortedGraphBuilder::FinishPart(TStopPoll& poll) {
    CloseListsBelow(1, poll);
    Table_.Clear();
}

// The part's classes come children first (a key names only classes made
// before it), so each finds its class here once those of its child and next
// node have theirs; the content hashes are the same here, so the slots are
// asked for a few classes ahead. A class's representative in the whole graph
// lies in the last part that holds the class: its lists close last.
void TSortedGraphBuilder::Adopt(TSortedGraphBuilder& part, TStopPoll& poll) {
    const std::size_t count = part.Keys_.size();
    std::vector<std::uint32_t> ids(count + 1, 0);
    TPageVector<std::uint64_t> hashOf(count);
    part.ContentHashes(hashOf.data(), poll);
    const bool prefetch = Table_.Large();
    constexpr std::size_t Ahead = 16;
    for (std::size_t local = 1; local <= count; ++local) {
        poll.Step();
        if (prefetch && local + Ahead <= count) Table_.Prefetch(hashOf[local + Ahead - 1]);
        const TClassKey key = part.Keys_[local - 1];
        const TClassKey mapped(key.Meta(), ids[key.ChildClass()], ids[key.NextClass()]);
        ids[local] = Intern(mapped, hashOf[local - 1], poll);
    }
    for (std::size_t local = 1; local <= count; ++local) {
        poll.Step();
        HeadClasses_[ids[local] - 1] = ids[part.HeadClasses_[local - 1]];
    }
    // The part's top-level node joins the top-level list.
    const TOpenNode& top = part.Open_.front();
    if (ListStart_.empty()) ListStart_.push_back(0);
    Open_.push_back(TOpenNode{ids[top.ChildClass], top.Letter, top.EndOfWord, top.ChildHash});
    NodeCount += part.NodeCount;
    TPageVector<TClassKey>().swap(part.Keys_);
    TPageVector<std::uint32_t>().swap(part.HeadClasses_);
}

}  // namespace dictconv::builder
