// The dictionary reader: validation at opening, and the queries as walks of
// the record graph with memoised dead ends, so that no query does more work
// than the graph's size and the answer's length call for.
#include "DawgReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

#include "DawgErrors.h"
#include "DawgFormat.h"
#include "FileIo.h"
#include "Letters.h"

namespace {

using DawgFormat::ChildShift;
using DawgFormat::EndOfWordBit;
using DawgFormat::LastBit;
using DawgFormat::LetterMask;

std::uint32_t ChildOf(std::uint32_t value) { return value >> ChildShift; }
bool IsLast(std::uint32_t value) { return (value & LastBit) != 0; }
bool EndsWord(std::uint32_t value) { return (value & EndOfWordBit) != 0; }
std::uint8_t LetterOf(std::uint32_t value) { return static_cast<std::uint8_t>(value & LetterMask); }


// The records of a validated file. A list is named by the record it starts
// at; it runs to the next record with the last bit.
class TGraph {
public:
    explicit TGraph(std::span<const std::uint8_t> bytes) : Bytes_(bytes) {}

    std::uint32_t Value(std::uint32_t record) const {
        return DawgFormat::LoadRecord(Bytes_.data() + std::size_t{record} * DawgFormat::RecordSize);
    }

private:
    std::span<const std::uint8_t> Bytes_;
};

// An open-addressing table from 64-bit state keys to a small verdict.
class TStateMemo {
public:
    enum TVerdict : std::uint8_t { Unknown = 0, Working = 1, Dead = 2, Live = 3 };

    TStateMemo() { Resize(1024); }

    TVerdict Get(std::uint64_t key) const {
        for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & Mask_) {
            if (Keys_[slot] == 0) return Unknown;
            if (Keys_[slot] == key + 1) return static_cast<TVerdict>(Verdicts_[slot]);
        }
    }

    void Set(std::uint64_t key, TVerdict verdict) {
        std::size_t slot = SlotOf(key);
        while (Keys_[slot] != 0 && Keys_[slot] != key + 1) slot = (slot + 1) & Mask_;
        if (Keys_[slot] == 0) {
            Keys_[slot] = key + 1;
            if (++Used_ * 2 > Keys_.size()) {
                Verdicts_[slot] = verdict;
                Resize(Keys_.size() * 2);
                return;
            }
        }
        Verdicts_[slot] = verdict;
    }

private:
    std::size_t SlotOf(std::uint64_t key) const {
        std::uint64_t x = key * 0x9E3779B97F4A7C15ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x) & Mask_;
    }

    void Resize(std::size_t size) {
        std::vector<std::uint64_t> keys(size, 0);
        std::vector<std::uint8_t> verdicts(size, 0);
        keys.swap(Keys_);
        verdicts.swap(Verdicts_);
        Mask_ = size - 1;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) continue;
            std::size_t slot = SlotOf(keys[i] - 1);
            while (Keys_[slot] != 0) slot = (slot + 1) & Mask_;
            Keys_[slot] = keys[i];
            Verdicts_[slot] = verdicts[i];
        }
    }

    std::vector<std::uint64_t> Keys_;  // key + 1; 0 marks a free slot
    std::vector<std::uint8_t> Verdicts_;
    std::size_t Mask_ = 0;
    std::size_t Used_ = 0;
};

// Decides for a record r and a search state s whether some word can be
// completed from there: from the letter of r or of a record after it in the
// same list. The moves out of (r, s) are the state's own empty move (r, e(s)),
// the next record of the list (r + 1, s), and taking r's letter: a word if r
// ends one and the new state accepts, or on into r's child list. Each pair
// is decided once; the file's graph has no cycle, and no move goes back.
//
// A policy gives TState, KeySpace() and Key(state) below it, EmptyMove,
// Take (the state after a letter) and Accepts.
template <class TPolicy>
class TLiveness {
public:
    using TState = typename TPolicy::TState;

    TLiveness(const TGraph& graph, const TPolicy& policy) : Graph_(graph), Policy_(policy) {}

