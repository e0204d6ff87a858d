// The console on Windows: terminal detection, binary streams, standard input
// read as it comes, the errors of writes to a stream, and the arguments as
// UTF-8 (SystemArguments), with the console showing UTF-8 output as the
// letters it stands for.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include "Console.h"
#include "ProgramArguments.h"
#include "SystemArguments.h"

namespace dictconv::cli {

namespace {

bool IsConsole(std::FILE* stream) {
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Sets the console's output code page to UTF-8 while the program runs. The
// console may be shared with the shell that started the program, so the
// code page it had is restored when the program ends.
class TUtf8ConsoleOutput {
public:
    TUtf8ConsoleOutput() {
        if (!IsConsole(stdout) && !IsConsole(stderr)) return;
        Previous_ = GetConsoleOutputCP();
        if (Previous_ == CP_UTF8 || SetConsoleOutputCP(CP_UTF8) == 0) Previous_ = 0;
    }
    ~TUtf8ConsoleOutput() {
        if (Previous_ == 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(Previous_);
    }
    TUtf8ConsoleOutput(const TUtf8ConsoleOutput&) = delete;
    TUtf8ConsoleOutput& operator=(const TUtf8ConsoleOutput&) = delete;

private:
    UINT Previous_ = 0;
};

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The console belongs to the process: one setting for its whole run,
    // undone when static objects are destroyed after main returns.
    static const TUtf8ConsoleOutput consoleOutput;
    return platform::CommandLineArguments(argc, argv);
}

// A console, not any character device: _isatty takes NUL for a terminal too.
bool IsTerminal(std::FILE* stream) { return IsConsole(stream); }

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

// Windows has no file-size signal.
void IgnoreFileSizeSignal() {}

// The run-time library keeps the system's error of its last failed call.
EIoError StreamWriteError(const std::string& streamName) {
    const int systemError = _doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_WRITE_FAULT;
    return EIoError::FromSystemError(systemError, streamName);
}

std::size_t ReadStandardInput(void* buffer, std::size_t size) {
    // _read takes an unsigned count: a block of at most 1 GiB at a time.
    const unsigned count = static_cast<unsigned>(size < (std::size_t{1} << 30) ? size : std::size_t{1} << 30);
    const int got = _read(_fileno(stdin), buffer, count);
    if (got < 0) throw EIoError(100, StandardInputName);
    return static_cast<std::size_t>(got);
}

}  // namespace dictconv::cli
