// HashSetFloor: reads the lines of a word list into a std::unordered_set,
// the floor that bench/run.sh times beside makedawg and its peers.
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_set>

namespace dictconv::bench {

// Reads each line of the named file into a hash set and prints the set's size.
int HashSetFloorMain(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: HashSetFloor WORDLIST\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "HashSetFloor: cannot open (%s)\n", argv[1]);
        return 1;
    }
    std::unordered_set<std::string> words;
    std::string line;
    while (std::getline(file, line)) words.insert(line);
    if (file.bad()) {
        std::fprintf(stderr, "HashSetFloor: read error (%s)\n", argv[1]);
        return 1;
    }
    std::printf("%zu\n", words.size());
    return 0;
}

}  // namespace dictconv::bench

int main(int argc, char** argv) {
    return dictconv::bench::HashSetFloorMain(argc, argv);
}
