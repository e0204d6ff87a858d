// Process running for the program tests, with fork and exec.
#include "ProgramRunner.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "TestFiles.h"

namespace {

std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& argv) {
    TestFiles::TScratchDir dir;
    const std::string outName = dir / "out";
    const std::string errName = dir / "err";
    std::vector<char*> pointers = ArgvOf(argv);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    TRunResult result;
    result.Exit = ExitCodeOf(pid);
    result.Out = TestFiles::ReadFile(outName);
    result.Err = TestFiles::ReadFile(errName);
    return result;
}

TRunResult RunShell(const std::string& command) { return RunProgram({"/bin/sh", "-c", command}); }

TRunResult RunOnTerminal(const std::vector<std::string>& argv) {
    std::vector<char*> pointers = ArgvOf(argv);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    TRunResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            result.Out.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // EIO once the program has closed the terminal
    }
    close(master);
    result.Exit = ExitCodeOf(pid);
    return result;
}
