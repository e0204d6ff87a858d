// The window program's command line: what a command line asks for, the word
// list it names, the usage errors, and the texts shown for them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "WindowArguments.h"

namespace dictconv::window {

namespace {

using WindowArguments::TAnswer;

struct TArgumentsCase {
    const char* Name;
    std::vector<std::string> Args;
    TAnswer Answer;
    // For TAnswer::None: the word list, or the usage error's message.
    std::optional<std::string> WordList;
    const char* Error;
};
// Names the case in test listings.
void PrintTo(const TArgumentsCase& c, std::ostream* out) { *out << c.Name; }

class WindowCommandLine : public ::testing::TestWithParam<TArgumentsCase> {};

TEST_P(WindowCommandLine, AnswerWordListOrUsageError) {
    const TArgumentsCase& c = GetParam();
    EXPECT_EQ(WindowArguments::AnswerFor(c.Args), c.Answer);
    if (c.Answer != TAnswer::None) return;
    if (*c.Error == '\0') {
        EXPECT_EQ(WindowArguments::WordList(c.Args), c.WordList);
        return;
    }
    try {
        WindowArguments::WordList(c.Args);
        ADD_FAILURE() << "no usage error for " << c.Name;
    } catch (const common::EUsageError& error) {
        EXPECT_STREQ(error.what(), c.Error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowCommandLine,
    ::testing::Values(
        TArgumentsCase{"None", {}, TAnswer::None, std::nullopt, ""},
        TArgumentsCase{"OneWordList", {"C:\\Lists\\słownik.txt"}, TAnswer::None, "C:\\Lists\\słownik.txt", ""},
        TArgumentsCase{"LongHelp", {"--help"}, TAnswer::Help, std::nullopt, ""},
        TArgumentsCase{"ShortHelp", {"-h"}, TAnswer::Help, std::nullopt, ""},
        TArgumentsCase{"Version", {"--version"}, TAnswer::Version, std::nullopt, ""},
        // The first of them counts, whatever stands before or after it.
        TArgumentsCase{"FirstAnswerWins", {"--version", "--help"}, TAnswer::Version, std::nullopt, ""},
        TArgumentsCase{"HelpAfterAnUnknownOption", {"--bogus", "a", "b", "-h"}, TAnswer::Help, std::nullopt, ""},
        TArgumentsCase{"HelpAfterDashDashIsAName", {"--", "--help"}, TAnswer::None, "--help", ""},
        TArgumentsCase{"DashIsAName", {"-"}, TAnswer::None, "-", ""},
        TArgumentsCase{"UnknownLongOption", {"--bogus"}, TAnswer::None, std::nullopt, "unrecognized option '--bogus'"},
        TArgumentsCase{"UnknownShortOption", {"-x", "words.txt"}, TAnswer::None, std::nullopt,
                       "invalid option -- 'x'"},
        // Bundled with another letter, -h is read by the parser, which knows it.
        TArgumentsCase{"HelpBundled", {"-hx"}, TAnswer::None, std::nullopt, "invalid option -- 'x'"},
        TArgumentsCase{"FlagWithAValue", {"--version=1"}, TAnswer::None, std::nullopt,
                       "option '--version' doesn't allow an argument"},
        TArgumentsCase{"SecondOperand", {"a.txt", "b.txt"}, TAnswer::None, std::nullopt, "extra operand 'b.txt'"}),
    [](const ::testing::TestParamInfo<TArgumentsCase>& info) { return std::string(info.param.Name); });

// The toolkit's paragraph goes between the options and the exit codes, a
// blank line after it as after every paragraph.
TEST(WindowTexts, HelpWithAndWithoutTheToolkitsParagraph) {
    const std::string plain = WindowArguments::HelpText();
    const std::string withToolkit = WindowArguments::HelpText("Toolkit options.\n");
    EXPECT_EQ(plain.rfind("Usage: dictconv [OPTION]... [WORDLIST]\n", 0), 0U);
    EXPECT_NE(plain.find("      --version  show the version and exit\n\nExit status: 0 "), std::string::npos);
    EXPECT_NE(withToolkit.find("show the version and exit\n\nToolkit options.\n\nExit status: 0 "), std::string::npos);
    EXPECT_EQ(withToolkit.size(), plain.size() + 18);
    EXPECT_EQ(plain.back(), '\n');
    EXPECT_EQ(WindowArguments::VersionText().rfind("dictconv (Dictionary Converter) ", 0), 0U);
    EXPECT_EQ(WindowArguments::UsageErrorText("extra operand 'b.txt'"),
              "dictconv: extra operand 'b.txt'\nTry 'dictconv --help' for more information.\n");
}

}  // namespace

}  // namespace dictconv::window
