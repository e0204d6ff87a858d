// Walking a dictionary node by node: a cursor names one node record of the
// graph (a letter of a list), moves to the next node of its list or into the
// list below it, and finds a letter in a list. A cursor is two words and a
// pointer, copied by value; no step allocates or can fail. TWordWalker on top
// of it spells the words below a list one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dictconv/Errors.h"
#include "dictconv/Format.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#endif

namespace dictconv {

class TDictionary;
class TNodeList;

// Returns c with "A".."Z" folded to "a".."z", as a build folds the words it
// reads; every other byte stays as it is. The graph holds folded letters.
using format::FoldLetter;

// Returns word with "A".."Z" folded to "a".."z".
inline std::string FoldWord(std::string_view word) {
    std::string folded(word);
    for (char& ch : folded) ch = static_cast<char>(FoldLetter(static_cast<std::uint8_t>(ch)));
    return folded;
}

// One node of a dictionary's graph, or none. A node has a letter (a byte:
// a letter of two UTF-8 bytes is two nodes), says whether a word ends at it
// and whether it is the last of its list, and may have a child list, the
// letters that can follow it. The nodes of a list come in ascending byte
// order. A cursor stays valid as long as its dictionary (and, for a
// dictionary that views bytes, those bytes).
//
// On a cursor at no node every accessor gives 0 or false and every move
// gives no node. No move reads outside the dictionary's bytes, also in a
// dictionary opened unchecked.
class TCursor {
public:
    // A cursor at no node.
    constexpr TCursor() noexcept = default;

    // Tells whether the cursor is at a node.
    constexpr explicit operator bool() const noexcept { return Record_ != 0; }

    // The node's record number in the file, 1 and up (0 at no node): the
    // same node gives the same number, so it can key a table of nodes, and
    // TDictionary::CursorAt makes the cursor again from it.
    constexpr std::uint32_t Index() const noexcept { return Record_; }
    // The node's letter byte.
    constexpr std::uint8_t Letter() const noexcept { return format::LetterOf(Value()); }
    // Tells whether a word ends at the node.
    constexpr bool EndsWord() const noexcept { return format::EndsWord(Value()); }
    // Tells whether the node is the last of its list.
    constexpr bool IsLast() const noexcept { return format::IsLast(Value()); }
    // Tells whether the node has a child list.
    constexpr bool HasChildren() const noexcept { return Child().Record_ != 0; }

    // The first node of the node's child list; no node when it has none.
    constexpr TCursor Child() const noexcept {
        const std::uint32_t child = format::ChildOf(Value());
        return child != 0 && child <= Count_ ? TCursor(Records_, Count_, child) : TCursor();
    }
    // The next node of the node's list; no node after its last.
    constexpr TCursor Next() const noexcept {
        if (Record_ == 0 || IsLast() || Record_ >= Count_) return TCursor();
        return TCursor(Records_, Count_, Record_ + 1);
    }
    // The node of letter among this node and the ones after it in its list
    // (from a list's first node: in the whole list); no node when there is
    // none. The letter is compared as it is: fold it first (FoldLetter).
    TCursor Find(std::uint8_t letter) const noexcept {
        // A list's nodes lie one after another: the scan reads them eight at
        // a time where the processor can (most lists end within eight, so
        // that their scan takes one branch), then four, then one at a time.
        std::uint32_t record = Record_;
        if (record == 0) return TCursor();
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(letter));
        // A record is 4 bytes, most significant first: read as a 32-bit
        // lane with the least significant byte first, its letter is bits
        // 24-31 and its last bit bit 17. The scan stops at the letter, at a
        // larger one (the larger of the two bytes is the record's), or at
        // the list's last node: a bit a lane of the four from at, set where
        // one of them is.
        const auto stops = [wanted](const std::uint8_t* at) noexcept {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(block, wanted), block),
                                              _mm_slli_epi32(block, 31 - 17));
            return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(stop)));
        };
        for (; record + 7 <= Count_; record += 8) {
            const std::uint8_t* at = Records_ + std::size_t{record} * format::RecordSize;
            if (const unsigned stop = stops(at) | stops(at + 16) << 4; stop != 0) {
                const std::uint32_t found = record + static_cast<unsigned>(__builtin_ctz(stop));
                const std::uint8_t own = Records_[std::size_t{found} * format::RecordSize + 3];
                return own == letter ? TCursor(Records_, Count_, found) : TCursor();
            }
        }
        for (; record + 3 <= Count_; record += 4) {
            if (const unsigned stop = stops(Records_ + std::size_t{record} * format::RecordSize); stop != 0) {
                const std::uint32_t found = record + static_cast<unsigned>(__builtin_ctz(stop));
                const std::uint8_t own = Records_[std::size_t{found} * format::RecordSize + 3];
                return own == letter ? TCursor(Records_, Count_, found) : TCursor();
            }
        }