    // Tells whether a word can be completed from record with state.
    bool Live(std::uint32_t record, const TState& state) {
        const std::uint64_t key = KeyOf(record, state);
        const auto known = Memo_.Get(key);
        if (known == TStateMemo::Live) return true;
        if (known != TStateMemo::Unknown) return false;
        Memo_.Set(key, TStateMemo::Working);
        Stack_.clear();
        Stack_.push_back(TFrame{record, state, key, 0});
        while (!Stack_.empty()) {
            const std::size_t top = Stack_.size() - 1;
            const std::uint32_t r = Stack_[top].Record;
            const std::uint32_t value = Graph_.Value(r);
            if (Stack_[top].Move == 0) {
                TState taken;
                if (EndsWord(value) && Policy_.Take(Stack_[top].State, LetterOf(value), taken) &&
                    Policy_.Accepts(taken)) {
                    // Every pair under way leads here, so each of them is live.
                    for (const TFrame& frame : Stack_) Memo_.Set(frame.Key, TStateMemo::Live);
                    Stack_.clear();
                    return true;
                }
            }
            bool pushed = false;
            while (Stack_[top].Move < 3 && !pushed) {
                const int move = Stack_[top].Move++;
                std::uint32_t nextRecord = r;
                TState nextState;
                if (move == 0) {
                    if (!Policy_.EmptyMove(Stack_[top].State, nextState)) continue;
                } else if (move == 1) {
                    if (IsLast(value)) continue;
                    nextRecord = r + 1;
                    nextState = Stack_[top].State;
                } else {
                    nextRecord = ChildOf(value);
                    if (nextRecord == 0 || !Policy_.Take(Stack_[top].State, LetterOf(value), nextState)) continue;
                }
                const std::uint64_t nextKey = KeyOf(nextRecord, nextState);
                const auto verdict = Memo_.Get(nextKey);
                if (verdict == TStateMemo::Live) {
                    for (const TFrame& frame : Stack_) Memo_.Set(frame.Key, TStateMemo::Live);
                    Stack_.clear();
                    return true;
                }
                if (verdict != TStateMemo::Unknown) continue;
                Memo_.Set(nextKey, TStateMemo::Working);
                Stack_.push_back(TFrame{nextRecord, std::move(nextState), nextKey, 0});
                pushed = true;
            }
            if (!pushed) {
                Memo_.Set(Stack_[top].Key, TStateMemo::Dead);
                Stack_.pop_back();
            }
        }
        return false;
    }

private:
    struct TFrame {
        std::uint32_t Record;
        TState State;
        std::uint64_t Key;
        int Move;  // the next move to try: 0 empty move, 1 next record, 2 child list
    };

    std::uint64_t KeyOf(std::uint32_t record, const TState& state) const {
        return std::uint64_t{record} * Policy_.KeySpace() + Policy_.Key(state);
    }

    const TGraph& Graph_;
    const TPolicy& Policy_;
    TStateMemo Memo_;
    std::vector<TFrame> Stack_;
};

// Walks the words below list with a search state per letter, in record
// order, and sends those whose state accepts. It enters a child list only
// when the walker says a word can be completed there, so every list it
// enters gives at least one word.
//
// A walker gives TState, Take, Accepts and Enter(child, state).
template <class TWalker>
void WalkWords(const TGraph& graph, std::uint32_t list, typename TWalker::TState start, TWalker& walker,
               const TWordSink& sink) {
    using TState = typename TWalker::TState;
    struct TFrame {
        std::uint32_t Cursor;  // the next record of the list, 0 when it is done
        TState State;
    };
    std::vector<TFrame> frames;
    frames.push_back(TFrame{list, std::move(start)});
    std::string word;
    while (!frames.empty()) {
        const std::size_t depth = frames.size() - 1;
        const std::uint32_t r = frames.back().Cursor;
        if (r == 0) {
            frames.pop_back();
            continue;
        }
        const std::uint32_t value = graph.Value(r);
        frames.back().Cursor = IsLast(value) ? 0 : r + 1;
        TState next;
        if (!walker.Take(frames.back().State, LetterOf(value), next)) continue;
        word.resize(depth);
        word.push_back(static_cast<char>(LetterOf(value)));
        if (EndsWord(value) && walker.Accepts(next)) sink(word);
        const std::uint32_t child = ChildOf(value);
        if (child != 0 && walker.Enter(child, next)) frames.push_back(TFrame{child, std::move(next)});
    }
}

// A pattern as a sequence of items; runs of "*" are one item.
class TPattern {
public:
    enum TKind : std::uint8_t { Literal, AnyLetter, AnyRun };
    struct TItem {
        TKind Kind;
        std::uint8_t Letter;
    };

    // Makes a pattern of the folded letters of text; with wildcards, "?"
    // and "*" stand for one letter and any run.
    TPattern(std::string_view text, bool wildcards) {
        for (const char ch : text) {
            const auto c = static_cast<std::uint8_t>(ch);
            if (wildcards && c == '*') {
                if (Items_.empty() || Items_.back().Kind != AnyRun) Items_.push_back({AnyRun, 0});
            } else if (wildcards && c == '?') {
                Items_.push_back({AnyLetter, 0});
            } else {
                Items_.push_back({Literal, FoldLetter(c)});
            }
        }
    }

