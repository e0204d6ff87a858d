// The engine programs on the dictconv library, through its installed
// headers: a Boggle solver, a one-row Scrabble move generator with blanks
// and cross-checks, lookups, and opening (checked and unchecked).
#include <dictconv/DictConv.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engines.h"

namespace {

using dictconv::TCursor;
using engines::TPosition;

// Boggle: every word from a cell, a letter at a time down the graph.
class TBoggle {
public:
    TBoggle(const std::string& board, std::vector<std::string>& found) : Board_(board), Found_(found) {}

    // Used_ is all false and Word_ empty again after each From, so every cell starts from the same
    // state.
    void Solve(TCursor root) {
        for (int cell = 0; cell < engines::Cells; ++cell) From(cell, root);
    }

private:
    // Walks depth first: list holds the letters that may follow Word_, and the call leaves Word_
    // and Used_ as it found them.
    void From(int cell, TCursor list) {
        const char letter = Board_[static_cast<std::size_t>(cell)];
        TCursor node = list.Find(static_cast<std::uint8_t>(letter));
        // A q cell spells two letters, so it takes two steps down the graph and puts two letters
        // on Word_.
        if (letter == 'q') node = node.Child().Find('u');
        // Leaves before Word_ or Used_ changes, so there is nothing to undo here.
        if (!node) return;
        Word_.push_back(letter);
        if (letter == 'q') Word_.push_back('u');
        // The u counts: "qua" from two cells has size 3 and passes. A word reached by two paths is
        // pushed twice; TSummary::Add drops the repeat.
        if (node.EndsWord() && Word_.size() >= engines::MinBoggleWord) Found_.push_back(Word_);
        if (const TCursor below = node.Child()) {
            Used_[static_cast<std::size_t>(cell)] = true;
            for (const int next : engines::Neighbours()[static_cast<std::size_t>(cell)]) {
                // Corner cell 0 has the list 1, 4, 5, -1; what follows the -1 is no neighbour.
                if (next < 0) break;
                if (!Used_[static_cast<std::size_t>(next)]) From(next, below);
            }
            Used_[static_cast<std::size_t>(cell)] = false;
        }
        Word_.resize(Word_.size() - (letter == 'q' ? 2 : 1));
    }

    const std::string& Board_;
    std::vector<std::string>& Found_;
    std::array<bool, engines::Cells> Used_{};
    std::string Word_;
};

// move generator
class TMoves {
public:
    TMoves(const TPosition& position, std::vector<std::string>& moves)
        : Position_(position), Tiles_(engines::TilesOf(position.Rack)), Moves_(moves) {}

    // Start_ is a member because Step writes it into the move. A square right after a letter is no
    // start, since the word would have that letter before it.
    void Generate(TCursor root) {
        for (Start_ = 0; Start_ < engines::RowLength; ++Start_)
            if (Start_ == 0 || Row(Start_ - 1) == '.') Extend(Start_, root);
    }

private:
    char Row(int square) const { return Position_.Row[static_cast<std::size_t>(square)]; }

    // Tries every letter of list on square: the one there, or each tile
    // the rack has for it, a letter or a blank.
    void Extend(int square, TCursor list) {
        if (square == engines::RowLength || !list) return;
        // A letter already on the row is the only choice for its square and costs no tile.
        if (const char there = Row(square); there != '.') {
            Step(square, list.Find(static_cast<std::uint8_t>(there)), there, false);
            return;
        }
        for (const TCursor node : list.List()) {
            const char letter = static_cast<char>(node.Letter());
            if (!engines::Allows(Position_, square, letter)) continue;
            // With rack "a?" both tiles are tried for an a, giving "a" and "A", which count as two
            // different moves.
            for (const char tile : {letter, '?'}) {
                int& left = Tiles_[static_cast<unsigned char>(tile)];
                if (left == 0) continue;
                // The tile is gone for the whole recursion below and comes back after it, so the
                // squares to the right share what is left of the rack.
                --left;
                Step(square, node, tile == '?' ? static_cast<char>(letter - 'a' + 'A') : letter, true);
                ++left;
            }
        }
    }

    // Puts shown on square (put: from the rack) at node, records the move
    // when a word ends there, and goes on to the next square.
    void Step(int square, TCursor node, char shown, bool put) {
        if (!node) return;
        // Either a letter that was there before or a square with a restricted mask counts as a
        // touch.
        const int touches = !put || Position_.Allowed[static_cast<std::size_t>(square)] != engines::AnyLetter;
        Word_.push_back(shown);
        Put_ += put;
        Touches_ += touches;
        // Put_ > 0 rejects a word that the row already held; the last test rejects one that runs
        // on into a letter at its right.
        if (node.EndsWord() && Put_ > 0 && Touches_ > 0 && Word_.size() >= 2 &&
            (square + 1 == engines::RowLength || Row(square + 1) == '.'))
            Moves_.push_back(std::to_string(Start_) + ":" + Word_);
        // Goes on even after recording a move, since a longer word may begin with this one. Extend
        // ends the walk at square 15 or an empty list.
        Extend(square + 1, node.Child());
        Word_.pop_back();
        Put_ -= put;
        Touches_ -= touches;
    }

    const TPosition& Position_;
    std::array<int, 256> Tiles_;
    std::vector<std::string>& Moves_;
    std::string Word_;
    // For a word of one old letter and two tiles on unrestricted squares, Put_ reaches 2 and
    // Touches_ 1.
    int Start_ = 0, Put_ = 0, Touches_ = 0;
};
// end of move generator

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) engines::Usage(argv[0]);
    const std::string mode = argv[2];
    if (mode == "open") {
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 100;
        const bool checked = argc <= 4 || std::string(argv[4]) != "unchecked";
        // The dictionary is a temporary of the return statement, so each time covers closing it as
        // well as opening it.
        engines::TimeOpens(rounds, [&] {
            const auto check = checked ? dictconv::TCheck::Checked : dictconv::TCheck::Unchecked;
            return dictconv::TDictionary::Open(argv[1], check).RecordCount();
        });
        return 0;
    }
    if (argc < 4) engines::Usage(argv[0]);
    // Declared outside the loops, so one opening serves all boards, positions or queries.
    const dictconv::TDictionary dictionary = dictconv::TDictionary::Open(argv[1]);
    engines::TSummary summary;
    if (mode == "boggle") {
        for (const std::string& board : engines::ReadLines(argv[3])) {
            std::vector<std::string> found;
            // A new solver for each board, bound to that board's own list.
            TBoggle(board, found).Solve(dictionary.Root());
            summary.Add(found);
        }
        summary.Print("boggle");
    } else if (mode == "moves") {
        for (const TPosition& position : engines::ReadPositions(argv[3])) {
            std::vector<std::string> moves;
            TMoves(position, moves).Generate(dictionary.Root());
            summary.Add(moves);
        }
        summary.Print("moves");
    } else if (mode == "lookup") {
        const std::vector<std::string> queries = engines::ReadLines(argv[3]);
        // found starts at 0 in each round, so the count printed is that of one round, not the sum.
        engines::TimeLookups(queries, argc > 4 ? std::atoi(argv[4]) : 5, [&] {
            std::uint64_t found = 0;
            for (const std::string& word : queries) found += dictconv::Has(dictionary, word);
            return found;
        });
    } else {
        engines::Usage(argv[0]);
    }
    return 0;
}