#endif
        for (;;) {
            const std::uint32_t value = format::LoadRecord(Records_ + std::size_t{record} * format::RecordSize);
            const std::uint8_t own = format::LetterOf(value);
            if (own == letter) return TCursor(Records_, Count_, record);
            if (own > letter || format::IsLast(value) || record >= Count_) return TCursor();
            ++record;
        }
    }
    // Follows letters down from the list this node starts: the first letter
    // in it, each further letter in the child list of the node before. Gives
    // the node of the last letter, no node when one is missing, and *this
    // for no letters. The word is spelt, and Follow(word).EndsWord() tells,
    // whether it is in the dictionary (fold it first).
    TCursor Follow(std::string_view letters) const noexcept {
        if (letters.empty()) return *this;
        TCursor node = Find(static_cast<std::uint8_t>(letters.front()));
        for (std::size_t i = 1; i < letters.size() && node; ++i)
            node = node.Child().Find(static_cast<std::uint8_t>(letters[i]));
        return node;
    }
    // This node and the rest of its list, to walk with range-for.
    constexpr TNodeList List() const noexcept;

    // Tells whether two cursors are at the same node of the same dictionary.
    friend constexpr bool operator==(const TCursor& a, const TCursor& b) noexcept {
        return a.Records_ == b.Records_ && a.Count_ == b.Count_ && a.Record_ == b.Record_;
    }
    friend constexpr bool operator!=(const TCursor& a, const TCursor& b) noexcept { return !(a == b); }

private:
    friend class TDictionary;
    friend class TWordWalker;

    constexpr TCursor(const std::uint8_t* records, std::uint32_t count, std::uint32_t record) noexcept
        : Records_(records), Count_(count), Record_(record) {}

    // The node's record, most significant byte first in the file; 0 at no node.
    constexpr std::uint32_t Value() const noexcept {
        return Record_ == 0 ? 0 : format::LoadRecord(Records_ + std::size_t{Record_} * format::RecordSize);
    }

    const std::uint8_t* Records_ = nullptr;  // the file's bytes, the header first
    std::uint32_t Count_ = 0;                // the records after the header
    std::uint32_t Record_ = 0;               // the node's record, 0 for none
};

// The nodes of a list from one of them to its end, as a forward range of
// cursors.
class TNodeList {
public:
    // Steps through the list a node at a time.
    class TIterator {
    public:
        using value_type = TCursor;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        // An iterator past the list's end.
        constexpr TIterator() noexcept = default;
        // An iterator at node (past the end for no node).
        constexpr explicit TIterator(TCursor node) noexcept : Node_(node) {}

        // The node the iterator is at.
        constexpr TCursor operator*() const noexcept { return Node_; }
        // Moves to the next node of the list.
        constexpr TIterator& operator++() noexcept {
            Node_ = Node_.Next();
            return *this;
        }
        // Moves to the next node and gives the iterator as it was.
        constexpr TIterator operator++(int) noexcept {
            const TIterator before = *this;
            Node_ = Node_.Next();
            return before;
        }
        // Tells whether two iterators are at the same node.
        friend constexpr bool operator==(const TIterator& a, const TIterator& b) noexcept {
            return a.Node_ == b.Node_;
        }
        friend constexpr bool operator!=(const TIterator& a, const TIterator& b) noexcept { return !(a == b); }

