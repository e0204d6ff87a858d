// The searches of anagrams and matches: walks of the words with the letters
// left on a rack or the positions of a pattern as search states.
#include "DawgQueries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "DawgGraph.h"
#include "DawgMemos.h"
#include "DawgWalks.h"
#include "dictconv/Errors.h"
#include "dictconv/Format.h"
#include "dictconv/Queries.h"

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
    std::uint32_t EmptyMoves() const { return static_cast<std::uint32_t>(Pattern_.Size()); }
    static bool Hopeless(std::uint32_t, TState) { return false; }
    static void MemoFull() {}
    // Each pair is decided once, so the steps are bounded by their number.
    static std::uint64_t MaxSteps() { return ~std::uint64_t{0}; }
    static void OutOfSteps() {}

private:
    const TPattern& Pattern_;
    std::vector<bool> AcceptsFrom_;
};

// Walks with the set of pattern positions that the letters so far reach, so
// that a word that the pattern matches in several ways is sent once. The
// sets of all depths lie in one array, a row of bits each.
class TPatternWalker {
public:

    TPatternWalker(const TGraph& graph, const TPattern& pattern, const TWalkBounds& bounds)
        : Policy_(pattern),
          Liveness_(graph, Policy_, TDenseMemo(graph.Records(), static_cast<std::uint32_t>(pattern.Size() + 1)),
                    bounds),
          Positions_(pattern.Size() + 1), Width_((Positions_ + 63) / 64), Sets_(Width_, 0) {
        Add(0, 0);
    }

    bool Take(std::size_t depth, std::uint8_t letter) {
        if (Sets_.size() < (depth + 2) * Width_) Sets_.resize((depth + 2) * Width_);
        std::fill_n(Sets_.begin() + static_cast<std::ptrdiff_t>((depth + 1) * Width_), Width_, 0);
        bool any = false;
        ForEach(depth, [&](std::uint32_t p) {
            std::uint32_t q;
            if (Policy_.Take(p, letter, q)) {
                Add(depth + 1, q);
                any = true;
            }
        });
        return any;
    }

    bool Accepts(std::size_t depth) const { return Has(depth, Positions_ - 1); }

    bool Enter(std::uint32_t child, std::size_t depth) {
        bool live = false;
        ForEach(depth, [&](std::uint32_t p) { live = live || Liveness_.Completes(child, p); });
        return live;
    }

    static void Sent() {}

private:
    bool Has(std::size_t depth, std::size_t p) const { return (Sets_[depth * Width_ + p / 64] >> (p % 64)) & 1u; }

    // Adds position p and the positions that empty moves reach from it.
    void Add(std::size_t depth, std::uint32_t p) {
        for (;;) {
            Sets_[depth * Width_ + p / 64] |= std::uint64_t{1} << (p % 64);
            std::uint32_t next;
            if (!Policy_.EmptyMove(p, next)) return;
            p = next;
        }
    }

    template <class TFunction>
    void ForEach(std::size_t depth, TFunction function) const {
        for (std::size_t w = 0; w < Width_; ++w)
            for (std::uint64_t bits = Sets_[depth * Width_ + w]; bits != 0; bits &= bits - 1)
                function(static_cast<std::uint32_t>(w * 64 + static_cast<unsigned>(std::countr_zero(bits))));
    }

    TPatternPolicy Policy_;
    TLiveness<TPatternPolicy, TDenseMemo> Liveness_;
    std::size_t Positions_;
    std::size_t Width_;                 // 64-bit words a set
    std::vector<std::uint64_t> Sets_;   // the set of depth d at d * Width_
};

// The letters left on a rack as a 64-bit state, a bit for each letter: the
// letters alike (and the blanks) own a run of bits, and the count of them
// left is that many of the run's lowest bits. A run's lowest bit is set
// while one of its letters is left.
//
// Once the memo is full, so that the search may meet pairs again without
// knowing them, it also goes by figures of each record, over the words
// that can be completed from it: the fewest and the most letters they
// take, the rack's letters that every one of them holds (and whether each
// holds a letter the rack lacks), and those that any of them holds. A pair
// that cannot spend enough of its letters on such a word, or whose blanks
// cannot stand in for the letters it misses, is dead without a search.
// Whether any word can be completed is a hard question in general: a
// dictionary made for it can still keep the search from a word for long,
// and the search gives up past MaxAnagramSteps steps without one.
class TRackPolicy {
public:
    using TState = std::uint64_t;

    TRackPolicy(const TGraph& graph, std::uint32_t top, std::string_view rack, std::size_t minLength)
        : Graph_(graph), Top_(top), Length_(static_cast<unsigned>(rack.size())),
          MinLength_(static_cast<unsigned>(std::max<std::size_t>(minLength, 1))) {
        Symbol_.fill(-1);
        std::vector<unsigned> counts;
        unsigned blanks = 0;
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
        unsigned start = 0;
        for (const unsigned count : counts) {
            Runs_.push_back(Run(start, count));
            start += count;
        }
        Blanks_ = Run(start, blanks);
        Full_ = Run(0, Length_);
    }