    void AppendAnyRun() {
        if (Items_.empty() || Items_.back().Kind != AnyRun) Items_.push_back({AnyRun, 0});
    }

    std::size_t Size() const { return Items_.size(); }
    const TItem& operator[](std::size_t i) const { return Items_[i]; }

    // Tells whether the items from position on match the empty word.
    bool MatchesEmptyFrom(std::size_t position) const {
        for (std::size_t i = position; i < Items_.size(); ++i)
            if (Items_[i].Kind != AnyRun) return false;
        return true;
    }

private:
    std::vector<TItem> Items_;
};

// The pattern's positions as single search states, for TLiveness.
class TPatternPolicy {
public:
    using TState = std::uint32_t;

    explicit TPatternPolicy(const TPattern& pattern) : Pattern_(pattern) {
        AcceptsFrom_.resize(pattern.Size() + 1);
        for (std::size_t p = 0; p <= pattern.Size(); ++p) AcceptsFrom_[p] = pattern.MatchesEmptyFrom(p);
    }

    std::uint64_t KeySpace() const { return Pattern_.Size() + 1; }
    std::uint64_t Key(TState p) const { return p; }

    // A run may match nothing: move past it without a letter.
    bool EmptyMove(TState p, TState& next) const {
        if (p >= Pattern_.Size() || Pattern_[p].Kind != TPattern::AnyRun) return false;
        next = p + 1;
        return true;
    }

    bool Take(TState p, std::uint8_t letter, TState& next) const {
        if (p >= Pattern_.Size()) return false;
        const TPattern::TItem& item = Pattern_[p];
        if (item.Kind == TPattern::AnyRun) {
            next = p;
            return true;
        }
        if (item.Kind == TPattern::Literal && item.Letter != letter) return false;
        next = p + 1;
        return true;
    }

    bool Accepts(TState p) const { return AcceptsFrom_[p]; }

private:
    const TPattern& Pattern_;
    std::vector<bool> AcceptsFrom_;
};

// Walks with the set of pattern positions that the letters so far reach, so
// that a word that the pattern matches in several ways is sent once.
class TPatternWalker {
public:
    using TState = std::vector<std::uint64_t>;  // a bit per position, closed under empty moves

    TPatternWalker(const TGraph& graph, const TPattern& pattern)
        : Policy_(pattern), Liveness_(graph, Policy_), Positions_(pattern.Size() + 1) {}

    TState Start() const {
        TState state(Words(), 0);
        Add(state, 0);
        return state;
    }

    bool Take(const TState& state, std::uint8_t letter, TState& next) const {
        next.assign(Words(), 0);
        bool any = false;
        ForEach(state, [&](std::uint32_t p) {
            std::uint32_t q;
            if (Policy_.Take(p, letter, q)) {
                Add(next, q);
                any = true;
            }
        });
        return any;
    }

    bool Accepts(const TState& state) const { return Has(state, static_cast<std::uint32_t>(Positions_ - 1)); }

    bool Enter(std::uint32_t child, const TState& state) {
        bool live = false;
        ForEach(state, [&](std::uint32_t p) { live = live || Liveness_.Live(child, p); });
        return live;
    }

    TLiveness<TPatternPolicy>& Liveness() { return Liveness_; }

private:
    std::size_t Words() const { return (Positions_ + 63) / 64; }
    static bool Has(const TState& state, std::uint32_t p) { return (state[p / 64] >> (p % 64)) & 1u; }

    // Adds position p and the positions that empty moves reach from it.
    void Add(TState& state, std::uint32_t p) const {
        for (;;) {
            state[p / 64] |= std::uint64_t{1} << (p % 64);
            std::uint32_t next;
            if (!Policy_.EmptyMove(p, next)) return;
            p = next;
        }
    }

    template <class TFunction>
    static void ForEach(const TState& state, TFunction function) {
        for (std::size_t w = 0; w < state.size(); ++w)
            for (std::uint64_t bits = state[w]; bits != 0; bits &= bits - 1)
                function(static_cast<std::uint32_t>(w * 64 + static_cast<unsigned>(std::countr_zero(bits))));
    }

    TPatternPolicy Policy_;
    TLiveness<TPatternPolicy> Liveness_;
    std::size_t Positions_;
};