    private:
        TCursor Node_;
    };

    // The nodes from first to the end of its list.
    constexpr explicit TNodeList(TCursor first) noexcept : First_(first) {}

    // The iterator at the first node.
    constexpr TIterator begin() const noexcept { return TIterator(First_); }
    // The iterator past the last node.
    constexpr TIterator end() const noexcept { return TIterator(); }

private:
    TCursor First_;
};

constexpr TNodeList TCursor::List() const noexcept { return TNodeList(*this); }

// Spells the words below a list one at a time, in byte order: every word
// that starts with a letter of the list and runs down child lists to a node
// that ends a word, each behind a prefix the caller gives. A walk may start
// at the first word from a given one on (StartAt) or after one (StartAfter),
// and end before a word (StopBefore): "the words from qu to qz", "the ten
// words after cater". The words given to these are compared with the words
// below the list (without the prefix) byte by byte, "A".."Z" folded as a
// build folds them. Its buffers grow to the longest word (a record number
// and a letter for each letter) and are kept by Start, so a walk allocates
// only while it goes deeper than before. The walk keeps no stack of calls: a
// word of any length costs no stack.
//
// A dictionary opened unchecked and not made by a build may hold a cycle,
// or records that lead to no word. The walk still ends, holding no more
// than a valid dictionary of as many records would make it hold: where a
// valid one could not go on, Next (or StartAt, StartAfter) throws
// EFormatError (with no file name), "Not a dictionary file: its lists form a
// cycle: a path through them is longer than its 2 records", or "...: its
// lists lead to no word: a walk through them takes more than 3 steps without
// one". No word of a valid dictionary is longer than its records, and from
// any word the next one is found within one record more.
class TWordWalker {
public:
    // A walker with nothing to walk.
    TWordWalker() = default;
    // A walker of the words below list, each behind prefix.
    explicit TWordWalker(TCursor list, std::string_view prefix = {}) { Start(list, prefix); }

    // Starts over with the words below list, each behind prefix, with no end
    // set (StopBefore).
    void Start(TCursor list, std::string_view prefix = {}) {
        Path_.clear();
        Word_.assign(prefix.data(), prefix.size());
        Prefix_ = prefix.size();
        Records_ = list.Records_;
        Count_ = list.Count_;
        First_ = list.Record_;
        Resume_ = First_ == 0 ? TResume::Done : TResume::Fresh;
        Stop_.clear();
        Stops_ = false;
    }

    // Starts over as Start does, Next then moving to the first word below
    // list that is from or comes after it (the lower bound of from).
    void StartAt(TCursor list, std::string_view from, std::string_view prefix = {}) {
        Start(list, prefix);
        Seek(from, false);
    }

    // Starts over as Start does, Next then moving to the first word below
    // list that comes after word, whether word is there or not.
    void StartAfter(TCursor list, std::string_view word, std::string_view prefix = {}) {
        Start(list, prefix);
        Seek(word, true);
    }

    // Ends the walk before the first word that is to or comes after it: Next
    // gives false there. Set it after Start, StartAt or StartAfter, which
    // clear it.
    void StopBefore(std::string_view to) {
        Stop_.resize(to.size());
        for (std::size_t i = 0; i < to.size(); ++i)
            Stop_[i] = static_cast<char>(FoldLetter(static_cast<std::uint8_t>(to[i])));
        Stops_ = true;
    }

