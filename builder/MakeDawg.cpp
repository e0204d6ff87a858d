// The conversion run: reads the word list into a letter trie, finds the node
// lists that spell the same endings, numbers the lists to be stored and
// writes them as dictionary records.
#include "MakeDawg.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "DawgFormat.h"
#include "FileIo.h"

namespace {

constexpr std::uint32_t NoNode = 0xFFFFFFFFu;
// Node indices stay below NoNode.
constexpr std::uint64_t MaxNodes = NoNode - 1;

// One letter node of the trie. A list is a chain through Next in ascending
// letter order, reached through its first node: the parent's Child, or
// RootList for the top-level list.
struct TDawgNode {
    std::uint8_t Letter = 0;
    bool EndOfWord = false;
    std::uint16_t Wide = 0;  // 1 + index of the node's child table, 0 if none
    std::uint32_t Child = NoNode;
    std::uint32_t Next = NoNode;
};
static_assert(sizeof(TDawgNode) == 12);

// A trie node in the preorder layout: its first child, if any, is the node
// right after it.
struct TPreorderNode {
    std::uint32_t Next;  // following node of the list, NoNode if none
    std::uint32_t Head;  // first node of the node's list
    std::uint8_t Letter;
    std::uint8_t Flags;
};
constexpr std::uint8_t EndOfWordFlag = 1;
constexpr std::uint8_t HasChildFlag = 2;

// A child table maps each letter to the child node that carries it, so that
// insertion below a node with a long child list needs no walk along it.
using TChildTable = std::array<std::uint32_t, 256>;
// Lists at least this long get a table, while the tables stay within a few
// bytes per node.
constexpr int WideListLength = 10;
constexpr std::size_t WideBytesPerNode = 6;
constexpr std::size_t MaxChildTables = 0xFFFF;

// Two nodes are equal when they have the same letter and word end, equal
// child lists and equal following nodes. Equal nodes have the same class: its
// key is the letter and word end with the classes of Child and Next, so one
// hash lookup per node, bottom-up, finds every group of equal nodes. A node's
// height follows from its class, so equal classes also mean equal heights.
struct TClassKey {
    std::uint32_t ChildClass;  // 0 for no child
    std::uint32_t NextClass;   // 0 for no following node
    std::uint32_t Meta;        // Letter | EndOfWord << 8

    friend bool operator==(const TClassKey&, const TClassKey&) = default;
};

// One class of equal nodes (ids start at 1). The class chain from a list's
// first node through NextClass spells the whole list, so once the classes
// are known the later phases need no trie.
struct TClass {
    TClassKey Key;
    // The representative's list: its first node (in preorder), which tells
    // copies of an equal list apart, and that node's class, where its chain
    // starts.
    std::uint32_t Head;
    std::uint32_t HeadClass;
};

std::uint64_t HashKey(const TClassKey& key) {
    std::uint64_t x = (std::uint64_t{key.ChildClass} << 32 | key.NextClass) ^
                      (std::uint64_t{key.Meta} * 0x9E3779B97F4A7C15ull);
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
}

// Open-addressing table of node classes: the groups that the merge files
// equal nodes into. Holds class ids; the keys live in Classes.
class TNodeBuckets {
public:
    explicit TNodeBuckets(std::vector<TClass>& classes) : Classes_(classes) { Resize(std::size_t{1} << 12); }

