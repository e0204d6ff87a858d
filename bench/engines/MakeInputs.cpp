// Writes the inputs of the engine programs from a word list (a-z words, one a
// line), the same for every library, from a fixed seed:
//   BOARDS     10,000 Boggle boards of the classic 16 dice, "q" for "Qu"
//   POSITIONS  one-row Scrabble positions: one or two words of the list in
//              the row, a rack of 7 tiles from a full bag (blanks
//              included), and for some empty squares the letters that words
//              down allow
//   QUERIES    every word of the list and as many words that are not in
//              it (each word with its last letter changed), shuffled
// Usage: MakeInputs WORDLIST BOARDS POSITIONS QUERIES [BOARDCOUNT POSITIONCOUNT]
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Engines.h"

namespace {

// splitmix64: the same numbers on every platform.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : State_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (State_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t State_;
};

constexpr std::array<const char*, engines::Cells> Dice = {
    "aaeegn", "abbjoo", "achops", "affkps", "aoottw", "cimotu", "deilrx", "delrvy",
    "distty", "eeghnw", "eeinsu", "ehrtvw", "eiosst", "elrtty", "himnuq", "hlnnrz",
};

// The tiles of a full bag, "?" the two blanks.
constexpr const char* Bag =
    "aaaaaaaaabbccddddeeeeeeeeeeeeffggghhiiiiiiiiijkllllmmnnnnnnooooooooppqrrrrrrssssttttttuuuuvvwwxyyz??";

std::string Board(TRandom& random) {
    std::array<int, engines::Cells> order{};
    for (int i = 0; i < engines::Cells; ++i) order[static_cast<std::size_t>(i)] = i;
    for (std::size_t i = engines::Cells - 1; i > 0; --i) std::swap(order[i], order[random.Below(i + 1)]);
    std::string board;
    for (const int die : order) board.push_back(Dice[static_cast<std::size_t>(die)][random.Below(6)]);
    return board;
}

std::string Position(TRandom& random, const std::vector<std::string>& shortWords) {
    std::string row(engines::RowLength, '.');
    // One or two words, apart.
    const int count = 1 + static_cast<int>(random.Below(2));
    for (int w = 0; w < count; ++w) {
        const std::string& word = shortWords[random.Below(shortWords.size())];
        const std::size_t at = random.Below(engines::RowLength - word.size() + 1);
        bool free = true;
        for (std::size_t i = at == 0 ? 0 : at - 1; i < std::min<std::size_t>(engines::RowLength, at + word.size() + 1); ++i)
            free = free && row[i] == '.';
        if (free) row.replace(at, word.size(), word);
    }
    std::string bag = Bag;
    std::string rack;
    for (int t = 0; t < 7; ++t) {
        const std::size_t at = random.Below(bag.size());
        rack.push_back(bag[at]);
        bag.erase(at, 1);
    }
    std::sort(rack.begin(), rack.end());
    std::string line = row + " " + rack;
    for (int square = 0; square < engines::RowLength; ++square) {
        std::uint32_t allowed = engines::AnyLetter;
        if (row[static_cast<std::size_t>(square)] == '.' && random.Below(4) == 0) {
            allowed = 0;
            for (int letter = 0; letter < 26; ++letter)
                if (random.Below(10) < 3) allowed |= 1u << letter;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, " %x", allowed);
        line += hex;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: MakeInputs WORDLIST BOARDS POSITIONS QUERIES [BOARDCOUNT POSITIONCOUNT]\n");
        return 2;
    }
    const int boards = argc == 7 ? std::atoi(argv[5]) : 10000;
    const int positions = argc == 7 ? std::atoi(argv[6]) : 20000;
    const std::vector<std::string> words = engines::ReadLines(argv[1]);
    const std::set<std::string> known(words.begin(), words.end());
    std::vector<std::string> shortWords;
    for (const std::string& word : words)
        if (word.size() >= 2 && word.size() <= 7) shortWords.push_back(word);

    TRandom random(22);
    std::ofstream boardFile(argv[2], std::ios::binary);
    for (int b = 0; b < boards; ++b) boardFile << Board(random) << '\n';
    std::ofstream positionFile(argv[3], std::ios::binary);
    for (int p = 0; p < positions; ++p) positionFile << Position(random, shortWords) << '\n';

    std::vector<std::string> queries;
    for (const std::string& word : words) {
        if (word.empty()) continue;
        queries.push_back(word);
        std::string absent = word;
        for (int tries = 0; known.count(absent) != 0 && tries < 26; ++tries)
            absent.back() = static_cast<char>('a' + (absent.back() - 'a' + 1) % 26);
        while (known.count(absent) != 0) absent.push_back('z');
        queries.push_back(absent);
    }
    for (std::size_t i = queries.size(); i > 1; --i) std::swap(queries[i - 1], queries[random.Below(i)]);
    std::ofstream queryFile(argv[4], std::ios::binary);
    for (const std::string& query : queries) queryFile << query << '\n';
    return boardFile && positionFile && queryFile ? 0 : 1;
}
