// Runs a built program as a separate process and collects what it writes:
// through files, or through a pseudo-terminal. Linux only.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace dictconv::cli {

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

// A program running with pipes to its standard input and from its standard
// output, as a program at the other end of them talks to it: a line
// written, its answer read, the next line.
class TCoprocess {
public:
    explicit TCoprocess(const std::vector<std::string>& argv);
    TCoprocess(const TCoprocess&) = delete;
    TCoprocess& operator=(const TCoprocess&) = delete;
    ~TCoprocess();

    // Writes text to the program's standard input.
    void Write(const std::string& text);
    // Reads the program's output up to the end of its next line (included),
    // waiting at most seconds for it; what came when the time is up, or
    // when the output ends, without a line end.
    std::string ReadLine(int seconds);
    // Ends the program's standard input, waits for its end and gives its
    // exit code, the rest of its output and its stderr.
    TRunResult Finish();

private:
    int Pid_ = -1;
    int Input_ = -1;   // the program's standard input
    int Output_ = -1;  // its standard output
    std::string ErrName_;
    std::string Pending_;  // read past the last line given
};

// A field of a JSON object as Python's json module reads it: its type name
// ("int", "float", "str", "NoneType", ...) and its value, a string given as
// the bytes of its UTF-8 form.
struct TJsonField {
    std::string Type;
    std::string Value;
    friend bool operator==(const TJsonField&, const TJsonField&) = default;
};
void PrintTo(const TJsonField& field, std::ostream* out);

// Parses text, which must be one JSON object in valid UTF-8 with no field
// twice, with python3; fails the calling test when it is not.
std::map<std::string, TJsonField> ParseJsonObject(const std::string& text);

// The figures of a text summary, "  Label:   value" a line, by label; the
// value without the spaces that align it.
std::map<std::string, std::string> LabelledFigures(const std::string& text);

}  // namespace dictconv::cli
