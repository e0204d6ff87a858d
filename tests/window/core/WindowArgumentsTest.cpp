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

struct TBeforeToolkitCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Error;  // "": no error before the toolkit starts
};
// Names the case in test listings.
void PrintTo(const TBeforeToolkitCase& c, std::ostream* out) { *out << c.Name; }

class BeforeTheToolkit : public ::testing::TestWithParam<TBeforeToolkitCase> {};

// A command line that cannot be used is refused before the toolkit starts,
// its own options (with one dash or two, a value given either way) taken
// out first; one that may hold a toolkit option not listed waits for the
// toolkit.
TEST_P(BeforeTheToolkit, RefusesWhatNoToolkitOptionExplains) {
    const TBeforeToolkitCase& c = GetParam();
    constexpr std::string_view withValue[] = {"style", "platform"};
    constexpr std::string_view flags[] = {"reverse"};
    try {
        WindowArguments::CheckBeforeToolkit(c.Args, {withValue, flags});
        EXPECT_STREQ("", c.Error);
    } catch (const common::EUsageError& error) {
        EXPECT_STREQ(error.what(), c.Error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, BeforeTheToolkit,
    ::testing::Values(
        TBeforeToolkitCase{"Nothing", {}, ""},
        TBeforeToolkitCase{"WordList", {"words.txt"}, ""},
        TBeforeToolkitCase{"UnknownLongOption", {"--bogus"}, "unrecognized option '--bogus'"},
        TBeforeToolkitCase{"UnknownShortOption", {"-x"}, "invalid option -- 'x'"},
        TBeforeToolkitCase{"SecondOperand", {"a.txt", "b.txt"}, "extra operand 'b.txt'"},
        TBeforeToolkitCase{"ToolkitOptionWithItsValue", {"-style", "fusion", "words.txt"}, ""},
        TBeforeToolkitCase{"ToolkitOptionWithEquals", {"--platform=xcb", "words.txt"}, ""},
        TBeforeToolkitCase{"ToolkitOptionWithTwoDashes", {"--style", "fusion", "-reverse", "words.txt"}, ""},
        TBeforeToolkitCase{"ToolkitOptionsThenTwoOperands", {"-style", "fusion", "a.txt", "b.txt"},
                           "extra operand 'b.txt'"},
        TBeforeToolkitCase{"MaybeAToolkitOption", {"-someqtoption", "value", "words.txt"}, ""},
        TBeforeToolkitCase{"AfterDashDash", {"--", "-style"}, ""},
        TBeforeToolkitCase{"DashDashThenTwo", {"--", "a", "b"}, "extra operand 'b'"}),
    [](const ::testing::TestParamInfo<TBeforeToolkitCase>& info) { return std::string(info.param.Name); });

// The toolkit's paragraph goes between the options and the exit codes, a
// blank line after it as after every paragraph.
TEST(WindowTexts, HelpWithAndWithoutTheToolkitsParagraph) {
    const std::string plain = WindowArguments::HelpText();
    const std::string withToolkit = WindowArguments::HelpText("Toolkit options.");
    EXPECT_EQ(plain.rfind("Usage: dictconv [OPTION]... [WORDLIST]\n", 0), 0U);
    EXPECT_NE(plain.find("      --version  show the version and exit\n\nExit status: 0 "), std::string::npos);
    EXPECT_NE(withToolkit.find("show the version and exit\n\nToolkit options.\n\nExit status: 0 "), std::string::npos);
    EXPECT_EQ(withToolkit.size(), plain.size() + 18);
    EXPECT_EQ(plain.back(), '\n');
    EXPECT_EQ(WindowArguments::VersionText().rfind("dictconv (Dictionary Converter) ", 0), 0U);
    EXPECT_NE(WindowArguments::VersionText().find("\nCopyright (c) 2026 the Dictionary Converter authors\n"),
              std::string::npos);
    EXPECT_EQ(WindowArguments::UsageErrorText("extra operand 'b.txt'"),
              "dictconv: extra operand 'b.txt'\nTry 'dictconv --help' for more information.\n");
}

// The console's help breaks its paragraphs at the last space before the
// 79th column; the parts hold each paragraph on one line, and every option
// with the name Windows gives it.
TEST(WindowTexts, HelpPartsAndTheirConsoleLayout) {
    const std::string help = WindowArguments::HelpText("The options every toolkit takes are taken too, and a "
                                                       "paragraph this long is broken like the others are.");
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 78u) << help.substr(start, end - start);
        start = end + 1;
    }
    const WindowArguments::THelp parts = WindowArguments::HelpParts();
    EXPECT_EQ(parts.Usage, "Usage: dictconv [OPTION]... [WORDLIST]");
    for (const std::string_view paragraph : {parts.Description, parts.ExitStatus})
        EXPECT_EQ(paragraph.find('\n'), std::string_view::npos);
    ASSERT_EQ(parts.Options.size(), 2u);
    EXPECT_EQ(parts.Options[0].WindowsAlias, "/?");
    for (const WindowArguments::THelpOption& option : parts.Options) {
        const std::string names = std::string(option.Short.empty() ? "    " : std::string(option.Short) + ", ") +
                                  std::string(option.Long);
        EXPECT_NE(help.find("  " + names + " "), std::string::npos) << names;
        EXPECT_NE(help.find(std::string(option.Meaning) + "\n"), std::string::npos) << names;
    }
    EXPECT_EQ(WindowArguments::WrapText("a bb ccc", 4), "a bb\nccc\n");
    EXPECT_EQ(WindowArguments::WrapText("toolongword x", 4), "toolongword\nx\n");
    EXPECT_EQ(WindowArguments::WrapText("", 4), "");
}

}  // namespace

}  // namespace dictconv::window
