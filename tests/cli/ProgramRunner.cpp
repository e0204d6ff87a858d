// Process running for the program tests, with fork and exec.
#include "ProgramRunner.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "TestFiles.h"

namespace dictconv::cli {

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
        if (colon == std::string::npos) continue;
        const std::size_t label = line.find_first_not_of(' ');
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        figures[line.substr(label, colon - label)] = value == std::string::npos ? "" : line.substr(value);
    }
    return figures;
}

}  // namespace dictconv::cli