    TState Start() const { return Full_; }
    bool EmptyMove(TState, TState&) const { return false; }
    static std::uint32_t EmptyMoves() { return 0; }

    // Uses the letter itself when the rack still has it, else a blank: the
    // blank could stand for anything later, so it is kept when it can be.
    bool Take(TState left, std::uint8_t letter, TState& next) const {
        const int symbol = Symbol_[letter];
        if (symbol >= 0) {
            if (const std::uint64_t run = left & Runs_[static_cast<std::size_t>(symbol)]; run != 0) {
                next = left & ~HighestBit(run);
                return true;
            }
        }
        if (const std::uint64_t run = left & Blanks_; run != 0) {
            next = left & ~HighestBit(run);
            return true;
        }
        return false;
    }

    bool Accepts(TState left) const { return Length_ - Count(left) >= MinLength_; }

    static std::uint64_t MaxSteps() { return MaxAnagramSteps; }
    [[noreturn]] static void OutOfSteps() {
        throw EQueryError("the search for the rack's words takes too long in this dictionary: " +
                          std::to_string(MaxAnagramSteps) + " steps without a word");
    }

    bool Hopeless(std::uint32_t record, TState left) const {
        if (Lengths_.empty()) return false;
        const TLengths lengths = Lengths_[record];
        if (lengths.Fewest == NoWord) return true;
        const TRuns runs = RunsOf_[record];
        const unsigned spendable = Count(left & (runs.Any | Blanks_));
        const unsigned used = Length_ - Count(left);
        const unsigned needed = MinLength_ > used ? MinLength_ - used : 1;
        if (lengths.Fewest > spendable || needed > std::min<unsigned>(lengths.Most, spendable)) return true;
        return Count(runs.Every & ~left) + (lengths.Lacks ? 1u : 0u) > Count(left & Blanks_);
    }

    // Works out the figures of every record the top-level list reaches, in
    // one pass over them that finds each record's figures from those of its
    // child list and of the next record; none on a graph with a cycle.
    void MemoFull() {
        const std::uint32_t records = Graph_.Records();
        std::vector<std::uint32_t> order;
        {
            std::vector<std::uint8_t> colour(std::size_t{records} + 1, White);
            if (DepthFirst(Graph_, Top_, Black, colour, &order) != 0) return;
        }
        std::vector<TLengths> lengths(std::size_t{records} + 1);
        std::vector<TRuns> runs(std::size_t{records} + 1);
        for (const std::uint32_t r : order) {
            const std::uint32_t value = Graph_.Value(r);
            const int symbol = Symbol_[format::LetterOf(value)];
            const std::uint64_t letterRun = symbol >= 0 ? Runs_[static_cast<std::size_t>(symbol)] : 0;
            const TLengths letterLengths{1, 1, symbol < 0};
            const TRuns letterRuns{LowestBit(letterRun), letterRun};
            TLengths ownLengths;
            TRuns ownRuns;
            if (format::EndsWord(value)) {
                ownLengths = letterLengths;
                ownRuns = letterRuns;
            }
            if (const std::uint32_t child = Graph_.Child(value); child != 0 && lengths[child].Fewest != NoWord) {
                const TLengths below = lengths[child];
                const TLengths longer{static_cast<std::uint8_t>(std::min<unsigned>(below.Fewest + 1u, Saturated)),
                                      static_cast<std::uint8_t>(std::min<unsigned>(below.Most + 1u, Saturated)),
                                      below.Lacks || letterLengths.Lacks};
                Merge(ownLengths, ownRuns, longer, TRuns{letterRuns.Every | runs[child].Every, letterRun | runs[child].Any});
            }
            if (!format::IsLast(value)) Merge(ownLengths, ownRuns, lengths[r + 1], runs[r + 1]);
            lengths[r] = ownLengths;
            runs[r] = ownRuns;
        }
        Lengths_ = std::move(lengths);
        RunsOf_ = std::move(runs);
    }

private:
    static constexpr std::uint8_t NoWord = 0xFF;
    static constexpr unsigned Saturated = MaxRackLength + 1;  // as many letters as no rack holds

    // The lengths of the words that can be completed from a record.
    struct TLengths {
        std::uint8_t Fewest = NoWord;  // the fewest letters, up to Saturated; NoWord for no word
        std::uint8_t Most = 0;         // the most letters, up to Saturated
        bool Lacks = false;            // every word holds a letter that the rack lacks
    };
    // The rack's letters in those words.
    struct TRuns {
        std::uint64_t Every = 0;  // the lowest bit of the run of each letter that every word holds
        std::uint64_t Any = 0;    // the runs of the letters that some word holds
    };

    // Makes lengths and runs those of their words and the words of others.
    static void Merge(TLengths& lengths, TRuns& runs, const TLengths& otherLengths, const TRuns& otherRuns) {
        if (otherLengths.Fewest == NoWord) return;
        if (lengths.Fewest == NoWord) {
            lengths = otherLengths;
            runs = otherRuns;
            return;
        }
        lengths = TLengths{std::min(lengths.Fewest, otherLengths.Fewest), std::max(lengths.Most, otherLengths.Most),
                           lengths.Lacks && otherLengths.Lacks};
        runs = TRuns{runs.Every & otherRuns.Every, runs.Any | otherRuns.Any};
    }

