// The window program's command line, whatever draws the window: its help
// and version texts, what its arguments ask for (the help, the version, or
// the window with at most one word list) and the words of a command line it
// cannot use. The program's main shows the texts as its system does: on
// standard output on Linux, in a message box on Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CommandLine.h"

namespace dictconv::window {

namespace WindowArguments {

// The exit code for a command line that cannot be used.
inline constexpr int UsageExitCode = 2;

// One option of the help: its short and long names, and what it does.
struct THelpOption {
    std::string_view Short;  // "-h"; empty for none
    std::string_view Long;   // "--help"
    std::string_view Meaning;
    std::string_view WindowsAlias;  // "/?": what Windows programs take for it; empty for none
};

// The help's parts, each paragraph on one line, for a system that lays them
// out itself (a box with the options as a table).
struct THelp {
    std::string_view Usage;        // "Usage: dictconv [OPTION]... [WORDLIST]"
    std::string_view Description;  // what the program does
    std::span<const THelpOption> Options;
    std::string_view ExitStatus;
};
THelp HelpParts();

// The help for a console of 80 columns: the usage, the options and the exit
// codes. extraParagraph, when not empty, is one more paragraph (of one
// line, which is broken to fit), put before the exit codes: the options the
// window's toolkit takes too.
std::string HelpText(std::string_view extraParagraph = {});
// The copyright line of the version text.
inline constexpr char Copyright[] = "Copyright (c) 2026 the Dictionary Converter authors";
// "dictconv (Dictionary Converter) VERSION", the copyright line and the
// licence, each with a line end.
std::string VersionText();
// text broken into lines of at most width columns at its spaces (a word
// longer than that on a line of its own), each with a line end.
std::string WrapText(std::string_view text, std::size_t width);

enum class TAnswer {
    None,     // the window is to be shown
    Help,     // -h or --help
    Version,  // --version
};
// What args (after the program's name) ask for instead of the window: the
// first of -h, --help and --version before any "--", each given as it is
// (the rest unread, so that an option of the toolkit's own does not stand
// in the way).
TAnswer AnswerFor(std::span<const std::string> args);

// The word list the window starts with: args' one operand, none without
// one. Throws EUsageError for an option the program does not know
// ("unrecognized option '--x'", "invalid option -- 'x'") and for a second
// operand ("extra operand 'NAME'").
std::optional<std::string> WordList(std::span<const std::string> args);

// The options a window's toolkit takes out of the command line itself, by
// their names without the dash; each may be given with one dash or two.
struct TToolkitOptions {
    std::span<const std::string_view> WithValue;  // "-style NAME", "-style=NAME"
    std::span<const std::string_view> Flags;      // "-reverse"
};

// Reads args before the toolkit starts, as WordList will read what the
// toolkit leaves of them (its options taken out), so that a command line
// that cannot be used is refused even where the toolkit cannot start (no
// display): throws WordList's EUsageError. An argument that may be a
// toolkit option not listed (one dash and a word: "-foo") leaves the
// verdict to WordList once the toolkit has taken its own.
void CheckBeforeToolkit(std::span<const std::string> args, const TToolkitOptions& toolkit);

// The usage error's report: "dictconv: " message, a line end, and where to
// look for help, with a line end.
std::string UsageErrorText(std::string_view message);

}  // namespace WindowArguments

}  // namespace dictconv::window
