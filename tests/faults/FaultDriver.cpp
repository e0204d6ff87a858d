// Converts one word list as a front end would, for tests that run the
// conversion in a process of its own (under a fault shim or another user).
#include <cstdio>

#include <string_view>

#include "MakeDawg.h"
#include "MakeDawg.h"

namespace dictconv::builder {

// Converts argv[1] into argv[2], with "threaded" as argv[3] on three threads. Exits 0 on success; on failure
// prints "EInOutError <code> <message>" or "EConvertError <message>" and exits 1.
int FaultDriverMain(int argc, char** argv) {
    const bool threaded = argc == 4 && std::string_view(argv[3]) == "threaded";
    if (argc != 3 && !threaded) {
        std::fprintf(stderr, "usage: %s WORDLIST DICTIONARY [threaded]\n", argv[0]);
        return 2;
    }
    TConvertOptions options;
    options.Threads = threaded ? 3 : 1;
    try {
        ConvertWordList(argv[1], argv[2], nullptr, nullptr, options);
    } catch (const common::EInOutError& error) {
        std::printf("EInOutError %d %s\n", error.ErrorCode, error.what());
        return 1;
    } catch (const common::EConvertError& error) {
        std::printf("EConvertError %s\n", error.what());
        return 1;
    }
    return 0;
}

}  // namespace dictconv::builder

int main(int argc, char** argv) {
    return dictconv::builder::FaultDriverMain(argc, argv);
}