// The letters left on a rack as one number: a digit per distinct letter
// and one for the blanks, each digit the count still left.
class TRackPolicy {
public:
    struct TState {
        std::uint64_t Index = 0;
        std::uint32_t Left = 0;
    };

    TRackPolicy(std::string_view rack, std::size_t minLength) : MinLength_(std::max<std::size_t>(minLength, 1)) {
        Symbol_.fill(-1);
        std::vector<std::uint32_t> counts;
        std::uint32_t blanks = 0;
        for (const char ch : rack) {
            const std::uint8_t c = FoldLetter(static_cast<std::uint8_t>(ch));
            if (c == '?') {
                ++blanks;
                continue;
            }
            if (Symbol_[c] < 0) {
                Symbol_[c] = static_cast<int>(counts.size());
                counts.push_back(0);
            }
            ++counts[static_cast<std::size_t>(Symbol_[c])];
        }
        counts.push_back(blanks);
        Blank_ = counts.size() - 1;
        std::uint64_t weight = 1;
        for (const std::uint32_t count : counts) {
            Weight_.push_back(weight);
            Radix_.push_back(count + 1);
            Full_.Index += weight * count;
            weight *= count + 1;
        }
        KeySpace_ = weight;
        Full_.Left = static_cast<std::uint32_t>(rack.size());
        Length_ = rack.size();
    }

    TState Start() const { return Full_; }
    std::uint64_t KeySpace() const { return KeySpace_; }
    std::uint64_t Key(const TState& state) const { return state.Index; }
    bool EmptyMove(const TState&, TState&) const { return false; }

    // Uses the letter itself when the rack still has it, else a blank: the
    // blank could stand for anything later, so it is kept when it can be.
    bool Take(const TState& state, std::uint8_t letter, TState& next) const {
        if (state.Left == 0) return false;
        const int symbol = Symbol_[letter];
        if (symbol >= 0 && Digit(state, static_cast<std::size_t>(symbol)) > 0) {
            next = TState{state.Index - Weight_[static_cast<std::size_t>(symbol)], state.Left - 1};
            return true;
        }
        if (Digit(state, Blank_) > 0) {
            next = TState{state.Index - Weight_[Blank_], state.Left - 1};
            return true;
        }
        return false;
    }

    bool Accepts(const TState& state) const { return Length_ - state.Left >= MinLength_; }

private:
    std::uint64_t Digit(const TState& state, std::size_t symbol) const {
        return state.Index / Weight_[symbol] % Radix_[symbol];
    }

    std::array<int, 256> Symbol_{};
    std::vector<std::uint64_t> Weight_;
    std::vector<std::uint64_t> Radix_;
    std::size_t Blank_ = 0;
    TState Full_;
    std::uint64_t KeySpace_ = 1;
    std::size_t Length_ = 0;
    std::size_t MinLength_ = 1;
};

class TRackWalker {
public:
    using TState = TRackPolicy::TState;

    TRackWalker(const TGraph& graph, const TRackPolicy& policy) : Policy_(policy), Liveness_(graph, policy) {}

    bool Take(const TState& state, std::uint8_t letter, TState& next) const { return Policy_.Take(state, letter, next); }
    bool Accepts(const TState& state) const { return Policy_.Accepts(state); }
    bool Enter(std::uint32_t child, const TState& state) { return Liveness_.Live(child, state); }

private:
    const TRackPolicy& Policy_;
    TLiveness<TRackPolicy> Liveness_;
};

// Lists the records reachable from the top-level list, each after every
// record it leads to (its child list and the next record of its list), and
// stops at the first cycle. Returns 0 on success, else a record on a cycle.
std::uint32_t ReachablePostOrder(const TGraph& graph, std::uint32_t top, std::int64_t records,
                                 std::vector<std::uint32_t>* order) {
    if (top > records) return 0;
    enum : std::uint8_t { White, Grey, Black };
    std::vector<std::uint8_t> colour(static_cast<std::size_t>(records) + 1, White);
    struct TFrame {
        std::uint32_t Record;
        int Edge;  // 0: child list next, 1: next record, 2: done
    };
    std::vector<TFrame> stack;
    colour[top] = Grey;
    stack.push_back({top, 0});
    while (!stack.empty()) {
        const std::uint32_t r = stack.back().Record;
        const int edge = stack.back().Edge++;
        const std::uint32_t value = graph.Value(r);
        std::uint32_t next = 0;
        if (edge == 0) next = ChildOf(value);
        else if (edge == 1) next = IsLast(value) ? 0 : r + 1;
        else {
            colour[r] = Black;
            if (order != nullptr) order->push_back(r);
            stack.pop_back();
            continue;
        }
        if (next == 0 || colour[next] == Black) continue;
        if (colour[next] == Grey) return next;
        colour[next] = Grey;
        stack.push_back({next, 0});
    }
    return 0;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::string Hex2(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    return text;
}

}  // namespace

