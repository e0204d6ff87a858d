/*
 * Turns the window program's arguments into an answer, a word list name or a usage error, and
 * composes the help, version and error texts. AnswerFor looks only for help and version requests,
 * while WordList parses the whole line and throws common::EUsageError for a second operand.
 * CheckBeforeToolkit first strips the options the toolkit takes for itself, then runs WordList on
 * the rest just for its errors. The functions share constant tables and keep no state between
 * calls.
 */
#include "WindowArguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "dictconv/Version.h"

namespace dictconv::window {

namespace {

constexpr std::string_view Usage = "Usage: dictconv [OPTION]... [WORDLIST]";

constexpr std::string_view Description =
    "Open the Dictionary Converter window, which converts a word list, a text file with one word per line, into a "
    ".DAW dictionary file. With WORDLIST the window starts with it as the word list and the dictionary name derived "
    "from it (the extension of its file name replaced by .DAW).";

constexpr std::string_view ExitStatus =
    "Exit status: 0 when the window is closed, 1 after a conversion failed and its error box was closed or when "
    "the window cannot be shown, 2 for a command line that cannot be used.";

// HelpText prints the first three members of an entry; the last is left to users of HelpParts.
constexpr WindowArguments::THelpOption HelpOptions[] = {
    {"-h", "--help", "show this help and exit", "/?"},
    {"", "--version", "show the version and exit", ""},
};

// The columns of a console the help is laid out for, less one, so that no
// line reaches its last column.
constexpr std::size_t ConsoleWidth = 78;

// The same options as the parser takes them; a new one needs an entry here, one in HelpOptions
// and, if it is to be answered, a test in AnswerFor.
constexpr std::array<common::TOptionRule, 2> Options{{{'h', "help", false}, {0, "version", false}}};

}  // namespace

WindowArguments::THelp WindowArguments::HelpParts() { return {Usage, Description, HelpOptions, ExitStatus}; }

// Fills each line with as many words as fit, counting bytes. Runs of spaces shrink to one, a word
// longer than width gets a line of its own uncut, and text without words gives an empty string;
// otherwise the result ends with a newline.
std::string WindowArguments::WrapText(std::string_view text, std::size_t width) {
    std::string wrapped;
    std::size_t lineLength = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        // The last word has no space after it, so the cut is held to the size; remove_prefix
        // beyond it is undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (word.empty()) continue;
        // At width 10, words of 4 and 5 bytes share a line (4 + 1 + 5 = 10); with 6 the second
        // wraps.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            wrapped += '\n';
            lineLength = 0;
        }
        if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    if (lineLength > 0) wrapped += '\n';
    return wrapped;
}

std::string WindowArguments::HelpText(std::string_view extraParagraph) {
    std::string text(Usage);
    text += '\n';
    text += WrapText(Description, ConsoleWidth);
    text += '\n';
    std::size_t longest = 0;
    for (const THelpOption& option : HelpOptions) longest = std::max(longest, option.Long.size());
    for (const THelpOption& option : HelpOptions) {
        text += "  ";
        // Four spaces take the place of "-h, ", so the long names start in one column.
        text += option.Short.empty() ? std::string(4, ' ') : std::string(option.Short) + ", ";
        text += option.Long;
        // The longest name, "--version", has 9 characters, so "--help" is followed by 9 - 6 + 2 =
        // 5 spaces and the meanings line up.
        text += std::string(longest - option.Long.size() + 2, ' ');
        text += option.Meaning;
        text += '\n';
    }
    text += '\n';
    if (!extraParagraph.empty()) {
        text += WrapText(extraParagraph, ConsoleWidth);
        text += '\n';
    }
    text += WrapText(ExitStatus, ConsoleWidth);
    return text;
}

std::string WindowArguments::VersionText() {
    return std::string("dictconv (Dictionary Converter) " DICTCONV_VERSION_STRING "\n") + Copyright + "\nLicence: MIT\n";
}

// The first match decides, whatever else the line holds: "--version --help" gives Version. After
// "--" nothing is an option, so a file named "--help" can still be given.
WindowArguments::TAnswer WindowArguments::AnswerFor(std::span<const std::string> args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") return TAnswer::Help;
        if (arg == "--version") return TAnswer::Version;
    }
    return TAnswer::None;
}

std::optional<std::string> WindowArguments::WordList(std::span<const std::string> args) {
    const common::TCommandLine commandLine = common::ParseCommandLine(args, Options);
    if (commandLine.Operands.size() > 1) throw common::EUsageError("extra operand '" + commandLine.Operands[1] + "'");
    if (commandLine.Operands.empty()) return std::nullopt;
    return commandLine.Operands[0];
}

void WindowArguments::CheckBeforeToolkit(std::span<const std::string> args, const TToolkitOptions& toolkit) {
    const auto listed = [](std::span<const std::string_view> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> left;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // The "--" is kept, so that the parser too takes what follows as operands.
            left.insert(left.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        // An empty argument or a lone "-" goes on to the parser as it is.
        if (arg.size() < 2 || arg[0] != '-') {
            left.push_back(arg);
            continue;
        }
        std::string_view name(arg);
        // One dash or two make no difference to the toolkit's names: "-name" and "--name" are
        // looked up alike.
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos && listed(toolkit.WithValue, name.substr(0, equals))) continue;
        if (listed(toolkit.WithValue, name)) {
            // When the option comes last, this only ends the loop; the absent value is not
            // reported here.
            ++i;  // its value
            continue;
        }
        if (listed(toolkit.Flags, name)) continue;
        // Perhaps an option of the toolkit's that the list lacks.
        if (arg[1] != '-' && arg.size() > 2) return;
        // What neither list names, such as "-h" or a "--" option, is left for WordList to judge.
        left.push_back(arg);
    }
    (void)WordList(left);
}

std::string WindowArguments::UsageErrorText(std::string_view message) {
    std::string text = "dictconv: ";
    text += message;
    text += "\nTry 'dictconv --help' for more information.\n";
    return text;
}

}  // namespace dictconv::window
