// The conversion run: reads the word list into a letter trie, finds the node
// lists that spell the same endings, numbers the lists to be stored and
// writes them as dictionary records.
#include "MakeDawg.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "DawgFormat.h"
#include "Letters.h"
#include "PhaseTexts.h"
#include "FileIo.h"
#include "PageAllocator.h"

namespace {

using MakeDawgMemory::TPageAllocator;
using MakeDawgMemory::TPageArray;
template <typename T>
using TPageVector = std::vector<T, TPageAllocator<T>>;

constexpr std::uint32_t NoNode = 0xFFFFFFFFu;
// Node indices stay below NoNode.
constexpr std::uint64_t MaxNodes = NoNode - 1;

// One letter node of the trie. A list is a chain through Next in ascending
// letter order, reached through its first node: the parent's Child. Each
// bucket's Nodes[0] is a node of the top-level list (see RootList).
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
    // The class of the representative's list's first node: where the chain
    // of the list that is stored for this class starts.
    std::uint32_t HeadClass;
    // While classifying: 1 + the preorder number of the member furthest in
    // preorder, the representative (0 for an id never handed out). Then the
    // preorder number of the first node of the representative's list, which
    // tells copies of an equal list apart.
    std::uint32_t Head;
};

std::uint64_t HashKey(const TClassKey& key) {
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
// claimed by compare-and-swap, so that each key gets exactly one class.
class TNodeBuckets {
public:
    TNodeBuckets(std::size_t maxClasses, TClass* classes)
        : Classes_(classes), Size_(std::max<std::size_t>(1024, maxClasses / 7 * 10 + 16)) {
        Slots_.assign(Size_, 0);
    }

    // Class ids that one thread hands out, taken from the table in blocks so
    // that threads neither contend for a counter nor share the cache lines of
    // the classes they make.
    struct TIdBlock {
        std::uint32_t Next = 0;
        std::uint32_t End = 0;
    };
    static constexpr std::uint32_t IdBlockSize = 1024;

    // Returns the class of key, making one if there is none yet, and makes
    // the node at preorder number node the class's representative if it lies
    // further in preorder than the one before.
    std::uint32_t Intern(const TClassKey& key, std::uint32_t node, TIdBlock& ids) {
        std::size_t slot = static_cast<std::size_t>((HashKey(key) >> 32) * Size_ >> 32);
        std::uint32_t id;
        for (;;) {
            std::atomic_ref<std::uint32_t> cell(Slots_[slot]);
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
                    break;
                }
                id = expected;
            }
            while (id == Claimed) id = cell.load(std::memory_order_acquire);
            if (Classes_[id - 1].Key == key) break;
            if (++slot == Size_) slot = 0;
        }
        const std::uint32_t mine = node + 1;
        std::atomic_ref<std::uint32_t> representative(Classes_[id - 1].Head);
        std::uint32_t current = representative.load(std::memory_order_relaxed);
        while (current < mine && !representative.compare_exchange_weak(current, mine, std::memory_order_relaxed)) {
        }
        return id;
    }

    // Marks the ids of a block that were never handed out as unused.
    void Release(TIdBlock& ids) {
        for (; ids.Next != ids.End; ++ids.Next) Classes_[ids.Next - 1] = TClass{{0, 0, 0}, 0, 0};
    }

    // The ids handed out so far, those left unused among them included
    // (their Head is 0).
    std::uint32_t Count() const { return Count_.load(); }
    // How many classes the ids can reach for a given number of nodes.
    static std::size_t Capacity(std::size_t nodes, std::size_t blocks) { return nodes + blocks * IdBlockSize; }

private:
    static constexpr std::uint32_t Claimed = 0xFFFFFFFFu;  // a slot whose class is being written

    TClass* Classes_;
    std::size_t Size_;
    TPageVector<std::uint32_t> Slots_;
    std::atomic<std::uint32_t> Count_{0};
};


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
    std::uint32_t Start = 0;              // the top-level node's preorder number
};

