// RandomWords: prints COUNT random words of 2-15 letters a-z, one a line, the
// same words for the same SEED on every machine (bench/run.sh's random lists).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace dictconv::bench {

namespace {

// splitmix64: fixed arithmetic, unlike the standard distributions, whose
// output differs between library implementations.
struct TSplitMix {
    std::uint64_t State;
    std::uint64_t Next() {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Returns a number below bound; the bias of the multiply is below 2^-58.
    std::uint32_t Below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(((Next() >> 32) * bound) >> 32);
    }
};

}  // namespace

// Writes the words through one buffer, flushed when nearly full.
int RandomWordsMain(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: RandomWords COUNT SEED\n", stderr);
        return 2;
    }
    const long long count = std::strtoll(argv[1], nullptr, 10);
    TSplitMix random{std::strtoull(argv[2], nullptr, 10)};
    std::vector<char> buffer;
    buffer.reserve(1 << 20);
    for (long long i = 0; i < count; ++i) {
        const std::uint32_t length = 2 + random.Below(14);
        for (std::uint32_t j = 0; j < length; ++j) buffer.push_back(static_cast<char>('a' + random.Below(26)));
        buffer.push_back('\n');
        if (buffer.size() > (1 << 20) - 32) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), stdout) != buffer.size()) return 1;
            buffer.clear();
        }
    }
    if (std::fwrite(buffer.data(), 1, buffer.size(), stdout) != buffer.size()) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace dictconv::bench

int main(int argc, char** argv) {
    return dictconv::bench::RandomWordsMain(argc, argv);
}
