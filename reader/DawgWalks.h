// The walks that answer queries: the decision whether a word can be
// completed from a record and a search state, remembered in a memo, and the
// walk that finds the words below a list. A path of a valid file visits
// each record at most once, and each record ends a word or leads on to one,
// so both walks bound their paths by the file's records: on bytes that were
// checked in part they end with EFormatError where a valid file could not
// go on, and never hold more than those records. Internal to the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DawgGraph.h"
#include "DawgMemos.h"
#include "dictconv/Errors.h"

namespace dictconv::reader {

// The bounds of every walk of one file, and the errors for passing them.
class TWalkBounds {
public:
    TWalkBounds(const TGraph& graph, const std::string& fileName) : Records_(graph.Records()), FileName_(fileName) {}

    // The records after the header: no path through the lists of a valid
    // file is longer.
    std::uint32_t Records() const { return Records_; }

    [[noreturn]] void PathTooLong() const {
        throw EFormatError(FileName_, "its lists form a cycle: a path through them is longer than its " + RecordsText());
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

// Walks the words below a list in record order, a word each time Next is
// called, and stops at those whose state accepts. The walker keeps a search
// state for each depth: 0 the state at the list, d + 1 the state after the
// letter taken at d. It gives Take(depth, letter), which makes the state at
// depth + 1 and tells whether the letter can be taken at all;
// Accepts(depth); Enter(child, depth), whether a word can be completed in
// child from the state at depth; and Sent(), told after each word found.
// The walk holds a record and a letter for each letter of the word under
// way.
template <class TWalker>
class TWordWalk {
public:
    TWordWalk(const TGraph& graph, std::uint32_t list, TWalker& walker, const TWalkBounds& bounds)
        : Graph_(graph), Walker_(walker), Bounds_(bounds) {
        Next_.push_back(list);
    }

    // Moves to the next word; false when there is none left.
    bool Next() {
        // The child list of the word found last is entered only now, so
        // that what entering it throws comes after that word.
        if (PendingChild_ != 0) Enter(std::exchange(PendingChild_, 0), Word_.size());
        while (!Next_.empty()) {
            const std::size_t depth = Next_.size() - 1;
            const std::uint32_t r = Next_.back();
            if (r == 0) {
                Next_.pop_back();
                continue;
            }
            const std::uint32_t value = Graph_.Value(r);
            Next_.back() = format::IsLast(value) ? 0 : r + 1;
            if (!Walker_.Take(depth, format::LetterOf(value))) continue;
            Word_.resize(depth);
            Word_.push_back(static_cast<char>(format::LetterOf(value)));
            const std::uint32_t child = Graph_.Child(value);
            if (format::EndsWord(value) && Walker_.Accepts(depth + 1)) {
                Walker_.Sent();
                PendingChild_ = child;
                return true;
            }
            if (child != 0) Enter(child, depth + 1);
        }
        Word_.clear();
        return false;
    }

    // The word Next moved to; valid until the next call.
    std::string_view Word() const { return Word_; }

private:
    void Enter(std::uint32_t child, std::size_t depth) {
        if (!Walker_.Enter(child, depth)) return;
        if (Next_.size() >= Bounds_.Records()) Bounds_.PathTooLong();
        Next_.push_back(child);
    }

    const TGraph& Graph_;
    TWalker& Walker_;
    const TWalkBounds& Bounds_;
    std::vector<std::uint32_t> Next_;  // for each depth the next record of its list, 0 when it is done
    std::string Word_;
    std::uint32_t PendingChild_ = 0;   // the child list of the word found last, not yet entered
};

}  // namespace dictconv::reader