    // Returns the class of key, making a new one if there is none yet.
    std::uint32_t Intern(const TClassKey& key) {
        std::size_t slot = static_cast<std::size_t>(HashKey(key) >> Shift_);
        for (;;) {
            const std::uint32_t id = Slots_[slot];
            if (id == 0) break;
            if (Classes_[id - 1].Key == key) return id;
            slot = (slot + 1) & Mask_;
        }
        Classes_.push_back(TClass{key, NoNode, 0});
        const auto id = static_cast<std::uint32_t>(Classes_.size());
        Slots_[slot] = id;
        // Grow at 70% load.
        if (Classes_.size() * 10 > Slots_.size() * 7) Resize(Slots_.size() * 2);
        return id;
    }

private:
    void Resize(std::size_t size) {
        std::vector<std::uint32_t>().swap(Slots_);
        Slots_.assign(size, 0);
        Mask_ = size - 1;
        Shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
        for (std::uint32_t id = 1; id <= Classes_.size(); ++id) {
            std::size_t slot = static_cast<std::size_t>(HashKey(Classes_[id - 1].Key) >> Shift_);
            while (Slots_[slot] != 0) slot = (slot + 1) & Mask_;
            Slots_[slot] = id;
        }
    }

    std::vector<TClass>& Classes_;
    std::vector<std::uint32_t> Slots_;
    std::size_t Mask_ = 0;
    unsigned Shift_ = 64;
};

std::uint8_t FoldLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + 32) : c; }

// One conversion: the trie, the merge results and the progress of the phase
// under way. Made fresh for every run, so runs never share state.
class TConversion {
public:
    TConversion(TStatusProc status, TProgressProc progress, TConvertStats& stats)
        : Status_(std::move(status)), Progress_(std::move(progress)), Stats_(stats) {}

    void Run(const std::string& wordListName, const std::string& dictionaryName);

private:
    void ReadWordList(const std::string& wordListName);
    void AddWord(std::string_view line);
    std::uint32_t NewNode(std::uint8_t letter, std::uint32_t next);
    std::uint32_t InsertChild(std::uint32_t parent, std::uint8_t letter, bool& created);
    void MakeChildTable(std::uint32_t parent);
    void LayOutInPreorder();
    void ComputeHeights();
    void CombineNodes();
    void ComputeOffsets(const std::string& dictionaryName);
    void NumberList(std::uint32_t headClass, std::uint32_t head);
    void WriteNodes(MakeDawgIo::TDictionaryWriter& writer);
    std::uint32_t WriteNodeRecord(std::uint32_t nodeClass) const;
    void ProgressTick();
    void ShowStatus(const std::string& text) {
        if (Status_) Status_(text);
    }
    void ShowProgress(std::int32_t percent) {
        if (Progress_) Progress_(percent);
    }

    TStatusProc Status_;
    TProgressProc Progress_;
    TConvertStats& Stats_;
    std::string WordListName_;

    std::vector<TDawgNode> Nodes_;
    std::uint32_t RootList = NoNode;
    std::int64_t NodeCount = 0;
    std::int64_t ProgressCount = 0;
    std::int64_t NextIndex = 1;

    // The previous word, folded, and the nodes spelling it: a word that
    // begins like the one before starts its walk where their paths part.
    std::string PrevWord_;
    std::vector<std::uint32_t> PrevPath_;
    // Child tables of the top-level list and of nodes with long child lists.
    TChildTable RootTable_;
    std::vector<std::unique_ptr<TChildTable>> ChildTables_;

    // The trie in preorder, made by LayOutInPreorder for ComputeHeights.
    std::vector<TPreorderNode> Preorder_;
    // Set by ComputeHeights: the classes, and the top-level list's.
    std::vector<TClass> Classes_;
    std::uint32_t RootClass_ = 0;
    // Set by ComputeOffsets: the record number of each class's representative
    // (-1 until numbered), and the lists in the order they are written, as
    // the class of their first node, the top-level list last.
    std::vector<std::int32_t> Index_;
    std::vector<std::uint32_t> ListOrder_;
};

void TConversion::ProgressTick() {
    ++ProgressCount;
    ShowProgress(static_cast<std::int32_t>(ProgressCount * 100 / NodeCount));
}

