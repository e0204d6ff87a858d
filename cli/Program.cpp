// The two programs' command line and exit.
#include "Program.h"

#include <cstdio>
#include <vector>

#include "Console.h"
#include "ProgramArguments.h"
#include "dictconv/Errors.h"

namespace dictconv::cli {

// Gives a program its way in and out: ParseArguments turns argv into options and operands, and
// FlushedExit settles the exit status once the output is done. Errors from the parser end here as
// a usage message and an empty result, for which the caller returns ExitUsage itself.
std::optional<common::TCommandLine> TProgram::ParseArguments(int argc, char** argv,
                                                             std::span<const common::TOptionRule> rules) const {
    SetBinaryMode(stdin);
    SetBinaryMode(stdout);
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    try {
        return common::ParseCommandLine(args, rules);
    } catch (const common::EUsageError& error) {
        UsageError(error.what());
        return std::nullopt;
    }
}

int TProgram::UsageError(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Name_, message.c_str(), Name_);
    return ExitUsage;
}

void TProgram::ShowError(const std::string& message, const std::string& fileName) const {
    std::fprintf(stderr, "%s: %s (%s)\n", Name_, message.c_str(), fileName.c_str());
}

int TProgram::FlushedExit(int exitCode, int failureCode) const {
    // fflush reports only what fails now; ferror also remembers an earlier write that failed, when
    // the buffer may already be empty.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return exitCode;
    const EIoError error = StreamWriteError(StandardOutputName);
    ShowError(error.what(), error.FileName());
    return failureCode;
}

}  // namespace dictconv::cli