// Runs task(i) for every i below count on up to threads threads while the
// calling thread calls idle() now and then (on one thread the tasks run on
// the calling thread itself); passes on the first exception of a task.
template <typename TTask, typename TIdle>
void RunTasks(std::size_t count, unsigned threads, TTask task, TIdle idle) {
    std::atomic<std::size_t> nextTask{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i; (i = nextTask.fetch_add(1)) < count;) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
                nextTask.store(count);
            }
        }
    };
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    if (workers <= 1) {
        work();
    } else {
        std::atomic<unsigned> running{workers};
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < workers; ++t) pool.emplace_back([&] {
            work();
            running.fetch_sub(1);
        });
        while (running.load() > 0) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    idle();
    if (failure) std::rethrow_exception(failure);
}

// What reading a stretch of lines saw; line numbers count from its start.
struct TLineTally {
    std::int64_t Lines = 0;
    std::int64_t EmptyLines = 0;
    std::int64_t Words = 0;
    std::int64_t Longest = 0;
    std::int64_t FirstNonLetterLine = 0;
    std::string FirstNonLetterWord;
    std::int64_t ControlLine = 0;  // the line with a control character, 0 if none
    int ControlChar = -1;

    // Counts a line; true when it holds a word to add, false for an empty
    // line or one with a control character (after which reading stops).
    bool Take(const MakeDawgIo::TLine& line) {
        ++Lines;
        if (line.ControlChar >= 0) {
            ControlLine = Lines;
            ControlChar = line.ControlChar;
            return false;
        }
        if (line.Text.empty()) {
            ++EmptyLines;
            return false;
        }
        ++Words;
        Longest = std::max<std::int64_t>(Longest, static_cast<std::int64_t>(line.Text.size()));
        // The builder counts such words; only the first is looked for here.
        if (FirstNonLetterLine == 0 && std::any_of(line.Text.begin(), line.Text.end(), [](char c) {
                return !IsLetter(FoldLetter(static_cast<std::uint8_t>(c)));
            })) {
            FirstNonLetterLine = Lines;
            FirstNonLetterWord = std::string(line.Text);
        }
        return true;
    }

    // Adds the tally of the lines that follow.
    void Append(const TLineTally& later) {
        if (FirstNonLetterLine == 0 && later.FirstNonLetterLine != 0) {
            FirstNonLetterLine = Lines + later.FirstNonLetterLine;
            FirstNonLetterWord = later.FirstNonLetterWord;
        }
        if (later.ControlLine != 0) {
            ControlLine = Lines + later.ControlLine;
            ControlChar = later.ControlChar;
        }
        Lines += later.Lines;
        EmptyLines += later.EmptyLines;
        Words += later.Words;
        Longest = std::max(Longest, later.Longest);
    }
};

// A piece of a word list read whole, split into lines by its own thread: its
// words by bucket, and the bucket of each word in order.
struct TPiece {
    std::size_t Begin = 0;
    std::size_t End = 0;
    TLineTally Tally;
    bool EndMark = false;  // byte 26 ended the input within the piece
    std::array<std::basic_string<char, std::char_traits<char>, TPageAllocator<char>>, 256> Words;  // each ended by '\n'
    std::vector<std::uint8_t> Order;
};

// One conversion: the trie, the merge results and the progress of the phase
// under way. Made fresh for every run, so runs never share state.
class TConversion {
public:
    TConversion(TStatusProc status, TProgressProc progress, TConvertStats& stats, const TConvertOptions& options)
        : Status_(std::move(status)),
          Progress_(std::move(progress)),
          Stats_(stats),
          Threads_(options.Threads != 0 ? options.Threads : std::clamp(std::thread::hardware_concurrency(), 1u, 8u)),
          ParallelFrom_(options.ParallelFrom),
          StopRequested_(options.StopRequested) {}