std::uint32_t TConversion::NewNode(std::uint8_t letter, std::uint32_t next) {
    if (Nodes_.size() >= MaxNodes)
        throw EConvertError("Word list too large: its letter trie needs more than " + std::to_string(MaxNodes) + " nodes",
                            WordListName_);
    Nodes_.push_back(TDawgNode{letter, false, 0, NoNode, next});
    ++NodeCount;
    return static_cast<std::uint32_t>(Nodes_.size() - 1);
}

// Gives a node with a long child list a table of its children by letter.
void TConversion::MakeChildTable(std::uint32_t parent) {
    if (ChildTables_.size() >= MaxChildTables ||
        (ChildTables_.size() + 1) * sizeof(TChildTable) > Nodes_.size() * WideBytesPerNode)
        return;
    auto table = std::make_unique<TChildTable>();
    table->fill(NoNode);
    for (std::uint32_t node = Nodes_[parent].Child; node != NoNode; node = Nodes_[node].Next)
        (*table)[Nodes_[node].Letter] = node;
    ChildTables_.push_back(std::move(table));
    Nodes_[parent].Wide = static_cast<std::uint16_t>(ChildTables_.size());
}

// Finds the child of parent (NoNode: the top-level list) that carries letter,
// or puts a new one into the list at its place in letter order.
std::uint32_t TConversion::InsertChild(std::uint32_t parent, std::uint8_t letter, bool& created) {
    TChildTable* table = parent == NoNode            ? &RootTable_
                         : Nodes_[parent].Wide != 0 ? ChildTables_[Nodes_[parent].Wide - 1].get()
                                                    : nullptr;
    std::uint32_t& head = parent == NoNode ? RootList : Nodes_[parent].Child;
    if (table != nullptr) {
        const std::uint32_t found = (*table)[letter];
        if (found != NoNode) return found;
        // The nearest smaller letter present is the new node's predecessor.
        int before = letter - 1;
        while (before >= 0 && (*table)[before] == NoNode) --before;
        std::uint32_t next = before < 0 ? head : Nodes_[(*table)[before]].Next;
        const std::uint32_t node = NewNode(letter, next);  // may move Nodes_
        if (before < 0) (parent == NoNode ? RootList : Nodes_[parent].Child) = node;
        else Nodes_[(*table)[before]].Next = node;
        (*table)[letter] = node;
        created = true;
        return node;
    }
    std::uint32_t previous = NoNode;
    std::uint32_t current = head;
    int steps = 0;
    while (current != NoNode && Nodes_[current].Letter < letter) {
        previous = current;
        current = Nodes_[current].Next;
        ++steps;
    }
    if (current != NoNode && Nodes_[current].Letter == letter) {
        if (steps >= WideListLength) MakeChildTable(parent);
        return current;
    }
    const std::uint32_t node = NewNode(letter, current);  // may move Nodes_
    if (previous != NoNode) Nodes_[previous].Next = node;
    else Nodes_[parent].Child = node;
    created = true;
    if (steps >= WideListLength) MakeChildTable(parent);
    return node;
}

// Adds a word below the top-level list, letter by letter, keeping each list
// in ascending order; walks only the part not shared with the previous word.
void TConversion::AddWord(std::string_view line) {
    const std::size_t length = line.size();
    const std::size_t shared = std::min(length, PrevWord_.size());
    std::size_t depth = 0;
    while (depth < shared && FoldLetter(static_cast<std::uint8_t>(line[depth])) ==
                                 static_cast<std::uint8_t>(PrevWord_[depth]))
        ++depth;
    PrevWord_.resize(length);
    if (PrevPath_.size() < length) PrevPath_.resize(length);

    std::uint32_t parent = depth == 0 ? NoNode : PrevPath_[depth - 1];
    bool created = false;  // once a node is new, all below it are new too
    for (; depth < length; ++depth) {
        const std::uint8_t c = FoldLetter(static_cast<std::uint8_t>(line[depth]));
        PrevWord_[depth] = static_cast<char>(c);
        std::uint32_t node;
        if (created) {
            node = NewNode(c, NoNode);
            Nodes_[parent].Child = node;
        } else {
            node = InsertChild(parent, c, created);
        }
        PrevPath_[depth] = node;
        parent = node;
    }
    TDawgNode& last = Nodes_[PrevPath_[length - 1]];
    if (last.EndOfWord) ++Stats_.DuplicateWords;
    last.EndOfWord = true;
}