std::string FoldWord(std::string_view word) {
    std::string folded(word);
    for (char& ch : folded) ch = static_cast<char>(FoldLetter(static_cast<std::uint8_t>(ch)));
    return folded;
}

TDawgReader::TDawgReader(std::span<const std::uint8_t> bytes, std::string fileName)
    : Bytes_(bytes), FileName_(std::move(fileName)) {
    Validate();
}

// Checks the size, the header, the end of the last list, every child index
// and, for the graph reachable from the top-level list, the absence of cycles.
void TDawgReader::Validate() {
    const std::size_t size = Bytes_.size();
    if (size == 0) throw EDawgFormatError(FileName_, "it is empty");
    if (size % DawgFormat::RecordSize != 0)
        throw EDawgFormatError(FileName_, "its size, " + std::to_string(size) + " bytes, is not a multiple of 4");
    const std::uint64_t records = size / DawgFormat::RecordSize - 1;
    if (records > static_cast<std::uint64_t>(MaxRecords))
        throw EDawgFormatError(FileName_, "it holds " + std::to_string(records) + " records after the header, more than " +
                                              std::to_string(MaxRecords));
    const TGraph graph(Bytes_);
    if (graph.Value(0) != DawgFormat::HeaderRecord)
        throw EDawgFormatError(FileName_, "its header is " + Hex2(Bytes_[0]) + " " + Hex2(Bytes_[1]) + " " +
                                              Hex2(Bytes_[2]) + " " + Hex2(Bytes_[3]) + ", not 00 00 03 00");
    RecordCount_ = static_cast<std::int64_t>(records);
    const auto last = static_cast<std::uint32_t>(records);
    if (last > 0 && !IsLast(graph.Value(last)))
        throw EDawgFormatError(FileName_, "its last record, " + std::to_string(last) + ", does not end a list");
    for (std::uint32_t r = 1; r <= last; ++r) {
        if (ChildOf(graph.Value(r)) > last)
            throw EDawgFormatError(FileName_, "record " + std::to_string(r) + " points past the end");
    }
    // The top-level list starts after the nearest earlier record that ends a
    // list; the header ends one, so there always is one.
    std::uint32_t start = last;
    while (start > 0 && !IsLast(graph.Value(start - 1))) --start;
    TopLevel_ = last == 0 ? 1 : start;
    if (const std::uint32_t cycle = ReachablePostOrder(graph, TopLevel_, RecordCount_, nullptr); cycle != 0)
        throw EDawgFormatError(FileName_, "record " + std::to_string(cycle) + " is part of a cycle");
}

TDawgReader TDawgReader::Open(const std::string& fileName) {
    std::error_code error;
    if (std::filesystem::is_directory(fileName, error)) throw EInOutError(5, fileName);
    struct TCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    errno = 0;
    const std::unique_ptr<std::FILE, TCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
#ifdef _WIN32
        const int systemError = static_cast<int>(_doserrno);
#else
        const int systemError = errno;
#endif
        throw EInOutError(systemError == 0 ? 2 : MakeDawgIo::MapSystemError(systemError), fileName);
    }
    // Reads no more than the largest dictionary file and one byte, enough to
    // tell that a file is too large.
    constexpr std::size_t Limit = static_cast<std::size_t>(MaxRecords + 1) * DawgFormat::RecordSize;
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    while (used <= Limit) {
        bytes.resize(std::min(Limit + 1, std::max<std::size_t>(used * 2, 1 << 16)));
        const std::size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
        used += got;
        if (got == 0) break;
    }
    if (std::ferror(file.get())) throw EInOutError(100, fileName);
    if (used > Limit)
        throw EDawgFormatError(fileName, "it is larger than a dictionary file can be (" + std::to_string(MaxRecords) +
                                             " records after the header)");
    bytes.resize(used);
    TDawgReader reader(std::span<const std::uint8_t>(bytes), fileName);
    reader.Owned_ = std::move(bytes);
    reader.Bytes_ = std::span<const std::uint8_t>(reader.Owned_);
    return reader;
}