    void Run(const std::string& wordListName, const std::string& dictionaryName);

private:
    void ReadWordList(const std::string& wordListName);
    void ReadWhole(MakeDawgIo::TTextReader& reader, TLineTally& tally, std::exception_ptr& failure);
    void BuildBucket(TBucket& bucket);
    std::uint32_t AddWord(TBucket& bucket, std::string_view word);
    void ReleaseBuildState(TBucket& bucket);
    std::uint32_t InsertChild(TBucket& bucket, std::uint32_t parent, std::uint8_t letter);
    void MakeChildTable(TBucket& bucket, std::uint32_t parent);
    void LayOutInPreorder(TBucket& bucket);
    void ClassifyBucket(TBucket& bucket, TNodeBuckets& NodeBuckets);
    void ComputeHeights();
    void CombineNodes();
    void ComputeOffsets(const std::string& dictionaryName);
    void NumberList(std::uint32_t headClass, std::uint32_t head);
    void WriteNodes(MakeDawgIo::TDictionaryWriter& writer);
    std::uint32_t WriteNodeRecord(std::uint32_t nodeClass) const;
    void ProgressTick();
    void ProgressTicksUpTo(std::int64_t count);
    void ShowStatus(const std::string& text) {
        StopIfRequested();
        if (Status_) Status_(text);
    }
    void ShowProgress(std::int32_t percent) {
        StopIfRequested();
        if (Progress_) Progress_(percent);
    }
    // Ends the run once the caller has asked it to stop.
    void StopIfRequested() const {
        if (StopRequested_ != nullptr && StopRequested_->load(std::memory_order_relaxed))
            throw EConversionStopped("Conversion stopped", WordListName_);
    }
    // The buckets that have words, in letter order.
    std::vector<TBucket*> UsedBuckets();

    TStatusProc Status_;
    TProgressProc Progress_;
    TConvertStats& Stats_;
    unsigned Threads_;
    std::uint64_t ParallelFrom_;
    const std::atomic<bool>* StopRequested_;
    std::string WordListName_;

    std::array<TBucket, 256> Buckets_;
    std::int64_t NodeCount = 0;
    std::int64_t ProgressCount = 0;
    std::int64_t NextIndex = 1;

    // The trie in preorder, made by LayOutInPreorder for ComputeHeights, and
    // the class of each of its nodes.
    TPageArray<TPreorderNode> Preorder_;
    TPageArray<std::uint32_t> NodeClass_;
    std::atomic<std::int64_t> Classified_{0};
    // Set by ComputeHeights: the classes, and the top-level list's.
    TPageArray<TClass> Classes_;
    std::uint32_t ClassCount_ = 0;
    std::uint32_t RootClass_ = 0;
    // The top-level list's first node in preorder (NoNode for no words): the
    // buckets' top-level nodes in letter order make up that list.
    std::uint32_t RootList = NoNode;
    // Set by ComputeOffsets: the record number of each class's representative
    // (-1 until numbered), and the lists in the order they are written, by
    // the class of their first node, the top-level list last.
    TPageVector<std::int32_t> Index_;
    struct TStoredList {
        std::uint32_t HeadClass;
        std::uint32_t First;  // record number of its first node
    };
    TPageVector<TStoredList> ListOrder_;
};

void TConversion::ProgressTick() {
    ++ProgressCount;
    ShowProgress(static_cast<std::int32_t>(ProgressCount * 100 / NodeCount));
}

void TConversion::ProgressTicksUpTo(std::int64_t count) {
    while (ProgressCount < count) ProgressTick();
}

std::vector<TBucket*> TConversion::UsedBuckets() {
    std::vector<TBucket*> used;
    for (TBucket& bucket : Buckets_)
        if (!bucket.Nodes.empty()) used.push_back(&bucket);
    return used;
}

