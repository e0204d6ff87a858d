// The arguments on Windows: the wide command line, split as the run-time
// library splits it, in UTF-8.
#include "SystemArguments.h"
#include "Text.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

namespace dictconv::platform {

namespace {

// Frees the array CommandLineToArgvW made.
struct TLocalFree {
    void operator()(LPWSTR* array) const { LocalFree(array); }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<LPWSTR, TLocalFree> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> args;
    if (!wide) {
        if (argc > 0 && argv != nullptr) args.assign(argv + 1, argv + argc);
    } else {
        for (int i = 1; i < count; ++i) args.push_back(common::Utf8FromWide(wide.get()[i]));
    }
    // "/?" asks for the help, as it does of every Windows program; after
    // "--" it is an operand like any other.
    for (std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "/?") arg = "--help";
    }
    return args;
}

}  // namespace dictconv::platform