void TConversion::ReadWordList(const std::string& wordListName) {
    WordListName_ = wordListName;
    RootTable_.fill(NoNode);
    MakeDawgIo::TTextReader reader;
    reader.Open(wordListName);
    // A word list of n bytes makes at most n nodes; pages never used of
    // what is reserved cost nothing.
    if (reader.SizeHint() > 0)
        Nodes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(reader.SizeHint(), std::uint64_t{1} << 26)));
    while (!reader.Eof()) {
        const MakeDawgIo::TLine line = reader.ReadLine();
        ++Stats_.LinesRead;
        if (line.ControlChar >= 0) {
            char message[96];
            std::snprintf(message, sizeof message, "Line %lld of the word list contains the control character 0x%02X",
                          static_cast<long long>(Stats_.LinesRead), static_cast<unsigned>(line.ControlChar));
            throw EConvertError(message, wordListName);
        }
        if (line.Text.empty()) {
            ++Stats_.EmptyLines;
            continue;
        }
        if (NodeCount % 100 == 0) ShowStatus(std::string(line.Text));
        ++Stats_.WordsAdded;
        Stats_.LongestWord = std::max<std::int64_t>(Stats_.LongestWord, static_cast<std::int64_t>(line.Text.size()));
        bool lettersOnly = true;
        for (const char ch : line.Text) {
            const auto c = static_cast<std::uint8_t>(ch | 0x20);
            lettersOnly &= (c >= 'a' && c <= 'z');
        }
        if (!lettersOnly && Stats_.NonLetterWords++ == 0) {
            Stats_.FirstNonLetterLine = Stats_.LinesRead;
            Stats_.FirstNonLetterWord = std::string(line.Text);
        }
        AddWord(line.Text);
    }
    reader.Close();
    Stats_.TrieNodes = NodeCount;
    std::string().swap(PrevWord_);
    std::vector<std::uint32_t>().swap(PrevPath_);
    std::vector<std::unique_ptr<TChildTable>>().swap(ChildTables_);
}

// Lays the trie out again in preorder (a node, its subtree, then its
// following nodes), so that a node's first child is the node after it and
// the classifying pass can run straight through the array.
void TConversion::LayOutInPreorder() {
    Preorder_.resize(Nodes_.size());
    struct TFrame {
        std::uint32_t Cursor;    // the next node of the list, in the old layout
        std::uint32_t Head;      // the list's first node, in preorder
        std::uint32_t Previous;  // the list's last node laid out so far
    };
    std::vector<TFrame> frames;
    std::uint32_t next = 0;
    if (RootList != NoNode) frames.push_back({RootList, 0, NoNode});
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        if (frame.Cursor == NoNode) {
            frames.pop_back();
            continue;
        }
        const TDawgNode& n = Nodes_[frame.Cursor];
        const std::uint32_t id = next++;
        Preorder_[id] = TPreorderNode{NoNode, frame.Head, n.Letter,
                                      static_cast<std::uint8_t>((n.EndOfWord ? EndOfWordFlag : 0) |
                                                                (n.Child != NoNode ? HasChildFlag : 0))};
        if (frame.Previous != NoNode) Preorder_[frame.Previous].Next = id;
        frame.Previous = id;
        frame.Cursor = n.Next;
        if (n.Child != NoNode) frames.push_back({n.Child, id + 1, NoNode});
    }
    std::vector<TDawgNode>().swap(Nodes_);
}

