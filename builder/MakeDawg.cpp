// The conversion run: reads the word list into a letter trie, finds the node
// lists that spell the same endings, numbers the lists to be stored and
// writes them as dictionary records.
#include "MakeDawg.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>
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
    std::uint32_t Child = NoNode;
    std::uint32_t Next = NoNode;
};
static_assert(sizeof(TDawgNode) == 12);

// Two nodes are equal when they have the same letter and word end, equal
// child lists and equal following nodes. Equal nodes have the same class:
// its key is the letter and word end with the classes of Child and Next, so
// one hash lookup per node, bottom-up, finds every group of equal nodes. The
// height of a node is a function of its class, so equal classes also mean
// equal heights.
struct TClassKey {
    std::uint32_t ChildClass;  // 0 for no child
    std::uint32_t NextClass;   // 0 for no following node
    std::uint32_t Meta;        // Letter | EndOfWord << 8

    friend bool operator==(const TClassKey&, const TClassKey&) = default;
};

// What the later phases need of a class (class ids start at 1).
struct TClassInfo {
    std::uint32_t Representative;  // the member stored in place of all others
    std::uint32_t Head;            // first node of the Representative's list
};

std::uint64_t HashKey(const TClassKey& key) {
    std::uint64_t x = (std::uint64_t{key.ChildClass} << 32 | key.NextClass) ^
                      (std::uint64_t{key.Meta} * 0x9E3779B97F4A7C15ull);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

// Open-addressing table of node classes: the groups that the merge files
// equal nodes into. Holds class ids; the keys live in Keys.
class TNodeBuckets {
public:
    explicit TNodeBuckets(std::uint64_t maxClasses) : MaxClasses_(maxClasses) {
        Keys.reserve(1024);
        Resize(1024);
    }

    // Returns the class of key, making a new one if there is none yet.
    std::uint32_t Intern(const TClassKey& key) {
        std::size_t slot = static_cast<std::size_t>(HashKey(key) >> Shift_);
        for (;;) {
            const std::uint32_t id = Slots_[slot];
            if (id == 0) break;
            if (Keys[id - 1] == key) return id;
            slot = (slot + 1) & Mask_;
        }
        Keys.push_back(key);
        const auto id = static_cast<std::uint32_t>(Keys.size());
        Slots_[slot] = id;
        if (Keys.size() * 2 > Slots_.size() && Keys.size() < MaxClasses_) Resize(Slots_.size() * 2);
        return id;
    }

    std::vector<TClassKey> Keys;

private:
    void Resize(std::size_t size) {
        std::vector<std::uint32_t>().swap(Slots_);
        Slots_.assign(size, 0);
        Mask_ = size - 1;
        Shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
        for (std::uint32_t id = 1; id <= Keys.size(); ++id) {
            std::size_t slot = static_cast<std::size_t>(HashKey(Keys[id - 1]) >> Shift_);
            while (Slots_[slot] != 0) slot = (slot + 1) & Mask_;
            Slots_[slot] = id;
        }
    }

    std::uint64_t MaxClasses_;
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
    void ComputeHeights();
    void CombineNodes();
    void ComputeOffsets(const std::string& dictionaryName);
    void NumberList(std::uint32_t head);
    void WriteNodes(MakeDawgIo::TDictionaryWriter& writer);
    void WriteNodeRecord(std::uint32_t node, std::uint8_t* out) const;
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

    // Set by ComputeHeights: every node's class, and each class's
    // representative and its list. Index is set by ComputeOffsets for the
    // representatives (-1 until numbered); the record of a node points at the
    // Index of its child's class.
    std::vector<std::uint32_t> NodeClass_;
    std::vector<TClassInfo> Classes_;
    std::vector<std::int32_t> Index_;
    // The lists in the order they are written, the top-level list last.
    std::vector<std::uint32_t> ListOrder_;
};

void TConversion::ProgressTick() {
    ++ProgressCount;
    ShowProgress(static_cast<std::int32_t>(ProgressCount * 100 / NodeCount));
}

std::uint32_t TConversion::NewNode(std::uint8_t letter, std::uint32_t next) {
    if (Nodes_.size() >= MaxNodes)
        throw EConvertError("Word list too large: its letter trie needs more than " +
                                std::to_string(MaxNodes) + " nodes",
                            WordListName_);
    Nodes_.push_back(TDawgNode{letter, false, NoNode, next});
    ++NodeCount;
    return static_cast<std::uint32_t>(Nodes_.size() - 1);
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
    bool fresh = false;  // parent was made by this word: its child list is empty
    for (; depth < length; ++depth) {
        const std::uint8_t c = FoldLetter(static_cast<std::uint8_t>(line[depth]));
        PrevWord_[depth] = static_cast<char>(c);
        std::uint32_t node;
        if (fresh) {
            node = NewNode(c, NoNode);
            Nodes_[parent].Child = node;
        } else {
            std::uint32_t previous = NoNode;
            std::uint32_t current = parent == NoNode ? RootList : Nodes_[parent].Child;
            while (current != NoNode && Nodes_[current].Letter < c) {
                previous = current;
                current = Nodes_[current].Next;
            }
            if (current != NoNode && Nodes_[current].Letter == c) {
                node = current;
            } else {
                node = NewNode(c, current);
                fresh = true;
                if (previous != NoNode) Nodes_[previous].Next = node;
                else if (parent == NoNode) RootList = node;
                else Nodes_[parent].Child = node;
            }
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
    MakeDawgIo::TTextReader reader;
    reader.Open(wordListName);
    // A word list of n bytes makes at most n nodes.
    if (reader.SizeHint() > 0) Nodes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(reader.SizeHint(), std::uint64_t{1} << 24)));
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
            const std::uint8_t c = FoldLetter(static_cast<std::uint8_t>(ch));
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
}

// Files every node into its class, children and following nodes first, and
// picks each class's representative: the member that the literal merge
// finds first in its bucket chain, i.e. the one that a walk of the trie in
// post-order (child list, then the node, then its following nodes) reaches
// last. One progress tick per node.
void TConversion::ComputeHeights() {
    NodeClass_.assign(Nodes_.size(), 0);
    TNodeBuckets buckets(Nodes_.size());
    Classes_.clear();

    // A frame per list being walked; Pending holds the nodes of the open lists
    // in order. When a list is done, its nodes are classified last to first,
    // so each node's following node has its class already. Recording a list's
    // representatives only after the subtrees of all its nodes changes no
    // choice: no node of a subtree below a list's node can equal a node of
    // that list or one before it (its following nodes would be lower).
    struct TFrame {
        std::uint32_t Cursor;
        std::uint32_t Head;
        std::size_t PendingBase;
    };
    std::vector<TFrame> frames;
    std::vector<std::uint32_t> pending;
    if (RootList != NoNode) frames.push_back({RootList, RootList, 0});
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        if (frame.Cursor != NoNode) {
            const std::uint32_t node = frame.Cursor;
            pending.push_back(node);
            frame.Cursor = Nodes_[node].Next;
            const std::uint32_t child = Nodes_[node].Child;
            if (child != NoNode) frames.push_back({child, child, pending.size()});
            continue;
        }
        const std::uint32_t head = frame.Head;
        const std::size_t base = frame.PendingBase;
        frames.pop_back();
        for (std::size_t i = pending.size(); i-- > base;) {
            const std::uint32_t node = pending[i];
            const TDawgNode& n = Nodes_[node];
            const TClassKey key{n.Child == NoNode ? 0 : NodeClass_[n.Child],
                                n.Next == NoNode ? 0 : NodeClass_[n.Next],
                                std::uint32_t{n.Letter} | (n.EndOfWord ? 256u : 0u)};
            const std::uint32_t id = buckets.Intern(key);
            NodeClass_[node] = id;
            if (id > Classes_.size()) Classes_.resize(id);
            Classes_[id - 1] = TClassInfo{node, head};
            ProgressTick();
        }
        pending.resize(base);
    }
}

