#include "WindowArguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace dictconv::window {

namespace {

constexpr std::string_view Usage =
    "Usage: dictconv [OPTION]... [WORDLIST]\n"
    "Open the Dictionary Converter window, which converts a word list, a text file\n"
    "with one word per line, into a .DAW dictionary file. With WORDLIST the window\n"
    "starts with it as the word list and the dictionary name derived from it (the\n"
    "extension of its file name replaced by .DAW).\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n";

constexpr std::string_view ExitStatus =
    "Exit status: 0 when the window is closed, 1 after a conversion failed and its\n"
    "error box was closed, 2 for a command line that cannot be used.\n";

constexpr std::array<common::TOptionRule, 2> Options{{{'h', "help", false}, {0, "version", false}}};

}  // namespace

std::string WindowArguments::HelpText(std::string_view toolkitOptions) {
    std::string text(Usage);
    if (!toolkitOptions.empty()) {
        text += toolkitOptions;
        text += "\n";
    }
    text += ExitStatus;
    return text;
}

std::string WindowArguments::VersionText() { return "dictconv (Dictionary Converter) " DICTCONV_VERSION "\n"; }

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
            left.insert(left.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            left.push_back(arg);
            continue;
        }
        std::string_view name(arg);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos && listed(toolkit.WithValue, name.substr(0, equals))) continue;
        if (listed(toolkit.WithValue, name)) {
            ++i;  // its value
            continue;
        }
        if (listed(toolkit.Flags, name)) continue;
        // Perhaps an option of the toolkit's that the list lacks.
        if (arg[1] != '-' && arg.size() > 2) return;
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
