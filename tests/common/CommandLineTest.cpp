// The getopt-style parser: where options may stand, how values are taken,
// what "--" does, and what it refuses.
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace dictconv::common {

namespace {

constexpr TOptionRule Rules[] = {{'q', "quiet", false}, {'h', "help", false}, {0, "version", false}, {'m', "min", true}};

TCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args, Rules); }

TEST(CommandLine, OptionsAndOperandsInAnyOrder) {
    const TCommandLine line = Parse({"anagram", "-q", "words.DAW", "--min", "3", "rack"});
    EXPECT_EQ(line.Operands, (std::vector<std::string>{"anagram", "words.DAW", "rack"}));
    EXPECT_TRUE(line.Has("quiet"));
    EXPECT_FALSE(line.Has("help"));
    EXPECT_EQ(line.Value("min"), "3");
}

TEST(CommandLine, ValueForms) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--min=4"}, {"--min", "4"}, {"-m4"}, {"-m", "4"}, {"-qm4"}, {"--min=2", "--min=4"}}) {
        const TCommandLine line = Parse(args);
        EXPECT_EQ(line.Value("min"), "4") << args[0];
        EXPECT_TRUE(line.Operands.empty()) << args[0];
    }
    EXPECT_EQ(Parse({"--min="}).Value("min"), "");
}

TEST(CommandLine, BundledFlagsAndTheLongName) {
    const TCommandLine line = Parse({"-qh"});
    EXPECT_TRUE(line.Has("quiet"));
    EXPECT_TRUE(line.Has("help"));
    ASSERT_EQ(line.Options.size(), 2u);
    EXPECT_EQ(line.Options[0].Long, "quiet");
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    const TCommandLine line = Parse({"-q", "--", "-h", "--min", "-"});
    EXPECT_EQ(line.Operands, (std::vector<std::string>{"-h", "--min", "-"}));
    EXPECT_FALSE(line.Has("help"));
    // A lone "-" is an operand anywhere.
    EXPECT_EQ(Parse({"-", "x"}).Operands, (std::vector<std::string>{"-", "x"}));
}

struct TBadLine {
    std::vector<std::string> Args;
    const char* Message;
};

void PrintTo(const TBadLine& line, std::ostream* out) {
    for (const std::string& arg : line.Args) *out << arg << " ";
    *out << "-> " << line.Message;
}

class BadLines : public testing::TestWithParam<TBadLine> {};

TEST_P(BadLines, AreRefusedWithGetoptsWords) {
    try {
        Parse(GetParam().Args);
        FAIL() << "taken";
    } catch (const EUsageError& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, BadLines,
    testing::Values(TBadLine{{"--bogus"}, "unrecognized option '--bogus'"},
                    TBadLine{{"--bogus=1"}, "unrecognized option '--bogus'"},
                    TBadLine{{"-x"}, "invalid option -- 'x'"},
                    TBadLine{{"-qx"}, "invalid option -- 'x'"},
                    TBadLine{{"--min"}, "option '--min' requires an argument"},
                    TBadLine{{"-m"}, "option requires an argument -- 'm'"},
                    TBadLine{{"--quiet=yes"}, "option '--quiet' doesn't allow an argument"}));

}  // namespace

}  // namespace dictconv::common
