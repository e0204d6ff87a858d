// Converts one word list as a front end would, for tests that run the
// conversion in a process of its own (under a fault shim or another user).
#include <cstdio>

#include "MakeDawg.h"

// Converts argv[1] into argv[2]. Exits 0 on success; on failure prints
// "EInOutError <code> <message>" or "EConvertError <message>" and exits 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WORDLIST DICTIONARY\n", argv[0]);
        return 2;
    }
    try {
        ConvertWordList(argv[1], argv[2], nullptr, nullptr);
    } catch (const EInOutError& error) {
        std::printf("EInOutError %d %s\n", error.ErrorCode, error.what());
        return 1;
    } catch (const EConvertError& error) {
        std::printf("EConvertError %s\n", error.what());
        return 1;
    }
    return 0;
}
