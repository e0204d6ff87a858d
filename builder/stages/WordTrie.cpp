// The letter trie: insertion, building from pieces, and the preorder layout.
#include "WordTrie.h"

#include <algorithm>
#include <utility>

#include "Letters.h"
#include "TaskRunner.h"
#include "dictconv/Errors.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

namespace {

// Lists at least this long get a table, while the tables stay within a few
// bytes per node.
constexpr int WideListLength = 10;
constexpr std::size_t WideBytesPerNode = 6;
constexpr std::size_t MaxChildTables = 0xFFFF;

}  // namespace

TWordTrie::TWordTrie(std::string wordListName) : WordListName_(std::move(wordListName)) {
    for (int letter = 0; letter < 256; ++letter) Buckets_[letter].Letter = static_cast<std::uint8_t>(letter);
}

void TWordTrie::ThrowTooLarge() const {
    throw EBuildError(
        "Word list too large: its letter trie needs more than " + std::to_string(MaxNodes) + " nodes", WordListName_);
}

// Gives a node with a long child list a table of its children by letter.
void TWordTrie::MakeChildTable(TBucket& bucket, std::uint32_t parent) {
    if (bucket.ChildTables.size() >= MaxChildTables ||
        (bucket.ChildTables.size() + 1) * sizeof(TChildTable) > bucket.Nodes.size() * WideBytesPerNode)
        return;
    auto table = std::make_unique<TChildTable>();
    table->fill(NoNode);
    for (std::uint32_t node = bucket.Nodes[parent].Child; node != NoNode; node = bucket.Nodes[node].Next)
        (*table)[bucket.Nodes[node].Letter] = node;
    bucket.ChildTables.push_back(std::move(table));
    bucket.Nodes[parent].Wide = static_cast<std::uint16_t>(bucket.ChildTables.size());
}

// Finds the child of parent that carries letter, or puts a new one into the
// list at its place in letter order.
std::uint32_t TWordTrie::InsertChild(TBucket& bucket, std::uint32_t parent, std::uint8_t letter) {
    TPageVector<TDawgNode>& nodes = bucket.Nodes;
    const auto newNode = [&](std::uint32_t next) {
        if (nodes.size() >= MaxNodes) ThrowTooLarge();
        nodes.push_back(TDawgNode{letter, false, 0, NoNode, next});
        return static_cast<std::uint32_t>(nodes.size() - 1);
    };
    if (nodes[parent].Wide != 0) {
        TChildTable& table = *bucket.ChildTables[nodes[parent].Wide - 1];
        if (table[letter] != NoNode) return table[letter];
        // The nearest smaller letter present is the new node's predecessor.
        int before = letter - 1;
        while (before >= 0 && table[before] == NoNode) --before;
        const std::uint32_t node = newNode(before < 0 ? nodes[parent].Child : nodes[table[before]].Next);
        if (before < 0) nodes[parent].Child = node;
        else nodes[table[before]].Next = node;
        table[letter] = node;
        return node;
    }
    std::uint32_t previous = NoNode;
    std::uint32_t current = nodes[parent].Child;
    int steps = 0;
    while (current != NoNode && nodes[current].Letter < letter) {
        previous = current;
        current = nodes[current].Next;
        ++steps;
    }
    std::uint32_t node = current;
    if (current == NoNode || nodes[current].Letter != letter) {
        node = newNode(current);
        if (previous != NoNode) nodes[previous].Next = node;
        else nodes[parent].Child = node;
    }
    if (steps >= WideListLength) MakeChildTable(bucket, parent);
    return node;
}

