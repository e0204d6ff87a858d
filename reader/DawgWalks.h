// The walks that answer queries: a memo of search states, the decision
// whether a word can be completed from a record and a state, and the walk
// that sends the words below a list. Each pair of record and state is
// decided once, so no query does more work than the graph's size and the
// answer's length call for. Internal to the reader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DawgGraph.h"
#include "DawgReader.h"
#include "dictconv/Format.h"

namespace dictconv::reader {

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
                if (format::EndsWord(value) && Policy_.Take(Stack_[top].State, format::LetterOf(value), taken) &&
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
                    if (format::IsLast(value)) continue;
                    nextRecord = r + 1;
                    nextState = Stack_[top].State;
                } else {
                    nextRecord = format::ChildOf(value);
                    if (nextRecord == 0 || !Policy_.Take(Stack_[top].State, format::LetterOf(value), nextState)) continue;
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
        frames.back().Cursor = format::IsLast(value) ? 0 : r + 1;
        TState next;
        if (!walker.Take(frames.back().State, format::LetterOf(value), next)) continue;
        word.resize(depth);
        word.push_back(static_cast<char>(format::LetterOf(value)));
        if (format::EndsWord(value) && walker.Accepts(next)) sink(word);
        const std::uint32_t child = format::ChildOf(value);
        if (child != 0 && walker.Enter(child, next)) frames.push_back(TFrame{child, std::move(next)});
    }
}

}  // namespace dictconv::reader
