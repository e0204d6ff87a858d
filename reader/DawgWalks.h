// The walks that answer queries: the decision whether a word can be
// completed from a record and a search state, remembered in a memo, and the
// walk that sends the words below a list. A path of a valid file visits
// each record at most once, and each record ends a word or leads on to one,
// so both walks bound their paths by the file's records: on bytes that were
// checked in part they end with EDawgFormatError where a valid file could not
// go on, and never hold more than those records. Internal to the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DawgErrors.h"
#include "DawgGraph.h"
#include "DawgMemos.h"
#include "DawgReader.h"

namespace dictconv::reader {

// The bounds of every walk of one file, and the errors for passing them.
class TWalkBounds {
public:
    TWalkBounds(const TGraph& graph, const std::string& fileName) : Records_(graph.Records()), FileName_(fileName) {}

    // The records after the header: no path through the lists of a valid
    // file is longer, and a walk that sends every word below each list it
    // enters finds the next word within one record more.
    std::uint32_t Records() const { return Records_; }

    [[noreturn]] void PathTooLong() const {
        throw common::EDawgFormatError(FileName_, "its lists form a cycle: a path through them is longer than its " +
                                              RecordsText());
    }
    [[noreturn]] void NoWordFound() const {
        throw common::EDawgFormatError(FileName_, "its lists lead to no word: a walk through them takes more than " +
                                              std::to_string(std::uint64_t{Records_} + 1) + " steps without one");
    }

private:
    std::string RecordsText() const { return std::to_string(Records_) + (Records_ == 1 ? " record" : " records"); }

    std::uint32_t Records_;
    const std::string& FileName_;
};

// Decides for a record r and a search state s whether some word can be
// completed from there: from the letter of r or of a record after it in the
// same list. The moves out of (r, s) are the state's own empty move (r, e(s)),
// the next record of the list (r + 1, s), and taking r's letter: a word if r
// ends one and the new state accepts, or on into r's child list. The memo
// keeps the pairs decided; a pair under way counts as dead when it comes up
// again, so that a cycle of bytes checked in part ends too.
//
// A policy gives TState (a number), EmptyMove, Take (the state after a
// letter), Accepts, EmptyMoves() (the most empty moves on one path),
// Hopeless(record, state) (true when no word can be completed there, by a
// cheaper test than the search), MemoFull() (told once, when the memo
// begins to leave pairs out), and MaxSteps() with OutOfSteps(): the steps
// that the searches may take between two words sent (ResetSteps), and
// what throws when they would take more.
template <class TPolicy, class TMemo>
class TLiveness {
public:
    using TState = typename TPolicy::TState;

    TLiveness(const TGraph& graph, TPolicy& policy, TMemo memo, const TWalkBounds& bounds)
        : Graph_(graph), Policy_(policy), Memo_(std::move(memo)), Bounds_(bounds),
          MaxFrames_(std::uint64_t{bounds.Records()} + policy.EmptyMoves()) {}

    // Tells whether a word can be completed from record with state.
    bool Completes(std::uint32_t record, TState state) {
        if (Policy_.Hopeless(record, state)) return false;
        const TVerdict known = Memo_.Get(record, state);
        if (known == Live) return true;
        if (known != Unknown) return false;
        Memo_.Set(record, state, Working);
        Stack_.clear();
        Stack_.push_back(TFrame{record, state, 0});
        while (!Stack_.empty()) {
            if (++Steps_ > Policy_.MaxSteps()) Policy_.OutOfSteps();
            if (!ToldFull_ && Memo_.Full()) {
                ToldFull_ = true;
                Policy_.MemoFull();
            }
            const TFrame frame = Stack_.back();
            const std::uint32_t value = Graph_.Value(frame.Record);
            if (frame.Move == 0) {
                TState taken;
                if (format::EndsWord(value) && Policy_.Take(frame.State, format::LetterOf(value), taken) && Policy_.Accepts(taken))
                    return MarkLive();
            }
            bool pushed = false;
            for (std::uint8_t move = frame.Move; move < 3 && !pushed; ++move) {
                Stack_.back().Move = static_cast<std::uint8_t>(move + 1);
                std::uint32_t nextRecord = frame.Record;
                TState nextState = frame.State;
                if (move == 0) {
                    if (!Policy_.EmptyMove(frame.State, nextState)) continue;
                } else if (move == 1) {
                    if (format::IsLast(value)) continue;
                    nextRecord = frame.Record + 1;
                } else {
                    nextRecord = Graph_.Child(value);
                    if (nextRecord == 0 || !Policy_.Take(frame.State, format::LetterOf(value), nextState)) continue;
                }
                if (Policy_.Hopeless(nextRecord, nextState)) continue;
                const TVerdict verdict = Memo_.Get(nextRecord, nextState);
                if (verdict == Live) return MarkLive();
                if (verdict != Unknown) continue;
                if (Stack_.size() >= MaxFrames_) Bounds_.PathTooLong();
                Memo_.Set(nextRecord, nextState, Working);
                Stack_.push_back(TFrame{nextRecord, nextState, 0});
                pushed = true;
            }
            if (!pushed) {
                Memo_.Set(frame.Record, frame.State, Dead);
                Stack_.pop_back();
            }
        }
        return false;
    }

