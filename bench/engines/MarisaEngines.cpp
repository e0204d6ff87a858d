// The engine programs on marisa (a trie that marisa-build made): a Boggle
// solver, a one-row Scrabble move generator with blanks and cross-checks,
// lookups, and opening. marisa has no step by a letter: a walk keeps the
// letters so far and asks whether some key begins with them.
#include <marisa.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engines.h"

namespace {

using engines::TPosition;

// Asks trie about prefix: false when no key begins with it, else true with
// word telling whether prefix is a key. A predictive search gives the key
// that is the prefix itself first, when there is one.
bool Ask(const marisa::Trie& trie, marisa::Agent& agent, const std::string& prefix, bool& word) {
    agent.set_query(prefix.data(), prefix.size());
    if (!trie.predictive_search(agent)) return false;
    word = agent.key().length() == prefix.size();
    return true;
}

// Boggle: every word from a cell, a letter at a time.
class TBoggle {
public:
    TBoggle(const marisa::Trie& trie, const std::string& board, std::vector<std::string>& found)
        : Trie_(trie), Board_(board), Found_(found) {}

    void Solve() {
        for (int cell = 0; cell < engines::Cells; ++cell) From(cell);
    }

private:
    void From(int cell) {
        const char letter = Board_[static_cast<std::size_t>(cell)];
        const std::size_t length = Word_.size();
        Word_.push_back(letter);
        if (letter == 'q') Word_.push_back('u');
        bool word = false;
        if (Ask(Trie_, Agent_, Word_, word)) {
            if (word && Word_.size() >= engines::MinBoggleWord) Found_.push_back(Word_);
            Used_[static_cast<std::size_t>(cell)] = true;
            for (const int next : engines::Neighbours()[static_cast<std::size_t>(cell)]) {
                if (next < 0) break;
                if (!Used_[static_cast<std::size_t>(next)]) From(next);
            }
            Used_[static_cast<std::size_t>(cell)] = false;
        }
        Word_.resize(length);
    }

    const marisa::Trie& Trie_;
    marisa::Agent Agent_;
    const std::string& Board_;
    std::vector<std::string>& Found_;
    std::array<bool, engines::Cells> Used_{};
    std::string Word_;
};

// move generator
class TMoves {
public:
    TMoves(const marisa::Trie& trie, const TPosition& position, std::vector<std::string>& moves)
        : Trie_(trie), Position_(position), Tiles_(engines::TilesOf(position.Rack)), Moves_(moves) {}

    void Generate() {
        for (Start_ = 0; Start_ < engines::RowLength; ++Start_)
            if (Start_ == 0 || Row(Start_ - 1) == '.') Extend(Start_);
    }

private:
    char Row(int square) const { return Position_.Row[static_cast<std::size_t>(square)]; }

    // Tries every letter on square: the one there, or each tile the rack
    // has for it, a letter or a blank.
    void Extend(int square) {
        if (square == engines::RowLength) return;
        if (const char there = Row(square); there != '.') {
            Step(square, there, there, false);
            return;
        }
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            if (!engines::Allows(Position_, square, letter)) continue;
            for (const char tile : {letter, '?'}) {
                int& left = Tiles_[static_cast<unsigned char>(tile)];
                if (left == 0) continue;
                --left;
                Step(square, letter, tile == '?' ? static_cast<char>(letter - 'a' + 'A') : letter, true);
                ++left;
            }
        }
    }

    // Adds letter, shown on square (put: from the rack), records the move
    // when a word ends there, and goes on.
    void Step(int square, char letter, char shown, bool put) {
        Letters_.push_back(letter);
        bool word = false;
        if (Ask(Trie_, Agent_, Letters_, word)) {
            const int touches = !put || Position_.Allowed[static_cast<std::size_t>(square)] != engines::AnyLetter;
            Word_.push_back(shown);
            Put_ += put;
            Touches_ += touches;
            if (word && Put_ > 0 && Touches_ > 0 && Word_.size() >= 2 &&
                (square + 1 == engines::RowLength || Row(square + 1) == '.'))
                Moves_.push_back(std::to_string(Start_) + ":" + Word_);
            Extend(square + 1);
            Word_.pop_back();
            Put_ -= put;
            Touches_ -= touches;
        }
        Letters_.pop_back();
    }

    const marisa::Trie& Trie_;
    marisa::Agent Agent_;
    const TPosition& Position_;
    std::array<int, 256> Tiles_;
    std::vector<std::string>& Moves_;
    std::string Letters_, Word_;
    int Start_ = 0, Put_ = 0, Touches_ = 0;
};
// end of move generator

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) engines::Usage(argv[0]);
    const std::string mode = argv[2];
    try {
        if (mode == "open") {
            const bool mapped = argc <= 4 || std::string(argv[4]) != "load";
            engines::TimeOpens(argc > 3 ? std::atoi(argv[3]) : 100, [&] {
                marisa::Trie trie;
                if (mapped) trie.mmap(argv[1]);
                else trie.load(argv[1]);
                return static_cast<std::uint64_t>(trie.num_keys());
            });
            return 0;
        }
        if (argc < 4) engines::Usage(argv[0]);
        marisa::Trie trie;
        trie.mmap(argv[1]);
        engines::TSummary summary;
        if (mode == "boggle") {
            for (const std::string& board : engines::ReadLines(argv[3])) {
                std::vector<std::string> found;
                TBoggle(trie, board, found).Solve();
                summary.Add(found);
            }
            summary.Print("boggle");
        } else if (mode == "moves") {
            for (const TPosition& position : engines::ReadPositions(argv[3])) {
                std::vector<std::string> moves;
                TMoves(trie, position, moves).Generate();
                summary.Add(moves);
            }
            summary.Print("moves");
        } else if (mode == "lookup") {
            const std::vector<std::string> queries = engines::ReadLines(argv[3]);
            marisa::Agent agent;
            engines::TimeLookups(queries, argc > 4 ? std::atoi(argv[4]) : 5, [&] {
                std::uint64_t found = 0;
                for (const std::string& word : queries) {
                    agent.set_query(word.data(), word.size());
                    found += trie.lookup(agent);
                }
                return found;
            });
        } else {
            engines::Usage(argv[0]);
        }
    } catch (const marisa::Exception& error) {
        std::fprintf(stderr, "marisa: %s (%s)\n", error.what(), argv[1]);
        return 1;
    }
    return 0;
}
