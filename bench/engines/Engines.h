// What the engine programs share, whichever dictionary library walks the
// words: the inputs that MakeInputs wrote (Boggle boards, one-row Scrabble
// positions, lookup words), the Boggle board's neighbours, the rules of a
// move, and the summary each program prints, so that the answers of every
// library can be compared line for line.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace engines {

// The lines of a file, without their line ends; exits with a message when
// the file cannot be read.
inline std::vector<std::string> ReadLines(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", fileName);
        std::exit(2);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---- Boggle ----
// A board is 16 letters, row by row; "q" stands for "qu", as on the die.
// Words have 3 letters or more ("qu" counts two) and use a cell once.
constexpr int Cells = 16;
constexpr std::size_t MinBoggleWord = 3;

// The cells next to each cell, across and diagonally, ended by -1.
inline const std::array<std::array<int, 9>, Cells>& Neighbours() {
    static const auto table = [] {
        std::array<std::array<int, 9>, Cells> next{};
        for (int cell = 0; cell < Cells; ++cell) {
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cell % 4 + dx, y = cell / 4 + dy;
                    if ((dx != 0 || dy != 0) && x >= 0 && x < 4 && y >= 0 && y < 4) next[cell][n++] = y * 4 + x;
                }
            next[cell][n] = -1;
        }
        return next;
    }();
    return table;
}

// ---- One-row Scrabble ----
// A row of 15 squares: a letter placed before, or "." for an empty square.
// Each empty square has the letters a word across may put there (what the
// words down through it allow, as a bit a letter, "a" bit 0); a rack holds
// up to 7 tiles, "?" a blank. A move puts tiles from the rack on empty
// squares of the row so that, with the letters there before, the row holds
// one word of 2 letters or more from its first to its last letter, with no
// letter right before or after it; it puts at least one tile, each on a
// square that allows its letter, and it touches a letter there before or
// puts a tile where a word down must go through (a square that does not
// allow every letter). A move is written START:WORD, a letter put with a
// blank in capitals.
constexpr int RowLength = 15;
constexpr std::uint32_t AnyLetter = (1u << 26) - 1;

struct TPosition {
    std::string Row;                           // RowLength squares
    std::string Rack;                          // the tiles, "?" a blank
    std::array<std::uint32_t, RowLength> Allowed{};  // by square, the letters a word across may put there
};

// Positions as MakeInputs writes them: ROW RACK and 15 masks in hex.
inline std::vector<TPosition> ReadPositions(const char* fileName) {
    std::vector<TPosition> positions;
    for (const std::string& line : ReadLines(fileName)) {
        if (line.empty()) continue;
        TPosition position;
        std::size_t at = line.find(' ');
        position.Row = line.substr(0, at);
        const std::size_t rackEnd = line.find(' ', at + 1);
        position.Rack = line.substr(at + 1, rackEnd - at - 1);
        at = rackEnd;
        for (int square = 0; square < RowLength; ++square) {
            char* end = nullptr;
            position.Allowed[static_cast<std::size_t>(square)] =
                static_cast<std::uint32_t>(std::strtoul(line.c_str() + at + 1, &end, 16));
            at = static_cast<std::size_t>(end - line.c_str());
        }
        positions.push_back(position);
    }
    return positions;
}

// The tiles of a rack by letter, blanks at '?'.
inline std::array<int, 256> TilesOf(const std::string& rack) {
    std::array<int, 256> tiles{};
    for (const char tile : rack) ++tiles[static_cast<unsigned char>(tile)];
    return tiles;
}

// Tells whether letter (a..z) may go on square of position.
inline bool Allows(const TPosition& position, int square, char letter) {
    return letter >= 'a' && letter <= 'z' && (position.Allowed[static_cast<std::size_t>(square)] >> (letter - 'a') & 1) != 0;
}

// ---- Answers ----
// The answers of a run, summed up: how many, and a hash (FNV-1a) of each
// board's or position's answers in byte order, one after another.
class TSummary {
public:
    // Adds one board's or position's answers (sorted and made unique here).
    void Add(std::vector<std::string>& answers) {
        std::sort(answers.begin(), answers.end());
        answers.erase(std::unique(answers.begin(), answers.end()), answers.end());
        Count_ += answers.size();
        for (const std::string& answer : answers) {
            for (const char c : answer) Mix(static_cast<unsigned char>(c));
            Mix('\n');
        }
        Mix('#');
    }
    void Add(std::uint64_t count) {
        Count_ += count;
        for (int shift = 0; shift < 64; shift += 8) Mix(static_cast<unsigned char>(count >> shift));
    }
    // Prints "WHAT: COUNT HASH".
    void Print(const char* what) const {
        std::printf("%s: %llu %016llx\n", what, static_cast<unsigned long long>(Count_),
                    static_cast<unsigned long long>(Hash_));
    }

private:
    void Mix(unsigned char byte) { Hash_ = (Hash_ ^ byte) * 1099511628211ull; }

    std::uint64_t Count_ = 0;
    std::uint64_t Hash_ = 14695981039346656037ull;
};

// Runs rounds of work over the queries and prints the best round's lookups
// a second, and how many were found.
template <class TWork>
void TimeLookups(const std::vector<std::string>& queries, int rounds, TWork&& work) {
    double best = 1e300;
    std::uint64_t found = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        found = work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("lookups: %llu found of %zu, %.2f M a second (best of %d rounds)\n",
                static_cast<unsigned long long>(found), queries.size(), static_cast<double>(queries.size()) / best / 1e6,
                rounds);
}

// Times opening: the median of rounds, in milliseconds.
template <class TWork>
void TimeOpens(int rounds, TWork&& work) {
    std::vector<double> times;
    std::uint64_t sum = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        sum += work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    std::printf("open: %.3f ms median, %.3f ms best of %d (%llu)\n", times[times.size() / 2], times.front(), rounds,
                static_cast<unsigned long long>(sum));
}

// The usage line of every engine program; exits 2.
[[noreturn]] inline void Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s DICTIONARY boggle BOARDS | moves POSITIONS | lookup QUERIES [ROUNDS] | open [ROUNDS]\n",
                 program);
    std::exit(2);
}

}  // namespace engines