// Files every node into its class, children and following nodes first, and
// records each class's representative: the member that the literal merge
// finds first in its bucket chain, i.e. the one that a walk of the trie in
// post-order reaches last. Members of a class have equal heights, so none is
// below another; for such nodes post-order and preorder agree, so the
// representative is the member met first when going backwards through the
// preorder layout. One progress tick per node. Releases the trie.
void TConversion::ComputeHeights() {
    LayOutInPreorder();
    Classes_.clear();
    // There are at most as many classes as nodes; pages never used of what is
    // reserved cost nothing.
    Classes_.reserve(static_cast<std::size_t>(NodeCount));
    TNodeBuckets buckets(Classes_);
    std::vector<std::uint32_t> nodeClass(Preorder_.size());
    for (std::size_t i = Preorder_.size(); i-- > 0;) {
        const TPreorderNode& n = Preorder_[i];
        const TClassKey key{(n.Flags & HasChildFlag) != 0 ? nodeClass[i + 1] : 0,
                            n.Next == NoNode ? 0 : nodeClass[n.Next],
                            std::uint32_t{n.Letter} | ((n.Flags & EndOfWordFlag) != 0 ? 256u : 0u)};
        const std::size_t before = Classes_.size();
        const std::uint32_t id = buckets.Intern(key);
        if (Classes_.size() != before) Classes_[id - 1].Head = n.Head;
        nodeClass[i] = id;
        ProgressTick();
    }
    for (TClass& c : Classes_) c.HeadClass = nodeClass[c.Head];
    RootClass_ = nodeClass.empty() ? 0 : nodeClass[0];
    std::vector<TPreorderNode>().swap(Preorder_);
}

// Reports the merge's 432 bucket slots. The groups of equal nodes and their
// representatives were settled while classifying.
void TConversion::CombineNodes() {
    constexpr int Slots = 16 * 27;
    for (int slot = 0; slot < Slots; ++slot) ShowProgress(slot * 100 / Slots);
}

// Numbers a list, given by the class of its first node and that node, with
// consecutive record numbers; a node of it that represents its class gives
// the class its number.
void TConversion::NumberList(std::uint32_t headClass, std::uint32_t head) {
    for (std::uint32_t id = headClass; id != 0; id = Classes_[id - 1].Key.NextClass) {
        const std::int64_t number = NextIndex++;
        // Numbers beyond the format's range are refused before anything uses
        // them; until then they need only stay non-negative.
        if (Classes_[id - 1].Head == head) Index_[id - 1] = static_cast<std::int32_t>(std::min<std::int64_t>(number, 0x7FFFFFFF));
    }
    ListOrder_.push_back(headClass);
}

// Numbers the lists below the top-level list depth first, each when it is
// first reached, and then the top-level list itself, which takes the last
// numbers even when it was reached (and numbered) as a child list before.
void TConversion::ComputeOffsets(const std::string& dictionaryName) {
    Index_.assign(Classes_.size(), -1);
    ListOrder_.clear();
    if (RootClass_ != 0) {
        ProgressTick();
        std::vector<std::uint32_t> cursors{RootClass_};
        while (!cursors.empty()) {
            const std::uint32_t id = cursors.back();
            if (id == 0) {
                cursors.pop_back();
                continue;
            }
            const TClassKey& key = Classes_[id - 1].Key;
            cursors.back() = key.NextClass;
            const std::uint32_t child = key.ChildClass;
            if (child == 0 || Index_[child - 1] >= 0) continue;
            ProgressTick();
            const TClass& target = Classes_[child - 1];
            NumberList(target.HeadClass, target.Head);
            cursors.push_back(target.HeadClass);
        }
        NumberList(RootClass_, 0);
    }
    const std::int64_t records = NextIndex - 1;
    if (records > DawgFormat::MaxChildIndex)
        throw EConvertError("Dictionary too large: " + std::to_string(records) + " records, the format holds at most " +
                                std::to_string(DawgFormat::MaxChildIndex),
                            dictionaryName);
    Stats_.StoredLists = static_cast<std::int64_t>(ListOrder_.size());
    Stats_.Records = records;
}

