// Process running for the program tests, with fork and exec.
#include "ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "TestFiles.h"

namespace dictconv::cli {

namespace {

// Runs programs in child processes and turns what they print into values that tests can compare.
// Output reaches the parent through scratch files, read after the child has ended, or through a
// pseudo-terminal, drained while the child runs. Both ways share the argument array and the wait
// for the exit code, and the shell and JSON helpers build on the file-based one.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    // The pointers borrow the strings' storage, so argv must outlive the result and stay
    // unchanged. The cast is there because execv takes pointers to non-const char.
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the arguments by this null pointer.
    pointers.push_back(nullptr);
    return pointers;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal handled in the parent can interrupt the wait, which is then simply repeated.
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& argv) {
    support::TScratchDir dir;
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
    result.Out = support::ReadFile(outName);
    result.Err = support::ReadFile(errName);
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
    // Reading comes before waiting: a program that fills the terminal's buffer would block, and
    // the wait would never end.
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
    // Err stays empty, since both output streams arrive mixed in Out.
    result.Exit = ExitCodeOf(pid);
    return result;
}

TCoprocess::TCoprocess(const std::vector<std::string>& argv) {
    // A write to a program that has ended fails instead of ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe failed");
    ErrName_ = "/tmp/dictconv-coprocess-" + std::to_string(getpid()) + ".err";
    std::vector<char*> pointers = ArgvOf(argv);
    Pid_ = fork();
    if (Pid_ < 0) throw std::runtime_error("fork failed");
    if (Pid_ == 0) {
        const int err = open(ErrName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0) _exit(126);
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(err, 2);
        close(input[1]);
        close(output[0]);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    Input_ = input[1];
    Output_ = output[0];
}

TCoprocess::~TCoprocess() {
    if (Input_ >= 0) close(Input_);
    if (Output_ >= 0) close(Output_);
    if (Pid_ > 0) {
        kill(Pid_, SIGKILL);
        ExitCodeOf(Pid_);
    }
    std::remove(ErrName_.c_str());
}

void TCoprocess::Write(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = write(Input_, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("write to the program failed");
        done += static_cast<std::size_t>(put);
    }
}

std::string TCoprocess::ReadLine(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (const std::size_t end = Pending_.find('\n'); end != std::string::npos) {
            std::string line = Pending_.substr(0, end + 1);
            Pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{Output_, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[4096];
        const ssize_t got = read(Output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        Pending_.append(buffer, static_cast<std::size_t>(got));
    }
    return std::exchange(Pending_, std::string());
}

TRunResult TCoprocess::Finish() {
    close(std::exchange(Input_, -1));
    TRunResult result;
    result.Out = std::exchange(Pending_, std::string());
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(Output_, buffer, sizeof buffer);
        if (got > 0) {
            result.Out.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    close(std::exchange(Output_, -1));
    result.Exit = ExitCodeOf(std::exchange(Pid_, -1));
    result.Err = support::ReadFile(ErrName_);
    return result;
}

std::map<std::string, TJsonField> ParseJsonObject(const std::string& text) {
    // Prints each field on a line: name, type and value, the value of a
    // string as "x" and the hex of its UTF-8 bytes, so that any character
    // comes through and an empty string is a word too; an array as JSON
    // without spaces.
    static constexpr char Script[] =
        "import json, sys\n"
        "def pairs(items):\n"
        "    names = [name for name, _ in items]\n"
        "    assert len(names) == len(set(names)), 'a field twice'\n"
        "    return dict(items)\n"
        "obj = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'), object_pairs_hook=pairs)\n"
        "assert isinstance(obj, dict), 'not an object'\n"
        "for name, value in obj.items():\n"
        "    if isinstance(value, str): shown = 'x' + value.encode('utf-8').hex()\n"
        "    elif isinstance(value, list): shown = json.dumps(value, separators=(',', ':'))\n"
        "    else: shown = repr(value)\n"
        "    print(name.encode('utf-8').hex(), type(value).__name__, shown)\n";
    support::TScratchDir dir;
    support::WriteFile(dir / "object.json", text);
    support::WriteFile(dir / "read.py", Script);
    const TRunResult run = RunProgram({"/usr/bin/python3", dir / "read.py", dir / "object.json"});
    EXPECT_EQ(run.Exit, 0) << "not a JSON object: " << text << "\n" << run.Err;
    const auto unhex = [](const std::string& hex) {
        std::string bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    std::map<std::string, TJsonField> fields;
    std::istringstream lines(run.Out);
    std::string name, type, value;
    while (lines >> name >> type >> value) fields[unhex(name)] = {type, type == "str" ? unhex(value.substr(1)) : value};
    return fields;
}

void PrintTo(const TJsonField& field, std::ostream* out) { *out << field.Type << " " << field.Value; }

std::map<std::string, std::string> LabelledFigures(const std::string& text) {
    std::map<std::string, std::string> figures;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        // Lines without a colon, such as headings or blank ones, carry no figure.
        if (colon == std::string::npos) continue;
        // Always finds something, because the colon itself is not a space.
        const std::size_t label = line.find_first_not_of(' ');
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        // The first colon splits the line, so "  Time:  10:30" gives "Time" and "10:30". A
        // repeated label keeps its last value.
        figures[line.substr(label, colon - label)] = value == std::string::npos ? "" : line.substr(value);
    }
    return figures;
}

}  // namespace dictconv::cli
