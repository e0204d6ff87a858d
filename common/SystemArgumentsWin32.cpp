// The arguments on Windows: the wide command line, split as the run-time
// library splits it, in UTF-8.
#include "SystemArguments.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string_view>

namespace dictconv::platform {

namespace {

// Returns Text in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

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
        for (int i = 1; i < count; ++i) args.push_back(Utf8(wide.get()[i]));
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
