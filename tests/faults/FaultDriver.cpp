// Converts one word list as a front end would, for tests that run the
// conversion in a process of its own (under a fault shim or another user).
#include <cstdio>

#include <string>
#include <string_view>

#include "dictconv/Build.h"
#include "dictconv/Errors.h"

namespace dictconv::builder {

// Converts argv[1] into argv[2]. After them, "threaded" converts on three
// threads, and "statuses" prints each status line as "S:<text>". Exits 0 on
// success; on failure prints "EIoError <code> <message>" or
// "EBuildError <message>" and exits 1.
int FaultDriverMain(int argc, char** argv) {
    bool threaded = false;
    bool statuses = false;
    bool usable = argc >= 3;
    for (int i = 3; i < argc; ++i) {
        const std::string_view option(argv[i]);
        if (option == "threaded") threaded = true;
        else if (option == "statuses") statuses = true;
        else usable = false;
    }
    if (!usable) {
        std::fprintf(stderr, "usage: %s WORDLIST DICTIONARY [threaded] [statuses]\n", argv[0]);
        return 2;
    }
    TBuildOptions options;
    options.Threads = threaded ? 3 : 1;
    if (statuses) options.Status = [](const std::string& text) { std::printf("S:%s\n", text.c_str()); };
    try {
        ConvertFile(argv[1], argv[2], options);
    } catch (const EIoError& error) {
        std::printf("EIoError %d %s\n", error.Code(), error.what());
        return 1;
    } catch (const EBuildError& error) {
        std::printf("EBuildError %s\n", error.what());
        return 1;
    }
    return 0;
}

}  // namespace dictconv::builder

int main(int argc, char** argv) {
    return dictconv::builder::FaultDriverMain(argc, argv);
}
