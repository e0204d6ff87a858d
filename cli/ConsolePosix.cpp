// The console on POSIX systems: terminal detection, the file-size signal,
// the errors of writes to a stream, and the arguments as they come (names
// are bytes there, UTF-8 on today's systems).
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "Console.h"
#include "ProgramArguments.h"
#include "SystemArguments.h"
#include "SystemFile.h"

namespace dictconv::cli {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// Streams write bytes as they are on POSIX already.
void SetBinaryMode(std::FILE*) {}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

common::EInOutError StreamWriteError(const std::string& streamName) {
    const int systemError = errno;
    try {
        platform::RaiseSystemError(systemError, streamName);
    } catch (const common::EInOutError& error) {
        return error;
    }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return platform::CommandLineArguments(argc, argv); }

}  // namespace dictconv::cli