// Returns the record of a node of the given class.
std::uint32_t TConversion::WriteNodeRecord(std::uint32_t nodeClass) const {
    const TClassKey& key = Classes_[nodeClass - 1].Key;
    const std::uint32_t childIndex = key.ChildClass == 0 ? 0 : static_cast<std::uint32_t>(Index_[key.ChildClass - 1]);
    return DawgFormat::PackRecord(childIndex, key.NextClass == 0, (key.Meta & 256) != 0,
                                  static_cast<std::uint8_t>(key.Meta));
}

// Writes the numbered lists in their order, one progress tick per list as
// ComputeOffsets made them: the top-level list's tick comes first, its
// records last.
void TConversion::WriteNodes(MakeDawgIo::TDictionaryWriter& writer) {
    if (ListOrder_.empty()) return;
    ProgressTick();
    std::array<std::uint8_t, 256 * DawgFormat::RecordSize> list{};
    for (std::size_t i = 0; i < ListOrder_.size(); ++i) {
        const bool isTopLevel = i + 1 == ListOrder_.size();
        if (!isTopLevel) ProgressTick();
        std::size_t used = 0;
        for (std::uint32_t id = ListOrder_[i]; id != 0; id = Classes_[id - 1].Key.NextClass) {
            DawgFormat::StoreRecord(WriteNodeRecord(id), list.data() + used);
            used += DawgFormat::RecordSize;
        }
        writer.Write(list.data(), used);
    }
}

void TConversion::Run(const std::string& wordListName, const std::string& dictionaryName) {
    if (wordListName.empty()) throw EInOutError(3, wordListName);
    if (dictionaryName.empty()) throw EInOutError(3, dictionaryName);

    ReadWordList(wordListName);

    ShowStatus("Updating counts");
    ProgressCount = 0;
    ShowProgress(0);
    ComputeHeights();

    ShowStatus("Combining nodes");
    CombineNodes();

    NextIndex = 1;
    ShowStatus("Writing dictionary");
    MakeDawgIo::TDictionaryWriter writer;
    writer.Create(dictionaryName);
    std::uint8_t header[DawgFormat::RecordSize];
    DawgFormat::StoreRecord(DawgFormat::HeaderRecord, header);
    writer.Write(header, sizeof header);

    ShowStatus("Computing offsets");
    ProgressCount = 0;
    ShowProgress(0);
    ComputeOffsets(dictionaryName);

    ShowStatus("Writing nodes");
    ProgressCount = 0;
    ShowProgress(0);
    WriteNodes(writer);

    ShowProgress(-1);
    writer.Commit();
    Stats_.BytesWritten = static_cast<std::int64_t>(writer.BytesWritten());
    ShowStatus("Conversion complete.");
}

}  // namespace

EInOutError::EInOutError(int errorCode, std::string fileName)
    : std::runtime_error(InOutErrorMessage(errorCode)), ErrorCode(errorCode), FileName(std::move(fileName)) {}

EConvertError::EConvertError(const std::string& message, std::string fileName)
    : std::runtime_error(message), FileName(std::move(fileName)) {}

std::string InOutErrorMessage(int errorCode) {
    switch (errorCode) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        case 101: return "Disk full";
        case 106: return "Invalid numeric input";
        default: return "I/O error " + std::to_string(errorCode);
    }
}

TConvertStats ConvertWordListWithStats(const std::string& WordListName, const std::string& DictionaryName,
                                       TStatusProc Status, TProgressProc Progress) {
    TConvertStats stats;
    TConversion conversion(std::move(Status), std::move(Progress), stats);
    conversion.Run(WordListName, DictionaryName);
    return stats;
}

void ConvertWordList(const std::string& WordListName, const std::string& DictionaryName, TStatusProc Status,
                     TProgressProc Progress) {
    ConvertWordListWithStats(WordListName, DictionaryName, std::move(Status), std::move(Progress));
}