// Adds a word to its bucket's subtrie, letter by letter, keeping each list in
// ascending order; walks only the part not shared with the previous word.
// Returns the number of nodes added.
std::uint32_t TWordTrie::AddWord(TBucket& bucket, std::string_view word, TStopPoll& poll) {
    const std::size_t nodesBefore = bucket.Nodes.size();
    if (bucket.Nodes.empty()) {
        bucket.Nodes.push_back(TDawgNode{bucket.Letter, false, 0, NoNode, NoNode});
        bucket.PrevWord.assign(1, static_cast<char>(bucket.Letter));
        bucket.PrevPath.assign(1, 0);
        bucket.PrevLetters = common::IsLetter(bucket.Letter) ? 1 : 0;
    }
    poll.Step();
    const std::size_t length = word.size();
    const std::size_t shared = std::min(length, bucket.PrevWord.size());
    std::size_t depth = 1;  // the first letter is the bucket's
    while (depth < shared && format::FoldLetter(static_cast<std::uint8_t>(word[depth])) ==
                                 static_cast<std::uint8_t>(bucket.PrevWord[depth]))
        ++depth;
    bucket.PrevWord.resize(length);
    // The path grows with the walk, so that a long word's is never cleared first.
    bucket.PrevPath.resize(depth);

    // The shared part's letters are the previous word's.
    std::size_t letters = std::min(bucket.PrevLetters, depth);
    std::uint32_t parent = bucket.PrevPath[depth - 1];
    for (; depth < length; ++depth) {
        if (depth % TStopPoll::Interval == 0) poll.Check();
        const std::uint8_t c = format::FoldLetter(static_cast<std::uint8_t>(word[depth]));
        if (letters == depth && common::IsLetter(c)) ++letters;
        bucket.PrevWord[depth] = static_cast<char>(c);
        std::uint32_t node;
        if (bucket.Nodes[parent].Child == NoNode && bucket.Nodes.size() > nodesBefore) {
            // Below a node this word made, every node is new: no list to search.
            if (bucket.Nodes.size() >= MaxNodes) node = InsertChild(bucket, parent, c);
            else {
                bucket.Nodes.push_back(TDawgNode{c, false, 0, NoNode, NoNode});
                node = static_cast<std::uint32_t>(bucket.Nodes.size() - 1);
                bucket.Nodes[parent].Child = node;
            }
        } else {
            node = InsertChild(bucket, parent, c);
        }
        bucket.PrevPath.push_back(node);
        parent = node;
    }
    bucket.PrevLetters = letters;
    if (letters < length) ++bucket.NonLetterWords;
    TDawgNode& last = bucket.Nodes[bucket.PrevPath[length - 1]];
    if (last.EndOfWord) ++bucket.Duplicates;
    last.EndOfWord = true;
    return static_cast<std::uint32_t>(bucket.Nodes.size() - nodesBefore);
}

void TWordTrie::ReleaseBuildState(TBucket& bucket) {
    std::vector<std::unique_ptr<TChildTable>>().swap(bucket.ChildTables);
    std::string().swap(bucket.PrevWord);
    std::vector<std::uint32_t>().swap(bucket.PrevPath);
}

void TWordTrie::FinishAdding() {
    for (TBucket& bucket : Buckets_) ReleaseBuildState(bucket);
}

// Builds one bucket's subtrie from its words, in the order they were read.
void TWordTrie::BuildBucket(TBucket& bucket, const TConversionProgress& progress) {
    TStopPoll poll(progress);
    std::size_t bytes = 0;
    for (const std::string_view part : bucket.Parts) bytes += part.size();
    bucket.Nodes.reserve(bytes);
    for (std::string_view words : bucket.Parts) {
        while (!words.empty()) {
            const std::size_t end = words.find('\n');
            bucket.NewNodes.push_back(AddWord(bucket, words.substr(0, end), poll));
            words.remove_prefix(end + 1);
        }
    }
    ReleaseBuildState(bucket);
}

void TWordTrie::AddPieces(const std::vector<TPiece>& pieces, unsigned threads, TConversionProgress& progress) {
    for (const TPiece& piece : pieces)
        for (int letter = 0; letter < 256; ++letter)
            if (!piece.Words[letter].empty()) Buckets_[letter].Parts.push_back(piece.Words[letter]);
    // Largest buckets first, so that the threads finish together.
    std::vector<TBucket*> order;
    for (TBucket& bucket : Buckets_)
        if (!bucket.Parts.empty()) order.push_back(&bucket);
    const auto size = [](const TBucket* bucket) {
        std::size_t bytes = 0;
        for (const std::string_view part : bucket->Parts) bytes += part.size();
        return bytes;
    };
    std::sort(order.begin(), order.end(), [&](const TBucket* a, const TBucket* b) { return size(a) > size(b); });
    RunTasks(order.size(), threads, [&](std::size_t i) { BuildBucket(*order[i], progress); }, [] {});

    TStopPoll poll(progress);
    std::array<std::size_t, 256> countAt{};  // each bucket's next word
    for (const TPiece& piece : pieces) {
        std::array<std::size_t, 256> wordAt{};
        for (const std::uint8_t letter : piece.Order) {
            poll.Step();
            const std::string_view words = piece.Words[letter];
            const std::size_t end = words.find('\n', wordAt[letter]);
            if (NodeCount % 100 == 0) progress.ShowStatus(std::string(words.substr(wordAt[letter], end - wordAt[letter])));
            wordAt[letter] = end + 1;
            NodeCount += Buckets_[letter].NewNodes[countAt[letter]++];
        }
    }
    for (TBucket& bucket : Buckets_) {
        std::vector<std::string_view>().swap(bucket.Parts);
        TPageVector<std::uint32_t>().swap(bucket.NewNodes);
    }
}

