// The console on POSIX systems: terminal detection, the file-size signal,
// standard input read as it comes, the errors of writes to a stream, and the
// arguments as they come (names are bytes there, UTF-8 on today's systems).
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "Console.h"
#include "ProgramArguments.h"
#include "SystemArguments.h"

namespace dictconv::cli {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// Streams read and write bytes as they are on POSIX already.
void SetBinaryMode(std::FILE*) {}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

EIoError StreamWriteError(const std::string& streamName) { return EIoError::FromSystemError(errno, streamName); }

std::size_t ReadStandardInput(void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw EIoError(100, StandardInputName);
    }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return platform::CommandLineArguments(argc, argv); }

}  // namespace dictconv::cli