    static unsigned Count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }
    static std::uint64_t Run(unsigned start, unsigned count) {
        return count == 0 ? 0 : (count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1) << start);
    }
    static std::uint64_t HighestBit(std::uint64_t bits) { return std::uint64_t{1} << (63 - std::countl_zero(bits)); }
    static std::uint64_t LowestBit(std::uint64_t bits) { return bits & (~bits + 1); }

    const TGraph& Graph_;
    std::uint32_t Top_;
    std::array<int, 256> Symbol_{};    // the run of each letter, -1 for none
    std::vector<std::uint64_t> Runs_;  // the bits of each letter of the rack
    std::uint64_t Blanks_ = 0;
    std::uint64_t Full_ = 0;
    unsigned Length_;
    unsigned MinLength_;
    std::vector<TLengths> Lengths_;    // the figures by record, once the memo is full
    std::vector<TRuns> RunsOf_;
};

class TRackWalker {
public:

    TRackWalker(const TGraph& graph, TRackPolicy& policy, const TWalkBounds& bounds)
        : Policy_(policy), Liveness_(graph, policy, TBoundedMemo(), bounds) {
        Left_[0] = policy.Start();
    }

    // Each letter takes a bit, so no word goes deeper than the rack's letters.
    bool Take(std::size_t depth, std::uint8_t letter) {
        return depth < MaxRackLength && Policy_.Take(Left_[depth], letter, Left_[depth + 1]);
    }
    bool Accepts(std::size_t depth) const { return Policy_.Accepts(Left_[depth]); }
    bool Enter(std::uint32_t child, std::size_t depth) { return Liveness_.Completes(child, Left_[depth]); }
    void Sent() { Liveness_.ResetSteps(); }

private:
    TRackPolicy& Policy_;
    TLiveness<TRackPolicy, TBoundedMemo> Liveness_;
    std::array<std::uint64_t, MaxRackLength + 1> Left_{};
};

static_assert(MaxRackLength <= 64, "a rack's letters are the bits of one 64-bit state");
static_assert(MaxAnagramStates == TBoundedMemo::MaxStates);

// A search of a query's words: the query (the rack's policy or the
// pattern), its walker and the walk, which refer to one another and so stay
// where they are made.
template <class TQuery, class TWalker>
class TQuerySearch : public TSearch {
public:
    // makeQuery makes the query of the graph.
    template <class TMakeQuery>
    TQuerySearch(std::span<const std::uint8_t> bytes, std::uint32_t top, const std::string& fileName,
                 TMakeQuery makeQuery)
        : FileName_(fileName), Graph_(bytes), Bounds_(Graph_, FileName_), Query_(makeQuery(Graph_)),
          Walker_(Graph_, Query_, Bounds_), Walk_(Graph_, top, Walker_, Bounds_) {}

    bool Next() override { return Walk_.Next(); }
    std::string_view Word() const override { return Walk_.Word(); }

private:
    std::string FileName_;
    TGraph Graph_;
    TWalkBounds Bounds_;
    TQuery Query_;
    TWalker Walker_;
    TWordWalk<TWalker> Walk_;
};

// The search of a dictionary with no word, or of a query no word answers.
class TNoSearch : public TSearch {
public:
    bool Next() override { return false; }
    std::string_view Word() const override { return {}; }
};

}  // namespace

std::unique_ptr<TSearch> SearchMatches(std::span<const std::uint8_t> bytes, const TValidatedFile& file,
                                       const std::string& fileName, std::string_view pattern) {
    TPattern compiled(pattern, true);
    if (file.TopLevel > file.Records) return std::make_unique<TNoSearch>();
    const std::uint64_t positions = compiled.Size() + 1;
    if (positions * static_cast<std::uint64_t>(file.Records) > MaxMatchStates)
        throw EQueryError("the pattern is too long for this dictionary: its " + std::to_string(positions) +
                          " positions times " + std::to_string(file.Records) + " records pass " +
                          std::to_string(MaxMatchStates));
    return std::make_unique<TQuerySearch<TPattern, TPatternWalker>>(
        bytes, file.TopLevel, fileName, [&compiled](const TGraph&) { return std::move(compiled); });
}

std::unique_ptr<TSearch> SearchAnagrams(std::span<const std::uint8_t> bytes, const TValidatedFile& file,
                                        const std::string& fileName, std::string_view rack, std::size_t minLength) {
    if (rack.size() > MaxRackLength)
        throw EQueryError("a rack holds at most " + std::to_string(MaxRackLength) + " letters");
    if (file.TopLevel > file.Records || minLength > rack.size() || rack.empty()) return std::make_unique<TNoSearch>();
    return std::make_unique<TQuerySearch<TRackPolicy, TRackWalker>>(
        bytes, file.TopLevel, fileName,
        [&](const TGraph& graph) { return TRackPolicy(graph, file.TopLevel, rack, minLength); });
}

}  // namespace dictconv::reader
