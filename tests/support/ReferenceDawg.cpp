// The literal conversion: a trie of separately allocated nodes with Prev
// links, heights filed into bucket chains, pairwise comparison within each
// chain, and recursive numbering and writing.
#include "ReferenceDawg.h"

#include <map>
#include <memory>
#include <utility>

namespace dictconv::support {

namespace {

// One letter of the trie. Next and Prev link the siblings in rising letter order, and Child leads
// to the first letter that can follow. Index is -1 until the node is numbered, and Representative
// stays null on a node that stands for itself.
struct TNode {
    std::uint8_t Letter = 0;
    bool EndOfWord = false;
    TNode* Child = nullptr;
    TNode* Next = nullptr;
    TNode* Prev = nullptr;
    std::int32_t Height = 0;
    std::int32_t Index = -1;
    bool Written = false;
    TNode* Representative = nullptr;
    TNode* BucketNext = nullptr;
};

// The steps build on each other, so their order is fixed: AddWord grows the trie, ComputeHeights
// fills Buckets, CombineNodes sets Representative from them, ComputeOffsets gives the numbers and
// WriteNodes writes links made of those numbers.
class TRun {
public:
    TReferenceResult Result;

    void Status(const std::string& text) { Result.Events.push_back("S:" + text); }
    void Progress(std::int64_t value) { Result.Events.push_back("P:" + std::to_string(value)); }
    void Tick() {
        ++ProgressCount;
        // NodeCount cannot be zero here, since a tick comes only from a walk that has reached a
        // node.
        Progress(ProgressCount * 100 / NodeCount);
    }

    TNode* NewNode(std::uint8_t letter) {
        Nodes.push_back(std::make_unique<TNode>());
        Nodes.back()->Letter = letter;
        ++NodeCount;
        return Nodes.back().get();
    }

    // Follows or adds the letter at position, counted from 1, then recurses into its child list;
    // word must not be empty. slot is the pointer that holds the list's head, so a letter smaller
    // than the first can replace the head. A repeated word adds no node.
    void AddWord(const std::string& word, std::size_t position, TNode** slot) {
        const auto c = static_cast<std::uint8_t>(word[position - 1]);
        TNode* current = nullptr;
        if (*slot == nullptr) {
            current = NewNode(c);
            *slot = current;
        } else {
            TNode* node = *slot;
            for (;;) {
                if (node->Letter == c) {
                    current = node;
                    break;
                }
                if (node->Letter > c) {
                    current = NewNode(c);
                    current->Next = node;
                    current->Prev = node->Prev;
                    node->Prev = current;
                    if (current->Prev != nullptr) current->Prev->Next = current;
                    else *slot = current;
                    break;
                }
                if (node->Next == nullptr) {
                    current = NewNode(c);
                    current->Prev = node;
                    node->Next = current;
                    break;
                }
                node = node->Next;
            }
        }
        if (position == word.size()) current->EndOfWord = true;
        else AddWord(word, position + 1, &current->Child);
    }

    void ComputeHeights(TNode* list) {
        for (TNode* node = list; node != nullptr; node = node->Next) {
            node->Height = 0;
            Tick();
            ComputeHeights(node->Child);
            std::int32_t height = 0;
            for (TNode* child = node->Child; child != nullptr; child = child->Next)
                height = std::max(height, child->Height);
            node->Height = height + 1;
            // Filed only after the children have their heights: for "cat" t gets 1, a 2 and c 3.
            // The newest node goes to the front of its chain and so becomes the representative of
            // its equals.
            TNode*& head = Buckets[{node->Height, node->Letter}];
            node->BucketNext = head;
            head = node;
        }
    }

    // Compares the rest of the sibling list as well as the children, because a link to a node
    // takes in every sibling after it.
    static bool NodesEqual(const TNode* a, const TNode* b) {
        if (a == b) return true;
        if (a == nullptr || b == nullptr) return false;
        if (a->Letter != b->Letter || a->EndOfWord != b->EndOfWord || a->Height != b->Height) return false;
        return NodesEqual(a->Child, b->Child) && NodesEqual(a->Next, b->Next);
    }

    void CombineNodes() {
        for (int slot = 0; slot < 432; ++slot) Progress(slot * 100 / 432);
        // A chain per (height, letter): the table large enough for every pair.
        for (auto& [key, head] : Buckets) {
            for (TNode* r = head; r != nullptr; r = r->BucketNext) {
                // Whatever equals this node was already given the same representative. A
                // representative therefore never has one itself, and Target needs only one step.
                if (r->Representative != nullptr) continue;
                for (TNode* c = r->BucketNext; c != nullptr; c = c->BucketNext)
                    if (c->Representative == nullptr && NodesEqual(r, c)) c->Representative = r;
            }
        }
    }

    static TNode* Target(const TNode* node) {
        if (node->Child == nullptr) return nullptr;
        return node->Child->Representative != nullptr ? node->Child->Representative : node->Child;
    }

