// The queries: patterns (the words of has and prefix, the wildcards of
// match) and racks as search states, walked over a validated file.
#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "DawgGraph.h"
#include "DawgReader.h"
#include "DawgWalks.h"
#include "dictconv/Format.h"

namespace dictconv::reader {

namespace {

// A pattern as a sequence of items; runs of "*" are one item.
class TPattern {
public:
    enum TKind : std::uint8_t { Literal, AnyLetter, AnyRun };
    struct TItem {
        TKind Kind;
        std::uint8_t Letter;
    };

    // Makes a pattern of the folded letters of text; with wildcards, "?"
    // and "*" stand for one letter and any run, and a backslash makes the
    // byte after it a letter like any other. Throws EQueryError for a
    // pattern with wildcards that ends in a lone backslash.
    TPattern(std::string_view text, bool wildcards) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto c = static_cast<std::uint8_t>(text[i]);
            if (wildcards && c == '*') {
                AppendAnyRun();
                continue;
            }
            if (wildcards && c == '?') {
                Items_.push_back({AnyLetter, 0});
                continue;
            }
            if (wildcards && c == '\\') {
                if (++i == text.size()) throw EQueryError("a pattern cannot end in a lone backslash");
                c = static_cast<std::uint8_t>(text[i]);
            }
            Items_.push_back({Literal, format::FoldLetter(c)});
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
            const std::uint8_t c = format::FoldLetter(static_cast<std::uint8_t>(ch));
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

}  // namespace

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
        throw EQueryError("a rack holds at most " + std::to_string(MaxRackLength) + " letters");
    if (TopLevel_ > RecordCount_ || minLength > rack.size() || rack.empty()) return;
    const TGraph graph(Bytes_);
    const TRackPolicy policy(rack, minLength);
    TRackWalker walker(graph, policy);
    WalkWords(graph, TopLevel_, policy.Start(), walker, sink);
}

}  // namespace dictconv::reader