// Gives a node with a long child list a table of its children by letter.
void TConversion::MakeChildTable(TBucket& bucket, std::uint32_t parent) {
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
std::uint32_t TConversion::InsertChild(TBucket& bucket, std::uint32_t parent, std::uint8_t letter) {
    TPageVector<TDawgNode>& nodes = bucket.Nodes;
    const auto newNode = [&](std::uint32_t next) {
        if (nodes.size() >= MaxNodes)
            throw EConvertError("Word list too large: its letter trie needs more than " + std::to_string(MaxNodes) +
                                    " nodes",
                                WordListName_);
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
std::uint32_t TConversion::AddWord(TBucket& bucket, std::string_view word) {
    const std::size_t nodesBefore = bucket.Nodes.size();
    if (bucket.Nodes.empty()) {
        bucket.Nodes.push_back(TDawgNode{bucket.Letter, false, 0, NoNode, NoNode});
        bucket.PrevWord.assign(1, static_cast<char>(bucket.Letter));
        bucket.PrevPath.assign(1, 0);
        bucket.PrevLetters = IsLetter(bucket.Letter) ? 1 : 0;
    }
    const std::size_t length = word.size();
    const std::size_t shared = std::min(length, bucket.PrevWord.size());
    std::size_t depth = 1;  // the first letter is the bucket's
    while (depth < shared &&
           FoldLetter(static_cast<std::uint8_t>(word[depth])) == static_cast<std::uint8_t>(bucket.PrevWord[depth]))
        ++depth;
    bucket.PrevWord.resize(length);
    if (bucket.PrevPath.size() < length) bucket.PrevPath.resize(length);

    // The shared part's letters are the previous word's.
    std::size_t letters = std::min(bucket.PrevLetters, depth);
    std::uint32_t parent = bucket.PrevPath[depth - 1];
    for (; depth < length; ++depth) {
        const std::uint8_t c = FoldLetter(static_cast<std::uint8_t>(word[depth]));
        if (letters == depth && IsLetter(c)) ++letters;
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
        bucket.PrevPath[depth] = node;
        parent = node;
    }
    bucket.PrevLetters = letters;
    if (letters < length) ++bucket.NonLetterWords;
    TDawgNode& last = bucket.Nodes[bucket.PrevPath[length - 1]];
    if (last.EndOfWord) ++bucket.Duplicates;
    last.EndOfWord = true;
    return static_cast<std::uint32_t>(bucket.Nodes.size() - nodesBefore);
}

// Builds one bucket's subtrie from its words, in the order they were read.
void TConversion::BuildBucket(TBucket& bucket) {
    std::size_t bytes = 0;
    for (const std::string_view part : bucket.Parts) bytes += part.size();
    bucket.Nodes.reserve(bytes);
    for (std::string_view words : bucket.Parts) {
        while (!words.empty()) {
            const std::size_t end = words.find('\n');
            bucket.NewNodes.push_back(AddWord(bucket, words.substr(0, end)));
            words.remove_prefix(end + 1);
        }
    }
    ReleaseBuildState(bucket);
}

void TConversion::ReleaseBuildState(TBucket& bucket) {
    std::vector<std::unique_ptr<TChildTable>>().swap(bucket.ChildTables);
    std::string().swap(bucket.PrevWord);
    std::vector<std::uint32_t>().swap(bucket.PrevPath);
}

// Reads the word list into its buckets and builds their subtries, showing a
// line whenever the node count before it is a multiple of 100. A small list,
// or one of unknown size such as a pipe, is built line by line as it is read.
// A large one is read whole first and split into lines and built on several
// threads, and then the lines are shown that line-by-line building would have
// shown; a failure while reading then comes after the lines read before it.
void TConversion::ReadWordList(const std::string& wordListName) {
    WordListName_ = wordListName;
    for (int letter = 0; letter < 256; ++letter) Buckets_[letter].Letter = static_cast<std::uint8_t>(letter);
    TLineTally tally;
    std::exception_ptr failure;
    {
        MakeDawgIo::TTextReader reader;
        reader.Open(wordListName);
        if (Threads_ <= 1 || reader.SizeHint() < ParallelFrom_ || reader.SizeHint() == 0) {
            try {
                while (!reader.Eof()) {
                    const MakeDawgIo::TLine line = reader.ReadLine();
                    if (!tally.Take(line)) {
                        if (tally.ControlLine != 0) break;
                        continue;
                    }
                    if (NodeCount % 100 == 0) ShowStatus(std::string(line.Text));
                    NodeCount += AddWord(Buckets_[FoldLetter(static_cast<std::uint8_t>(line.Text[0]))], line.Text);
                }
                if (tally.ControlLine == 0) reader.Close();
            } catch (...) {
                failure = std::current_exception();
            }
            for (TBucket& bucket : Buckets_) ReleaseBuildState(bucket);
        } else {
            ReadWhole(reader, tally, failure);
        }
    }
    Stats_.LinesRead = tally.Lines;
    Stats_.EmptyLines = tally.EmptyLines;
    Stats_.WordsAdded = tally.Words;
    Stats_.LongestWord = tally.Longest;
    Stats_.FirstNonLetterLine = tally.FirstNonLetterLine;
    Stats_.FirstNonLetterWord = tally.FirstNonLetterWord;
    for (const TBucket& bucket : Buckets_) {
        Stats_.DuplicateWords += bucket.Duplicates;
        Stats_.NonLetterWords += bucket.NonLetterWords;
    }
    // A control character comes before any failure to read further.
    if (tally.ControlLine != 0) {
        char message[96];
        std::snprintf(message, sizeof message, "Line %lld of the word list contains the control character 0x%02X",
                      static_cast<long long>(tally.ControlLine), static_cast<unsigned>(tally.ControlChar));
        throw EConvertError(message, wordListName);
    }
    if (failure) std::rethrow_exception(failure);
    // Each bucket keeps below the limit by itself; together they may not.
    if (static_cast<std::uint64_t>(NodeCount) > MaxNodes)
        throw EConvertError("Word list too large: its letter trie needs more than " + std::to_string(MaxNodes) + " nodes",
                            WordListName_);
    Stats_.TrieNodes = NodeCount;
}

// Reads the opened word list whole, splits it into lines in pieces on several
// threads, builds the buckets, and shows the lines in their order. After a
// failure to read, the lines complete before it are taken, as line-by-line
// reading would have taken them, and failure holds the error.
void TConversion::ReadWhole(MakeDawgIo::TTextReader& reader, TLineTally& tally, std::exception_ptr& failure) {
    MakeDawgIo::TByteBuffer data;
    try {
        reader.ReadAll(data);
    } catch (...) {
        failure = std::current_exception();
        data.resize(MakeDawgIo::CompleteLinesLength(data.data(), data.size()));
    }

    const std::size_t count = data.size() < ParallelFrom_ ? 1 : std::size_t{Threads_} * 4;
    std::vector<TPiece> pieces(count);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        pieces[i].Begin = begin;
        begin = i + 1 == count ? data.size()
                               : std::max(begin, MakeDawgIo::NextLineStart(data.data(), data.size(), data.size() / count * (i + 1)));
        pieces[i].End = begin;
    }
    RunTasks(count, Threads_, [&](std::size_t i) {
        TPiece& piece = pieces[i];
        MakeDawgIo::TTextReader lines;
        lines.OpenMemory(data.data() + piece.Begin, piece.End - piece.Begin, piece.Begin == 0);
        while (!lines.Eof()) {
            const MakeDawgIo::TLine line = lines.ReadLine();
            if (!piece.Tally.Take(line)) {
                if (piece.Tally.ControlLine != 0) return;
                continue;
            }
            const std::uint8_t letter = FoldLetter(static_cast<std::uint8_t>(line.Text[0]));
            piece.Order.push_back(letter);
            piece.Words[letter].append(line.Text).push_back('\n');
        }
        piece.EndMark = lines.EndMarkSeen();
    }, [] {});
    // Only the pieces up to the first that ends the input count.
    std::size_t used = 0;
    while (used < count) {
        const TPiece& piece = pieces[used++];
        tally.Append(piece.Tally);
        if (piece.EndMark || piece.Tally.ControlLine != 0) break;
    }
    pieces.resize(used);
    MakeDawgIo::TByteBuffer().swap(data);
    if (tally.ControlLine == 0 && !failure) {
        try {
            reader.Close();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    for (TPiece& piece : pieces)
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
    RunTasks(order.size(), Threads_, [&](std::size_t i) { BuildBucket(*order[i]); }, [] {});

    std::array<std::size_t, 256> countAt{};  // each bucket's next word
    for (const TPiece& piece : pieces) {
        std::array<std::size_t, 256> wordAt{};
        for (const std::uint8_t letter : piece.Order) {
            const std::string_view words = piece.Words[letter];
            const std::size_t end = words.find('\n', wordAt[letter]);
            if (NodeCount % 100 == 0) ShowStatus(std::string(words.substr(wordAt[letter], end - wordAt[letter])));
            wordAt[letter] = end + 1;
            NodeCount += Buckets_[letter].NewNodes[countAt[letter]++];
        }
    }
    for (TBucket& bucket : Buckets_) {
        std::vector<std::string_view>().swap(bucket.Parts);
        TPageVector<std::uint32_t>().swap(bucket.NewNodes);
    }
}

// Lays a bucket's subtrie out again in preorder (a node, its subtree, then
// its following nodes) at its place in the whole trie's preorder, so that a
// node's first child is the node after it and the classifying pass can run
// straight through the array. Releases the bucket's nodes.
void TConversion::LayOutInPreorder(TBucket& bucket) {
    struct TFrame {
        std::uint32_t Cursor;    // the next node of the list, in the bucket
        std::uint32_t Head;      // the list's first node, in preorder
        std::uint32_t Previous;  // the list's last node laid out so far
    };
    const TPageVector<TDawgNode>& nodes = bucket.Nodes;
    std::vector<TFrame> frames;
    std::uint32_t next = bucket.Start + 1;
    if (nodes[0].Child != NoNode) frames.push_back({nodes[0].Child, next, NoNode});
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        if (frame.Cursor == NoNode) {
            frames.pop_back();
            continue;
        }
        const TDawgNode& n = nodes[frame.Cursor];
        const std::uint32_t id = next++;
        Preorder_[id] = TPreorderNode{NoNode, frame.Head, n.Letter,
                                      static_cast<std::uint8_t>((n.EndOfWord ? EndOfWordFlag : 0) |
                                                                (n.Child != NoNode ? HasChildFlag : 0))};
        if (frame.Previous != NoNode) Preorder_[frame.Previous].Next = id;
        frame.Previous = id;
        frame.Cursor = n.Next;
        if (n.Child != NoNode) frames.push_back({n.Child, id + 1, NoNode});
    }
    TPageVector<TDawgNode>().swap(bucket.Nodes);
}

// Classifies the nodes below a bucket's top-level node, last to first in
// preorder, so that a node's child and following nodes have their classes.
void TConversion::ClassifyBucket(TBucket& bucket, TNodeBuckets& NodeBuckets) {
    TNodeBuckets::TIdBlock ids;
    const std::uint32_t start = bucket.Start;
    const std::uint32_t end = start + static_cast<std::uint32_t>(bucket.Nodes.size());
    LayOutInPreorder(bucket);
    std::int64_t done = 0;
    for (std::uint32_t i = end; i-- > start + 1;) {
        const TPreorderNode& n = Preorder_[i];
        const TClassKey key{(n.Flags & HasChildFlag) != 0 ? NodeClass_[i + 1] : 0,
                            n.Next == NoNode ? 0 : NodeClass_[n.Next],
                            std::uint32_t{n.Letter} | ((n.Flags & EndOfWordFlag) != 0 ? 256u : 0u)};
        NodeClass_[i] = NodeBuckets.Intern(key, i, ids);
        if (++done == 4096) {
            Classified_.fetch_add(done, std::memory_order_relaxed);
            done = 0;
        }
    }
    Classified_.fetch_add(done, std::memory_order_relaxed);
    NodeBuckets.Release(ids);
}

// Files every node into its class, children and following nodes first, and
// records each class's representative: the member that the literal merge
// finds first in its bucket chain, i.e. the one that a walk of the trie in
// post-order reaches last. Members of a class have equal heights, so none is
// below another; for such nodes post-order and preorder agree, so the
// representative is the member furthest in preorder. The subtries below the
// top-level nodes are classified in parallel, the top-level list after them.
// One progress tick per node. Releases the trie.
void TConversion::ComputeHeights() {
    std::vector<TBucket*> used = UsedBuckets();
    std::uint32_t start = 0;
    for (TBucket* bucket : used) {
        bucket->Start = start;
        start += static_cast<std::uint32_t>(bucket->Nodes.size());
    }
    const auto count = static_cast<std::size_t>(NodeCount);
    Preorder_ = TPageArray<TPreorderNode>(count);
    NodeClass_ = TPageArray<std::uint32_t>(count);
    // At most one class per node, and ids left unused at the end of each
    // bucket's blocks; pages never used cost nothing.
    Classes_ = TPageArray<TClass>(TNodeBuckets::Capacity(count, used.size() + 1));
    TNodeBuckets NodeBuckets(count, Classes_.Get());
    for (std::size_t i = 0; i < used.size(); ++i) {
        const TDawgNode& top = used[i]->Nodes[0];
        Preorder_[used[i]->Start] = TPreorderNode{i + 1 < used.size() ? used[i + 1]->Start : NoNode, 0, top.Letter,
                                                  static_cast<std::uint8_t>((top.EndOfWord ? EndOfWordFlag : 0) |
                                                                            (top.Child != NoNode ? HasChildFlag : 0))};
    }

    std::vector<TBucket*> order = used;
    std::sort(order.begin(), order.end(), [](const TBucket* a, const TBucket* b) { return a->Nodes.size() > b->Nodes.size(); });
    const unsigned threads = static_cast<std::uint64_t>(NodeCount) * 8 < ParallelFrom_ ? 1 : Threads_;
    RunTasks(order.size(), threads, [&](std::size_t i) { ClassifyBucket(*order[i], NodeBuckets); },
             [&] { ProgressTicksUpTo(Classified_.load(std::memory_order_relaxed)); });

    TNodeBuckets::TIdBlock ids;
    for (std::size_t i = used.size(); i-- > 0;) {
        const std::uint32_t node = used[i]->Start;
        const TPreorderNode& n = Preorder_[node];
        const TClassKey key{(n.Flags & HasChildFlag) != 0 ? NodeClass_[node + 1] : 0,
                            n.Next == NoNode ? 0 : NodeClass_[n.Next],
                            std::uint32_t{n.Letter} | ((n.Flags & EndOfWordFlag) != 0 ? 256u : 0u)};
        NodeClass_[node] = NodeBuckets.Intern(key, node, ids);
        ProgressTick();
    }
    NodeBuckets.Release(ids);
    ClassCount_ = NodeBuckets.Count();
    for (std::uint32_t id = 0; id < ClassCount_; ++id) {
        TClass& nodeClass = Classes_[id];
        if (nodeClass.Head == 0) continue;
        nodeClass.Head = Preorder_[nodeClass.Head - 1].Head;
        nodeClass.HeadClass = NodeClass_[nodeClass.Head];
    }
    RootList = used.empty() ? NoNode : 0;
    RootClass_ = used.empty() ? 0 : NodeClass_[RootList];
    Preorder_.Reset();
    NodeClass_.Reset();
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
    const auto first = static_cast<std::uint32_t>(std::min<std::int64_t>(NextIndex, 0xFFFFFFFF));
    for (std::uint32_t id = headClass; id != 0; id = Classes_[id - 1].Key.NextClass) {
        const std::int64_t number = NextIndex++;
        // Numbers beyond the format's range are refused before anything uses
        // them; until then they need only stay non-negative.
        if (Classes_[id - 1].Head == head) Index_[id - 1] = static_cast<std::int32_t>(std::min<std::int64_t>(number, 0x7FFFFFFF));
    }
    ListOrder_.push_back(TStoredList{headClass, first});
}

// Numbers the lists below the top-level list depth first, each when it is
// first reached, and then the top-level list itself, which takes the last
// numbers even when it was reached (and numbered) as a child list before.
void TConversion::ComputeOffsets(const std::string& dictionaryName) {
    Index_.assign(ClassCount_, -1);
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
        NumberList(RootClass_, RootList);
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
    // The records go into one buffer, filled by several threads, each list at
    // its first record's number; the buffer is written in large pieces, with
    // the ticks of the lists each piece completes.
    constexpr std::size_t Size = DawgFormat::RecordSize;
    TPageVector<std::uint8_t> records(static_cast<std::size_t>(NextIndex - 1) * Size);
    constexpr std::size_t ListsPerTask = 1 << 14;
    const std::size_t tasks = (ListOrder_.size() + ListsPerTask - 1) / ListsPerTask;
    RunTasks(tasks, records.size() < ParallelFrom_ ? 1 : Threads_, [&](std::size_t task) {
        const std::size_t end = std::min(ListOrder_.size(), (task + 1) * ListsPerTask);
        for (std::size_t i = task * ListsPerTask; i < end; ++i) {
            std::uint8_t* out = records.data() + std::size_t{ListOrder_[i].First - 1} * Size;
            for (std::uint32_t id = ListOrder_[i].HeadClass; id != 0; id = Classes_[id - 1].Key.NextClass, out += Size)
                DawgFormat::StoreRecord(WriteNodeRecord(id), out);
        }
    }, [] {});
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::size_t written = 0;
    for (std::size_t i = 0; i + 1 < ListOrder_.size(); ++i) {
        ProgressTick();
        const std::size_t end = std::size_t{ListOrder_[i + 1].First - 1} * Size;
        if (end - written >= Piece) {
            writer.Write(records.data() + written, end - written);
            written = end;
        }
    }
    writer.Write(records.data() + written, records.size() - written);
}

void TConversion::Run(const std::string& wordListName, const std::string& dictionaryName) {
    if (wordListName.empty()) throw EInOutError(3, wordListName);
    if (dictionaryName.empty()) throw EInOutError(3, dictionaryName);
    MakeDawgIo::RefuseSameFile(wordListName, dictionaryName);

    ReadWordList(wordListName);

    ShowStatus(PhaseTexts::UpdatingCounts);
    ProgressCount = 0;
    ShowProgress(0);
    ComputeHeights();

    ShowStatus(PhaseTexts::CombiningNodes);
    CombineNodes();

    NextIndex = 1;
    ShowStatus(PhaseTexts::WritingDictionary);
    MakeDawgIo::TDictionaryWriter writer;
    writer.Create(dictionaryName);
    std::uint8_t header[DawgFormat::RecordSize];
    DawgFormat::StoreRecord(DawgFormat::HeaderRecord, header);
    writer.Write(header, sizeof header);

    ShowStatus(PhaseTexts::ComputingOffsets);
    ProgressCount = 0;
    ShowProgress(0);
    ComputeOffsets(dictionaryName);

    ShowStatus(PhaseTexts::WritingNodes);
    ProgressCount = 0;
    ShowProgress(0);
    WriteNodes(writer);

    ShowProgress(-1);
    writer.Commit();
    Stats_.BytesWritten = static_cast<std::int64_t>(writer.BytesWritten());
    ShowStatus(PhaseTexts::ConversionComplete);
}

}  // namespace

TConvertStats ConvertWordList(const std::string& WordListName, const std::string& DictionaryName, TStatusProc Status,
                              TProgressProc Progress, const TConvertOptions& Options) {
    TConvertStats stats;
    TConversion conversion(std::move(Status), std::move(Progress), stats, Options);
    conversion.Run(WordListName, DictionaryName);
    return stats;
}
