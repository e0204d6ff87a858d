// What makedawg and dawg share as programs: their name in every message,
// their command line taken and parsed, a command line that cannot be used
// refused, and their exit through standard output, whose failed writes they
// report.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "CommandLine.h"

namespace dictconv::cli {

// The exit status of a command line that cannot be used.
inline constexpr int ExitUsage = 2;

class TProgram {
public:
    // name is the program's name in its messages: "makedawg", "dawg".
    explicit TProgram(const char* name) : Name_(name) {}

    // Makes standard input and output binary, takes the arguments as UTF-8
    // (ProgramArguments) and parses them by rules; for a command line that
    // cannot be used, says why (UsageError) and gives none.
    std::optional<common::TCommandLine> ParseArguments(int argc, char** argv,
                                                       std::span<const common::TOptionRule> rules) const;

    // Shows "NAME: message" and the hint to --help on stderr; returns
    // ExitUsage.
    int UsageError(const std::string& message) const;
    // Shows "NAME: message (fileName)" on stderr.
    void ShowError(const std::string& message, const std::string& fileName) const;

    // Puts out what stdout holds and returns exitCode; a write that failed,
    // now or before, is shown (naming standard output) and gives
    // failureCode instead.
    int FlushedExit(int exitCode, int failureCode) const;

private:
    const char* Name_;
};

}  // namespace dictconv::cli