// Reports the merge's 432 bucket slots. The groups of equal nodes and their
// representatives were settled while classifying.
void TConversion::CombineNodes() {
    constexpr int Slots = 16 * 27;
    for (int slot = 0; slot < Slots; ++slot) ShowProgress(slot * 100 / Slots);
}

// Numbers the node list starting at head with consecutive record numbers.
void TConversion::NumberList(std::uint32_t head) {
    for (std::uint32_t node = head; node != NoNode; node = Nodes_[node].Next) {
        const std::int64_t number = NextIndex++;
        const std::uint32_t id = NodeClass_[node];
        // Only representatives are pointed at; Index stays within 32 bits
        // because the size check below comes before any record is written.
        if (Classes_[id - 1].Representative == node)
            Index_[id - 1] = static_cast<std::int32_t>(std::min<std::int64_t>(number, std::numeric_limits<std::int32_t>::max()));
    }
    ListOrder_.push_back(head);
}

// Numbers the lists below the top-level list depth first, each when it is
// first reached, and then the top-level list itself, which takes the last
// numbers even when it was reached (and numbered) as a child list before.
void TConversion::ComputeOffsets(const std::string& dictionaryName) {
    Index_.assign(Classes_.size(), -1);
    ListOrder_.clear();
    if (RootList != NoNode) {
        ProgressTick();
        std::vector<std::uint32_t> cursors{RootList};
        while (!cursors.empty()) {
            const std::uint32_t node = cursors.back();
            if (node == NoNode) {
                cursors.pop_back();
                continue;
            }
            cursors.back() = Nodes_[node].Next;
            const std::uint32_t child = Nodes_[node].Child;
            if (child == NoNode) continue;
            const std::uint32_t id = NodeClass_[child];
            if (Index_[id - 1] >= 0) continue;
            ProgressTick();
            const std::uint32_t head = Classes_[id - 1].Head;
            NumberList(head);
            cursors.push_back(head);
        }
        NumberList(RootList);
    }
    const std::int64_t records = NextIndex - 1;
    if (records > DawgFormat::MaxChildIndex)
        throw EConvertError("Dictionary too large: " + std::to_string(records) + " records, the format holds at most " +
                                std::to_string(DawgFormat::MaxChildIndex),
                            dictionaryName);
    Stats_.StoredLists = static_cast<std::int64_t>(ListOrder_.size());
    Stats_.Records = records;
}

void TConversion::WriteNodeRecord(std::uint32_t node, std::uint8_t* out) const {
    const TDawgNode& n = Nodes_[node];
    const std::uint32_t childIndex = n.Child == NoNode ? 0 : static_cast<std::uint32_t>(Index_[NodeClass_[n.Child] - 1]);
    DawgFormat::StoreRecord(DawgFormat::PackRecord(childIndex, n.Next == NoNode, n.EndOfWord, n.Letter), out);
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
        for (std::uint32_t node = ListOrder_[i]; node != NoNode; node = Nodes_[node].Next) {
            WriteNodeRecord(node, list.data() + used);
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