void TWordTrie::CheckSize() const {
    if (static_cast<std::uint64_t>(NodeCount) > MaxNodes) ThrowTooLarge();
}

std::int64_t TWordTrie::Duplicates() const {
    std::int64_t count = 0;
    for (const TBucket& bucket : Buckets_) count += bucket.Duplicates;
    return count;
}

std::int64_t TWordTrie::NonLetterWords() const {
    std::int64_t count = 0;
    for (const TBucket& bucket : Buckets_) count += bucket.NonLetterWords;
    return count;
}

std::vector<TPreorderTrie::TSubtrie> TWordTrie::Subtries() const {
    std::vector<TPreorderTrie::TSubtrie> subtries;
    std::uint32_t start = 0;
    for (const TBucket& bucket : Buckets_) {
        if (bucket.Nodes.empty()) continue;
        const auto size = static_cast<std::uint32_t>(bucket.Nodes.size());
        subtries.push_back({start, start + size, bucket.Letter});
        start += size;
    }
    return subtries;
}

TPreorderTrie TWordTrie::StartPreorderLayout() const {
    TPreorderTrie preorder;
    preorder.Subtries = Subtries();
    preorder.Nodes = TPageArray<TPreorderNode>(static_cast<std::size_t>(NodeCount));
    const auto& subtries = preorder.Subtries;
    for (std::size_t i = 0; i < subtries.size(); ++i) {
        const TDawgNode& top = Buckets_[subtries[i].Letter].Nodes[0];
        preorder.Nodes[subtries[i].Top] = TPreorderNode{
            i + 1 < subtries.size() ? subtries[i + 1].Top : NoNode, 0, top.Letter,
            static_cast<std::uint8_t>((top.EndOfWord ? EndOfWordFlag : 0) | (top.Child != NoNode ? HasChildFlag : 0))};
    }
    preorder.RootList = subtries.empty() ? NoNode : 0;
    return preorder;
}

// Lays the subtrie out in preorder with a stack of the lists under way, so
// that no recursion grows with the word length.
void TWordTrie::LayOutInPreorder(const TPreorderTrie::TSubtrie& subtrie, TPreorderTrie& preorder,
                                 const TConversionProgress& progress) {
    struct TFrame {
        std::uint32_t Cursor;    // the next node of the list, in the bucket
        std::uint32_t Head;      // the list's first node, in preorder
        std::uint32_t Previous;  // the list's last node laid out so far
    };
    TBucket& bucket = Buckets_[subtrie.Letter];
    const TPageVector<TDawgNode>& nodes = bucket.Nodes;
    TStopPoll poll(progress);
    std::vector<TFrame> frames;
    std::uint32_t next = subtrie.Top + 1;
    if (nodes[0].Child != NoNode) frames.push_back({nodes[0].Child, next, NoNode});
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        if (frame.Cursor == NoNode) {
            frames.pop_back();
            continue;
        }
        poll.Step();
        const TDawgNode& n = nodes[frame.Cursor];
        const std::uint32_t id = next++;
        preorder.Nodes[id] = TPreorderNode{NoNode, frame.Head, n.Letter,
                                           static_cast<std::uint8_t>((n.EndOfWord ? EndOfWordFlag : 0) |
                                                                     (n.Child != NoNode ? HasChildFlag : 0))};
        if (frame.Previous != NoNode) preorder.Nodes[frame.Previous].Next = id;
        frame.Previous = id;
        frame.Cursor = n.Next;
        if (n.Child != NoNode) frames.push_back({n.Child, id + 1, NoNode});
    }
    TPageVector<TDawgNode>().swap(bucket.Nodes);
}

}  // namespace dictconv::builder