    // Moves to the next word; false when there is none left. Throws
    // EFormatError on bytes that are no dictionary, as above.
    bool Next() {
        for (std::uint64_t steps = 1;; ++steps) {
            if (steps > std::uint64_t{Count_} + 1) FailWordless();
            const TResume resume = Resume_;
            Resume_ = TResume::Descend;
            if (resume == TResume::Done) {
                Resume_ = TResume::Done;
                return false;
            }
            if (resume == TResume::Fresh) {
                Path_.push_back(First_);
            } else if (resume == TResume::Consider) {
                // The seek left the path at a node not yet looked at.
            } else if (const TCursor child = resume == TResume::Descend ? At(Path_.back()).Child() : TCursor()) {
                if (Path_.size() >= Count_) FailCycle();
                Path_.push_back(child.Record_);
            } else {
                while (!Path_.empty() && !At(Path_.back()).Next()) Path_.pop_back();
                if (Path_.empty()) {
                    Word_.resize(Prefix_);
                    Resume_ = TResume::Done;
                    return false;
                }
                Path_.back() = At(Path_.back()).Next().Record_;
            }
            const TCursor node = At(Path_.back());
            Word_.resize(Prefix_ + Path_.size() - 1);
            Word_.push_back(static_cast<char>(node.Letter()));
            if (!node.EndsWord()) continue;
            if (Stops_ && !Before(Stop_)) {
                Resume_ = TResume::Done;
                return false;
            }
            return true;
        }
    }

    // The word Next moved to, the prefix included; valid until the next call.
    std::string_view Word() const noexcept { return Word_; }
    // The node at which that word ends.
    TCursor Node() const noexcept { return Path_.empty() ? TCursor() : At(Path_.back()); }

private:
    // What Next does first: push the list's first node, look at the node the
    // path ends at, go below that node (it was given), skip everything
    // below it, or nothing (the walk is over).
    enum class TResume : std::uint8_t { Fresh, Consider, Descend, Skip, Done };

    TCursor At(std::uint32_t record) const noexcept { return TCursor(Records_, Count_, record); }
    [[noreturn]] static void Fail(const std::string& reason) { throw EFormatError(std::string(), reason); }
    [[noreturn]] void FailCycle() const {
        Fail("its lists form a cycle: a path through them is longer than its " + std::to_string(Count_) +
             (Count_ == 1 ? " record" : " records"));
    }
    [[noreturn]] void FailWordless() const {
        Fail("its lists lead to no word: a walk through them takes more than " +
             std::to_string(std::uint64_t{Count_} + 1) + " steps without one");
    }

    // Tells whether the word walked to (without the prefix) comes before
    // bound in byte order.
    bool Before(std::string_view bound) const noexcept {
        return std::string_view(Word_).substr(Prefix_) < bound;
    }

    // Leaves the path where Next finds the first word from word on (after
    // word when after is true): down the word's letters as far as the lists
    // hold them, at the first node of a larger letter where one is missing.
    void Seek(std::string_view word, bool after) {
        if (Resume_ == TResume::Done || word.empty()) {
            // Every word comes after the empty one.
            return;
        }
        TCursor list = At(First_);
        for (std::size_t i = 0;; ++i) {
            const std::uint8_t letter = FoldLetter(static_cast<std::uint8_t>(word[i]));
            TCursor node = list;
            while (node && node.Letter() < letter) node = node.Next();
            if (!node) {
                // Every word through this list comes before word: go on after
                // the node above it, or end when there is none.
                Resume_ = Path_.empty() ? TResume::Done : TResume::Skip;
                return;
            }
            if (Path_.size() >= Count_) FailCycle();
            Path_.push_back(node.Record_);
            Word_.push_back(static_cast<char>(node.Letter()));
            if (node.Letter() > letter) {
                // This node's word and every one below it come after word.
                Resume_ = TResume::Consider;
                return;
            }
            if (i + 1 == word.size()) {
                // The node spells word: from it on, or from the words below it.
                Resume_ = after ? TResume::Descend : TResume::Consider;
                return;
            }
            list = node.Child();
            if (!list) {
                // The node's word is a beginning of word, which comes after it.
                Resume_ = TResume::Skip;
                return;
            }
        }
    }

    std::vector<std::uint32_t> Path_;  // the record of each letter after the prefix
    std::string Word_;
    std::string Stop_;  // the end set by StopBefore, folded
    std::size_t Prefix_ = 0;
    const std::uint8_t* Records_ = nullptr;  // the list's dictionary
    std::uint32_t Count_ = 0;
    std::uint32_t First_ = 0;  // the list's first record, 0 for none
    TResume Resume_ = TResume::Done;
    bool Stops_ = false;  // StopBefore was given
};

}  // namespace dictconv
