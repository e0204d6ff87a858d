// The engine programs on dawgdic (a dictionary that dawgdic-build made):
// a Boggle solver, a one-row Scrabble move generator with blanks and
// cross-checks, lookups, and opening.
#include <dawgdic/dictionary.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Engines.h"

namespace {

using Index = dawgdic::BaseType;
using engines::TPosition;

// Boggle: every word from a cell, a letter at a time down the graph.
class TBoggle {
public:
    TBoggle(const dawgdic::Dictionary& dictionary, const std::string& board, std::vector<std::string>& found)
        : Dictionary_(dictionary), Board_(board), Found_(found) {}

    // A word that can be traced along several paths is appended once for each path, since nothing
    // here removes duplicates.
    void Solve() {
        for (int cell = 0; cell < engines::Cells; ++cell) From(cell, Dictionary_.root());
    }

private:
    // index is passed by value, so Follow advances this call's copy and the caller can try its
    // next neighbour from its own node.
    void From(int cell, Index index) {
        const char letter = Board_[static_cast<std::size_t>(cell)];
        if (!Dictionary_.Follow(letter, &index)) return;
        // A q cell stands for "qu", so q, i, t spells "quit" from three cells. Both letters are
        // followed before Word_ or Used_ changes, so these early returns need no undoing.
        if (letter == 'q' && !Dictionary_.Follow('u', &index)) return;
        Word_.push_back(letter);
        if (letter == 'q') Word_.push_back('u');
        if (Dictionary_.has_value(index) && Word_.size() >= engines::MinBoggleWord) Found_.push_back(Word_);
        Used_[static_cast<std::size_t>(cell)] = true;
        for (const int next : engines::Neighbours()[static_cast<std::size_t>(cell)]) {
            // A negative entry ends the neighbour list of a cell that has fewer than the full
            // number.
            if (next < 0) break;
            if (!Used_[static_cast<std::size_t>(next)]) From(next, index);
        }
        // The cell is freed and its letters dropped, because Used_ and Word_ describe the current
        // path only.
        Used_[static_cast<std::size_t>(cell)] = false;
        Word_.resize(Word_.size() - (letter == 'q' ? 2 : 1));
    }

    const dawgdic::Dictionary& Dictionary_;
    const std::string& Board_;
    std::vector<std::string>& Found_;
    std::array<bool, engines::Cells> Used_{};
    std::string Word_;
};

// move generator
class TMoves {
public:
    TMoves(const dawgdic::Dictionary& dictionary, const TPosition& position, std::vector<std::string>& moves)
        : Dictionary_(dictionary), Position_(position), Tiles_(engines::TilesOf(position.Rack)), Moves_(moves) {}

    void Generate() {
        // A start just right of a tile is skipped, since the word would really begin further left.
        // In "..cat.." squares 0, 1 and 2 can start a word, 3 cannot.
        for (Start_ = 0; Start_ < engines::RowLength; ++Start_)
            if (Start_ == 0 || Row(Start_ - 1) == '.') Extend(Start_, Dictionary_.root());
    }

private:
    char Row(int square) const { return Position_.Row[static_cast<std::size_t>(square)]; }

    // Tries every letter on square: the one there, or each tile the rack
    // has for it, a letter or a blank.
    void Extend(int square, Index index) {
        if (square == engines::RowLength) return;
        // A tile already on the row is forced: it costs nothing from the rack and needs no
        // cross-check.
        if (const char there = Row(square); there != '.') {
            Step(square, index, there, there, false);
            return;
        }
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            if (!engines::Allows(Position_, square, letter)) continue;
            // The letter and the blank are tried separately, so a rack holding both gives two
            // moves, "cat" and "cAt", the capital marking the blank.
            for (const char tile : {letter, '?'}) {
                int& left = Tiles_[static_cast<unsigned char>(tile)];
                if (left == 0) continue;
                // The tile is out of the rack while the deeper squares are tried, then put back
                // for the next choice.
                --left;
                Step(square, index, letter, tile == '?' ? static_cast<char>(letter - 'a' + 'A') : letter, true);
                ++left;
            }
        }
    }

    // Follows letter from index, shown on square (put: from the rack),
    // records the move when a word ends there, and goes on.
    void Step(int square, Index index, char letter, char shown, bool put) {
        if (!Dictionary_.Follow(letter, &index)) return;
        // A square connects the move if it already holds a tile or its cross-check restricts the
        // letters.
        const int touches = !put || Position_.Allowed[static_cast<std::size_t>(square)] != engines::AnyLetter;
        Word_.push_back(shown);
        Put_ += put;
        Touches_ += touches;
        // With ".at..." and c from the rack, Put_ is 1 and Touches_ at least 2 after the t, and
        // square 3 is empty, so "0:cat" is recorded. Put_ > 0 rejects words already lying there.
        // The edge test comes first so that Row is not read past the end.
        if (Dictionary_.has_value(index) && Put_ > 0 && Touches_ > 0 && Word_.size() >= 2 &&
            (square + 1 == engines::RowLength || Row(square + 1) == '.'))
            Moves_.push_back(std::to_string(Start_) + ":" + Word_);
        // The search goes on after a recorded word, since a longer one may continue it, as "cats"
        // does "cat".
        Extend(square + 1, index);
        Word_.pop_back();
        Put_ -= put;
        Touches_ -= touches;
    }

    const dawgdic::Dictionary& Dictionary_;
    const TPosition& Position_;
    // Tiles left, indexed by character code, with '?' counting the blanks.
    std::array<int, 256> Tiles_;
    std::vector<std::string>& Moves_;
    std::string Word_;
    int Start_ = 0, Put_ = 0, Touches_ = 0;
};
// end of move generator

bool Read(const char* fileName, dawgdic::Dictionary& dictionary) {
    std::ifstream in(fileName, std::ios::binary);
    return in && dictionary.Read(&in);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) engines::Usage(argv[0]);
    const std::string mode = argv[2];
    if (mode == "open") {
        // Each call builds and reads a new dictionary, so loading is part of what is timed; the
        // other modes load one below and share it.
        engines::TimeOpens(argc > 3 ? std::atoi(argv[3]) : 100, [&] {
            dawgdic::Dictionary dictionary;
            if (!Read(argv[1], dictionary)) std::exit(1);
            return static_cast<std::uint64_t>(dictionary.size());
        });
        return 0;
    }
    if (argc < 4) engines::Usage(argv[0]);
    dawgdic::Dictionary dictionary;
    if (!Read(argv[1], dictionary)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    engines::TSummary summary;
    if (mode == "boggle") {
        for (const std::string& board : engines::ReadLines(argv[3])) {
            std::vector<std::string> found;
            TBoggle(dictionary, board, found).Solve();
            summary.Add(found);
        }
        summary.Print("boggle");
    } else if (mode == "moves") {
        for (const TPosition& position : engines::ReadPositions(argv[3])) {
            std::vector<std::string> moves;
            TMoves(dictionary, position, moves).Generate();
            summary.Add(moves);
        }
        summary.Print("moves");
    } else if (mode == "lookup") {
        const std::vector<std::string> queries = engines::ReadLines(argv[3]);
        engines::TimeLookups(queries, argc > 4 ? std::atoi(argv[4]) : 5, [&] {
            std::uint64_t found = 0;
            // Contains adds 1 for a hit, so the result is the number of queries found, repeats
            // included.
            for (const std::string& word : queries) found += dictionary.Contains(word.data(), word.size());
            return found;
        });
    } else {
        engines::Usage(argv[0]);
    }
    return 0;
}