bool TDawgReader::Has(std::string_view word) const {
    if (TopLevel_ > RecordCount_ || word.empty()) return false;
    const TPattern pattern(word, false);
    const TGraph graph(Bytes_);
    const TPatternPolicy policy(pattern);
    TLiveness<TPatternPolicy> liveness(graph, policy);
    return liveness.Live(TopLevel_, 0);
}

void TDawgReader::ListWords(const TWordSink& sink) const { WordsWithPrefix({}, sink); }

void TDawgReader::WordsWithPrefix(std::string_view prefix, const TWordSink& sink) const {
    TPattern pattern(prefix, false);
    pattern.AppendAnyRun();
    if (TopLevel_ > RecordCount_) return;
    const TGraph graph(Bytes_);
    TPatternWalker walker(graph, pattern);
    WalkWords(graph, TopLevel_, walker.Start(), walker, sink);
}

void TDawgReader::Match(std::string_view pattern, const TWordSink& sink) const {
    const TPattern compiled(pattern, true);
    if (TopLevel_ > RecordCount_) return;
    const TGraph graph(Bytes_);
    TPatternWalker walker(graph, compiled);
    WalkWords(graph, TopLevel_, walker.Start(), walker, sink);
}

void TDawgReader::Anagrams(std::string_view rack, std::size_t minLength, const TWordSink& sink) const {
    if (rack.size() > MaxRackLength)
        throw std::invalid_argument("a rack holds at most " + std::to_string(MaxRackLength) + " letters");
    if (TopLevel_ > RecordCount_ || minLength > rack.size() || rack.empty()) return;
    const TGraph graph(Bytes_);
    const TRackPolicy policy(rack, minLength);
    TRackWalker walker(graph, policy);
    WalkWords(graph, TopLevel_, policy.Start(), walker, sink);
}

// Counts words and the longest word for every reachable record, each from the
// figures of the records it leads to, in one pass over them.
TDawgStats TDawgReader::Statistics() const {
    TDawgStats stats;
    stats.Records = RecordCount_;
    const TGraph graph(Bytes_);
    const auto last = static_cast<std::uint32_t>(RecordCount_);
    for (std::uint32_t r = 1; r <= last; ++r) stats.StoredLists += IsLast(graph.Value(r)) ? 1 : 0;
    if (TopLevel_ > last) return stats;

    std::vector<std::uint32_t> order;
    ReachablePostOrder(graph, TopLevel_, RecordCount_, &order);
    // For each record, the words and the longest word (-1: none) spelt from
    // it or from a later record of its list.
    std::vector<std::uint64_t> words(std::size_t{last} + 2, 0);
    std::vector<std::int64_t> longest(std::size_t{last} + 2, -1);
    std::array<bool, 256> used{};
    for (const std::uint32_t r : order) {
        const std::uint32_t value = graph.Value(r);
        const std::uint32_t child = ChildOf(value);
        std::uint64_t own = EndsWord(value) ? 1 : 0;
        std::int64_t ownLongest = EndsWord(value) ? 1 : -1;
        if (child != 0) {
            own = SaturatingAdd(own, words[child]);
            if (longest[child] >= 0) ownLongest = std::max(ownLongest, longest[child] + 1);
        }
        if (own > 0) used[LetterOf(value)] = true;
        words[r] = IsLast(value) ? own : SaturatingAdd(own, words[r + 1]);
        longest[r] = IsLast(value) ? ownLongest : std::max(ownLongest, longest[r + 1]);
    }
    stats.Words = words[TopLevel_];
    stats.LongestWord = std::max<std::int64_t>(longest[TopLevel_], 0);
    for (int c = 0; c < 256; ++c)
        if (used[static_cast<std::size_t>(c)]) stats.LettersUsed.push_back(static_cast<char>(c));

    // Earlier lists that are copies of the top-level list, record for record.
    const std::size_t topLength = last - TopLevel_ + 1;
    const std::uint8_t* topBytes = Bytes_.data() + std::size_t{TopLevel_} * DawgFormat::RecordSize;
    for (std::uint32_t start = 1; start < TopLevel_;) {
        std::uint32_t end = start;
        while (!IsLast(graph.Value(end))) ++end;
        if (end - start + 1 == topLength &&
            std::memcmp(Bytes_.data() + std::size_t{start} * DawgFormat::RecordSize, topBytes,
                        topLength * DawgFormat::RecordSize) == 0)
            stats.DuplicatedTopLevelRecords += static_cast<std::int64_t>(topLength);
        start = end + 1;
    }
    return stats;
}
