// Runs a built program as a separate process and collects what it writes:
// through files, or through a pseudo-terminal. Linux only.
#pragma once

#include <string>
#include <vector>

struct TRunResult {
    int Exit = -1;    // the exit code; -1 when the process did not exit by itself
    std::string Out;  // stdout, or everything written to the terminal
    std::string Err;  // stderr
};

// Runs argv[0] with the arguments, standard input empty.
TRunResult RunProgram(const std::vector<std::string>& argv);

// Runs a command line through /bin/sh.
TRunResult RunShell(const std::string& command);

// Runs argv[0] with stdin, stdout and stderr on a new pseudo-terminal.
TRunResult RunOnTerminal(const std::vector<std::string>& argv);