    // Starts the count of steps over: a word has been sent.
    void ResetSteps() { Steps_ = 0; }

private:
    struct TFrame {
        std::uint32_t Record;
        TState State;
        std::uint8_t Move;  // the next move to try: 0 empty move, 1 next record, 2 child list
    };

    // Every pair under way leads to the word found, so each of them is live.
    bool MarkLive() {
        for (const TFrame& frame : Stack_) Memo_.Set(frame.Record, frame.State, Live);
        Stack_.clear();
        return true;
    }

    const TGraph& Graph_;
    TPolicy& Policy_;
    TMemo Memo_;
    const TWalkBounds& Bounds_;
    std::uint64_t MaxFrames_;  // a path of a valid file has no more pairs
    std::vector<TFrame> Stack_;
    bool ToldFull_ = false;
    std::uint64_t Steps_ = 0;  // since the last ResetSteps
};

// Walks the words below list, each behind prefix, in record order, and
// sends those whose state accepts. The walker keeps a search state for each
// depth: 0 the state at list, d + 1 the state after the letter taken at d.
// It gives Take(depth, letter), which makes the state at depth + 1 and tells
// whether the letter can be taken at all; Accepts(depth); Enter(child,
// depth), whether a word can be completed in child from the state at depth;
// Sent(), told after each word sent; and EntersEveryList, true when Enter
// always says yes. The walk holds a record and a letter for each letter of
// the word under way.
template <class TWalker>
void WalkWords(const TGraph& graph, std::uint32_t list, std::string_view prefix, TWalker& walker,
               const TWalkBounds& bounds, const TWordSink& sink) {
    std::vector<std::uint32_t> next;  // for each depth the next record of its list, 0 when it is done
    next.push_back(list);
    std::string word(prefix);
    std::uint64_t sinceWord = 0;  // records visited since the last word sent
    while (!next.empty()) {
        const std::size_t depth = next.size() - 1;
        const std::uint32_t r = next.back();
        if (r == 0) {
            next.pop_back();
            continue;
        }
        const std::uint32_t value = graph.Value(r);
        next.back() = format::IsLast(value) ? 0 : r + 1;
        if (TWalker::EntersEveryList && ++sinceWord > std::uint64_t{bounds.Records()} + 1) bounds.NoWordFound();
        if (!walker.Take(depth, format::LetterOf(value))) continue;
        word.resize(prefix.size() + depth);
        word.push_back(static_cast<char>(format::LetterOf(value)));
        if (format::EndsWord(value) && walker.Accepts(depth + 1)) {
            sink(word);
            walker.Sent();
            sinceWord = 0;
        }
        const std::uint32_t child = graph.Child(value);
        if (child != 0 && walker.Enter(child, depth + 1)) {
            if (next.size() >= bounds.Records()) bounds.PathTooLong();
            next.push_back(child);
        }
    }
}

// The walker of every word: no state, every child entered.
class TEveryWordWalker {
public:
    static constexpr bool EntersEveryList = true;
    static bool Take(std::size_t, std::uint8_t) { return true; }
    static bool Accepts(std::size_t) { return true; }
    static bool Enter(std::uint32_t, std::size_t) { return true; }
    static void Sent() {}
};

}  // namespace dictconv::reader