    // A representative may sit in the middle of its list, as a lone "s" equals the tail of "a, s".
    // Numbering and writing take whole lists, so they go back to the head first.
    static TNode* First(TNode* node) {
        while (node->Prev != nullptr) node = node->Prev;
        return node;
    }

    void Number(TNode* first) {
        for (TNode* node = first; node != nullptr; node = node->Next) node->Index = NextIndex++;
    }

    // Numbers a list before the lists below it, except the root list, which gets its final numbers
    // last. For "ab" and "b" the child b is represented by the root's b, so the root list is
    // numbered 1 and 2 on the way and 3 and 4 at the end.
    void ComputeOffsets(TNode* list, int depth) {
        if (list == nullptr || list->Index >= 0) return;
        Tick();
        TNode* first = First(list);
        if (depth > 0) Number(first);
        for (TNode* node = first; node != nullptr; node = node->Next) ComputeOffsets(Target(node), depth + 1);
        if (depth == 0) Number(first);
    }

    void WriteRecords(TNode* first) {
        for (TNode* node = first; node != nullptr; node = node->Next) {
            TNode* target = Target(node);
            const std::uint32_t child = target == nullptr ? 0 : static_cast<std::uint32_t>(target->Index);
            // The letter takes the low 8 bits, the two flags the next two, and the child's number
            // the 22 above. "cat" numbers a 1, t 2 and c 3, so c is 1024 + 99 + 512 = 1635,
            // written 00 00 06 63.
            std::uint32_t value = child * 1024 + node->Letter;
            if (node->EndOfWord) value += 256;
            if (node->Next == nullptr) value += 512;
            for (int shift = 24; shift >= 0; shift -= 8)
                Result.Bytes.push_back(static_cast<std::uint8_t>(value >> shift));
            node->Written = true;
        }
    }

    // Must visit lists in the same order as ComputeOffsets, with Written in place of Index, so
    // that each record lands at the place its number names.
    void WriteNodes(TNode* list, int depth) {
        if (list == nullptr || list->Written) return;
        Tick();
        TNode* first = First(list);
        if (depth > 0) WriteRecords(first);
        for (TNode* node = first; node != nullptr; node = node->Next) WriteNodes(Target(node), depth + 1);
        if (depth == 0) WriteRecords(first);
    }

    // Owns the nodes; the other pointers only borrow them. Separate allocation keeps addresses
    // valid while the vector grows.
    std::vector<std::unique_ptr<TNode>> Nodes;
    TNode* RootList = nullptr;
    std::int64_t NodeCount = 0;
    std::int64_t ProgressCount = 0;
    std::int64_t NextIndex = 1;
    std::map<std::pair<std::int32_t, std::uint8_t>, TNode*> Buckets;
};

}  // namespace

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && bytes[i] != 26) {
        std::string line;
        while (i < bytes.size() && bytes[i] != 13 && bytes[i] != 10 && bytes[i] != 26) line += bytes[i++];
        if (i < bytes.size() && bytes[i] == 13) {
            ++i;
            if (i < bytes.size() && bytes[i] == 10) ++i;
        } else if (i < bytes.size() && bytes[i] == 10) {
            ++i;
        }
        // Reached once per line end, so "cat\n" gives one line and no empty one after it.
        lines.push_back(line);
    }
    return lines;
}

TReferenceResult ReferenceConvert(const std::vector<std::string>& lines) {
    TRun run;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        // Tested before the word is added, so the first word is always reported, and so is each
        // further line while the count rests on a multiple of 100.
        if (run.NodeCount % 100 == 0) run.Status(line);
        std::string word = line;
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        run.AddWord(word, 1, &run.RootList);
    }
    run.Status("Updating counts");
    run.ProgressCount = 0;
    run.Progress(0);
    run.ComputeHeights(run.RootList);
    run.Status("Combining nodes");
    run.CombineNodes();
    // Record 0 is the header, which leaves 0 free to mean "no child".
    run.NextIndex = 1;
    run.Status("Writing dictionary");
    run.Result.Bytes = {0x00, 0x00, 0x03, 0x00};
    run.Status("Computing offsets");
    run.ProgressCount = 0;
    run.Progress(0);
    run.ComputeOffsets(run.RootList, 0);
    run.Status("Writing nodes");
    run.ProgressCount = 0;
    run.Progress(0);
    run.WriteNodes(run.RootList, 0);
    run.Progress(-1);
    run.Status("Conversion complete.");
    run.Result.Records = run.NextIndex - 1;
    // A member of a local is not moved by a plain return, so the move is spelled out.
    return std::move(run.Result);
}

TReferenceResult ReferenceConvertBytes(const std::string& wordList) { return ReferenceConvert(SplitLines(wordList)); }

}  // namespace dictconv::support
