// dawg end to end: real word lists through makedawg and back through
// "dawg list" against the system's own sort, each command's output and exit
// code, and its messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRunner.h"
#include "TestFiles.h"

namespace dictconv::cli {

namespace {

using support::TScratchDir;

const std::string MakeDawg = MAKEDAWG_PROGRAM;
const std::string Dawg = DAWG_PROGRAM;

// Quotes text for the shell. A single quote inside it would end the quoting early, so paths passed
// here must hold none.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class RealWordList : public testing::TestWithParam<const char*> {};

TEST_P(RealWordList, ListEqualsTheSortedLowerCasedLines) {
    const std::string list = GetParam();
    ASSERT_TRUE(std::filesystem::exists(list)) << list << " is missing: bash scripts/deps.sh installs it";
    support::TScratchDir dir;
    const std::string dictionary = dir / "list.DAW";
    ASSERT_EQ(RunProgram({MakeDawg, "-q", list, dictionary}).Exit, 0);

    const TRunResult check = RunProgram({Dawg, "check", dictionary});
    EXPECT_EQ(check.Exit, 0) << check.Err;
    // Records are four bytes long and the header, as long as one record, is not counted: a file of
    // 8 bytes has 8 / 4 - 1 = 1 record.
    const auto records = std::filesystem::file_size(dictionary) / 4 - 1;
    EXPECT_EQ(check.Out, dictionary + ": a dictionary file of " + std::to_string(records) + " records\n");

    // LC_ALL=C makes the tools compare and fold single bytes, as the dictionary does; without it
    // sort could follow the rules of a language. Duplicates go after the folding, so that Cat and
    // cat leave one line. cmp prints nothing when the files agree, which leaves the word count of
    // wc as the whole output, and the redirection keeps the file name out of it.
    const TRunResult compare = RunShell(
        "LC_ALL=C; export LC_ALL; " + Quoted(Dawg) + " list " + Quoted(dictionary) + " > " + Quoted(dir / "listed") +
        " && tr A-Z a-z < " + Quoted(list) + " | grep -v '^$' | sort -u > " + Quoted(dir / "expected") + " && cmp " +
        Quoted(dir / "listed") + " " + Quoted(dir / "expected") + " && wc -l < " + Quoted(dir / "expected"));
    EXPECT_EQ(compare.Exit, 0) << compare.Out << compare.Err;

    const TRunResult info = RunProgram({Dawg, "info", dictionary});
    EXPECT_EQ(info.Exit, 0);
    // The count still has its line feed, so a number that merely begins with the same digits does
    // not match.
    EXPECT_NE(info.Out.find("Words:                         " + compare.Out), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Records:                       " + std::to_string(records) + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealWordList,
                         testing::Values("/usr/share/dict/american-english", "/usr/share/dict/french"),
                         [](const auto& info) { return std::string(info.index == 0 ? "AmericanEnglish" : "French"); });

// A dictionary of a few words in a scratch folder.
class SmallDictionary : public testing::Test {
protected:
    // DOGMA is the one word in capitals, to see that it is folded. makedawg gets no output name
    // and writes words.DAW beside the list, which is where Name() looks. An assertion that fails
    // here keeps the test body from running.
    void SetUp() override {
        support::WriteFile(Dir / "words.txt", "cat\ncats\ndog\ndogs\nact\ntac\ncast\nscat\nDOGMA\n");
        ASSERT_EQ(RunProgram({MakeDawg, "-q", Dir / "words.txt"}).Exit, 0);
    }
    TRunResult Dawg_(std::vector<std::string> args) {
        args.insert(args.begin(), Dawg);
        return RunProgram(args);
    }
    std::string Name() const { return Dir / "words.DAW"; }

    support::TScratchDir Dir;
};

TEST_F(SmallDictionary, QueriesPrintOneWordPerLine) {
    struct TCase {
        std::vector<std::string> Args;
        const char* Out;
    };
    // Results come in byte order. Without --min an anagram uses the whole rack: tacs gives only
    // the words of four letters, and a minimum of 3 adds act, cat and tac. In TAC? the question
    // mark stands for any one letter, here the s of cats. In a pattern the star also matches
    // nothing, so *s* finds both scat and cats, and -- ends the options.
    const TCase cases[] = {
        {{"list"}, "act\ncast\ncat\ncats\ndog\ndogma\ndogs\nscat\ntac\n"},
        {{"prefix", "ca"}, "cast\ncat\ncats\n"},
        {{"prefix", "DOG"}, "dog\ndogma\ndogs\n"},
        {{"prefix", "x"}, ""},
        {{"anagram", "tac"}, "act\ncat\ntac\n"},
        {{"anagram", "tacs"}, "cast\ncats\nscat\n"},
        {{"anagram", "tacs", "--min", "4"}, "cast\ncats\nscat\n"},
        {{"anagram", "tacs", "--min=3"}, "act\ncast\ncat\ncats\nscat\ntac\n"},
        {{"anagram", "-m3", "TAC?"}, "act\ncast\ncat\ncats\nscat\ntac\n"},
        {{"match", "?a?"}, "cat\ntac\n"},
        {{"match", "*s*"}, "cast\ncats\ndogs\nscat\n"},
        {{"match", "D*A"}, "dogma\n"},
        {{"match", "--", "*"}, "act\ncast\ncat\ncats\ndog\ndogma\ndogs\nscat\ntac\n"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args{c.Args[0], Name()};
        args.insert(args.end(), c.Args.begin() + 1, c.Args.end());
        const TRunResult run = Dawg_(args);
        EXPECT_EQ(run.Exit, 0) << c.Args[0] << " " << c.Args.back() << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Args[0] << " " << c.Args.back();
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(SmallDictionary, HasExitsZeroIfAllAreThereOneIfNotTwoOnTrouble) {
    const TRunResult all = Dawg_({"has", Name(), "cat", "DOGS"});
    EXPECT_EQ(all.Exit, 0);
    EXPECT_EQ(all.Out, "cat\tyes\nDOGS\tyes\n");
    const TRunResult some = Dawg_({"has", Name(), "cat", "ca", "--", "-q"});
    EXPECT_EQ(some.Exit, 1);
    EXPECT_EQ(some.Out, "cat\tyes\nca\tno\n-q\tno\n");
    // No answer at all: a missing or broken dictionary, a bad command line.
    support::WriteFile(Dir / "short.DAW", "abc");
    // The bad option stands after cat, yet nothing is printed for cat: the command line is checked
    // before the first answer. Exit code 2 keeps such trouble apart from a plain no, which is 1.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"has", Dir / "missing.DAW", "cat"}, {"has", Dir / "short.DAW", "cat"}, {"has", Name(), "cat", "--bogus"}}) {
        const TRunResult run = Dawg_(args);
        EXPECT_EQ(run.Exit, 2) << args[1] << " " << args.back() << ": " << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
    }
}

// Without words, or for a "-" among them, the words come from standard
// input, one a line: LF or CR LF ends a line, a CR elsewhere is a letter, an
// empty line is a word that is not there, a last line without its end is
// a word; capitals are folded for the question, not in the answer.
TEST_F(SmallDictionary, HasAnswersTheLinesOfStandardInput) {
    const std::string has = Quoted(Dawg) + " has " + Quoted(Name());
    struct TCase {
        std::string Input;
        std::string Words;  // the operands after the dictionary
        std::string Out;
        int Exit;
    };
    // In the second case the line end of cat is CR LF, the empty line gives an answer with nothing
    // before the tab, and DOGMA counts without a line end. In the third the CR between ca and t
    // stays in the word, while the one that ends the input is dropped. With two dashes the first
    // takes all of standard input and the second adds nothing. The word of 3,000,000 letters has
    // to come back whole.
    const TCase cases[] = {
        {"cat\ndogs\n", "", "cat\tyes\ndogs\tyes\n", 0},
        {"cat\r\nCOW\n\nDOGMA", "", "cat\tyes\nCOW\tno\n\tno\nDOGMA\tyes\n", 1},
        {"ca\rt\ncat\r", "", "ca\rt\tno\ncat\tyes\n", 1},
        {"", "", "", 0},
        {"dog\ntacs\n", "cat - tac -", "cat\tyes\ndog\tyes\ntacs\tno\ntac\tyes\n", 1},
        {std::string(3000000, 'c') + "\ncats\n", "", std::string(3000000, 'c') + "\tno\ncats\tyes\n", 1},
    };
    for (const TCase& c : cases) {
        support::WriteFile(Dir / "input", c.Input);
        const TRunResult run = RunShell(has + " " + c.Words + " < " + Quoted(Dir / "input"));
        EXPECT_EQ(run.Exit, c.Exit) << c.Input.substr(0, 40) << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Input.substr(0, 40);
        EXPECT_EQ(run.Err, "");
    }
}

// Each word of standard input is answered as it is read: a program on the
// other end of the pipes gets the answer to a word before it sends the next,
// and before it ends the input.
TEST_F(SmallDictionary, HasAnswersEachLineBeforeTheNextComes) {
    TCoprocess dawg({Dawg, "has", Name()});
    dawg.Write("cat\n");
    EXPECT_EQ(dawg.ReadLine(60), "cat\tyes\n");
    dawg.Write("Dogs\r\ncow\n");
    EXPECT_EQ(dawg.ReadLine(60), "Dogs\tyes\n");
    EXPECT_EQ(dawg.ReadLine(60), "cow\tno\n");
    // Without a line end this word can be answered only when the input ends, which Finish brings
    // about; its output holds what ReadLine has not taken yet. The exit code is 1 because of cow.
    dawg.Write("tac");
    const TRunResult end = dawg.Finish();
    EXPECT_EQ(end.Out, "tac\tyes\n");
    EXPECT_EQ(end.Exit, 1);
    EXPECT_EQ(end.Err, "");
}

// The empty word is in no dictionary, not even in one whose first letter
// is a word.
TEST(Dawg, HasNoEmptyWord) {
    TScratchDir dir;
    support::WriteFile(dir / "words.txt", "a\nb\n");
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "words.txt"}).Exit, 0);
    const TRunResult run = RunProgram({Dawg, "has", dir / "words.DAW", "a", ""});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "a\tyes\n\tno\n");
}

// Output that cannot be written is trouble, named on stderr, whatever the
// command.
TEST_F(SmallDictionary, FailedWritesOfTheOutputAreNamed) {
    const std::string dictionary = " '" + Name() + "'";
    // The third command reads the dictionary's own bytes as words, since any input that gives an
    // answer will do. --help is made a std::string because the items of the braced list must share
    // one type. On Linux a write to /dev/full fails for want of space, and that outranks the 0
    // that has would give for cat.
    for (const std::string& args : {"list" + dictionary, "has" + dictionary + " cat", "has" + dictionary + " < " + dictionary,
                                     "info --json" + dictionary, std::string("--help")}) {
        const TRunResult run = RunShell("'" + Dawg + "' " + args + " > /dev/full");
        EXPECT_EQ(run.Exit, 2) << args;
        EXPECT_EQ(run.Err, "dawg: Disk full (standard output)\n") << args;
    }
}

// "-" reads the dictionary from standard input, named so in answers and
// messages.
TEST_F(SmallDictionary, DashReadsStandardInput) {
    const std::string dawg = Quoted(Dawg) + " ";
    const TRunResult list = RunShell(dawg + "list - < " + Quoted(Name()));
    EXPECT_EQ(list.Exit, 0) << list.Err;
    EXPECT_EQ(list.Out, "act\ncast\ncat\ncats\ndog\ndogma\ndogs\nscat\ntac\n");
    // A pipe has no size to ask for and cannot be read twice, unlike the redirected file above.
    const TRunResult has = RunShell("cat " + Quoted(Name()) + " | " + dawg + "has - cat cow");
    EXPECT_EQ(has.Exit, 1);
    EXPECT_EQ(has.Out, "cat\tyes\ncow\tno\n");
    const TRunResult info = RunShell(dawg + "info - < " + Quoted(Name()));
    EXPECT_EQ(info.Out.rfind("File:                          standard input\n", 0), 0u) << info.Out;
    const TRunResult check = RunShell("printf 'abc' | " + dawg + "check -");
    EXPECT_EQ(check.Exit, 1);
    EXPECT_EQ(check.Err, "dawg: standard input is not a dictionary file: its size, 3 bytes, is not a multiple of 4\n");
}

TEST_F(SmallDictionary, InfoShowsTheFigures) {
    const TRunResult run = Dawg_({"info", Name()});
    EXPECT_EQ(run.Exit, 0);
    const auto bytes = support::ReadBytes(Name());
    int lists = 0;
    // The third byte of a record holds bits 8 to 15, so 0x02 in it is bit 9, the mark of the last
    // record in a list. Each list has one such record, so counting the marks counts the lists. The
    // loop starts at 4 to pass the header.
    for (std::size_t i = 4; i < bytes.size(); i += 4) lists += (bytes[i + 2] & 0x02) != 0 ? 1 : 0;
    EXPECT_EQ(run.Out, "File:                          " + Name() + "\n" +
                           "Records:                       " + std::to_string(bytes.size() / 4 - 1) + "\n" +
                           "Stored lists:                  " + std::to_string(lists) + "\n" +
                           "Words:                         9\n"
                           "Longest word:                  5\n"
                           "Letters used:                  8 (acdgmost)\n"
                           "Duplicated top-level records:  0\n");
}

TEST_F(SmallDictionary, InfoJsonGivesTheFiguresOfTheText) {
    const TRunResult text = Dawg_({"info", Name()});
    const TRunResult json = Dawg_({"info", "--json", Name()});
    EXPECT_EQ(json.Exit, 0);
    EXPECT_EQ(json.Err, "");
    EXPECT_EQ(json.Out.find('\n'), json.Out.size() - 1) << "one object on one line: " << json.Out;
    auto fields = ParseJsonObject(json.Out);
    auto figures = LabelledFigures(text.Out);
    EXPECT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields["file"], (TJsonField{"str", Name()}));
    for (const auto& [name, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"records", "Records"},
             {"stored_lists", "Stored lists"},
             {"words", "Words"},
             {"longest_word", "Longest word"},
             {"duplicated_top_level_records", "Duplicated top-level records"}})
        EXPECT_EQ(fields[name], (TJsonField{"int", figures[label]})) << name;
    EXPECT_EQ(figures["Letters used"], "8 (acdgmost)");
    EXPECT_EQ(fields["letters_used"], (TJsonField{"int", "8"}));
    EXPECT_EQ(fields["letters"], (TJsonField{"str", "acdgmost"}));
    EXPECT_EQ(fields["letter_bytes"], (TJsonField{"list", "[97,99,100,103,109,111,115,116]"}));
}

// Letters and names outside ASCII: valid UTF-8 stays as it is; a text with a
// byte that is not UTF-8 has U+FFFD for it and its bytes in hex beside it, so
// that a Latin-1 name never reads as the UTF-8 name of the same letters; the
// letters, single bytes, come as their values too.
TEST(Dawg, InfoJsonOfBytesOutsideAscii) {
    support::TScratchDir dir;
    // As letters are single bytes, the UTF-8 word adds C3 and A9 and the Latin-1 word E9, which
    // with a, c, f, t and z makes eight.
    support::WriteFile(dir / "words.txt", "caf\xe9\n\xc3\xa9t\xc3\xa9\nz\n");
    // The same name in two encodings: the accented letters are one byte each in Latin-1 and two in
    // UTF-8. The copy made below has the same content, so only the name can make the reports
    // differ.
    const std::string latin1 = dir / "d\xe9j\xe0.DAW";
    const std::string utf8 = dir / "d\xc3\xa9j\xc3\xa0.DAW";
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "words.txt", latin1}).Exit, 0);
    std::filesystem::copy_file(latin1, utf8);
    const TRunResult text = RunProgram({Dawg, "info", latin1});
    EXPECT_NE(text.Out.find("Letters used:                  8 (acftz\\xA9\\xC3\\xE9)\n"), std::string::npos) << text.Out;
    const TRunResult json = RunProgram({Dawg, "info", latin1, "--json"});
    EXPECT_EQ(json.Exit, 0);
    auto fields = ParseJsonObject(json.Out);
    EXPECT_EQ(fields["file"], (TJsonField{"str", dir / "d\xef\xbf\xbdj\xef\xbf\xbd.DAW"}));
    std::string hex;
    // All of the path is given in hex, not just the bytes that are no UTF-8. The cast keeps a
    // negative char from printing as ffffffe9; digits has room for two digits and the closing
    // zero.
    for (const char ch : latin1) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(ch));
        hex += digits;
    }
    EXPECT_EQ(fields["file_hex"], (TJsonField{"str", hex}));
    // C3 followed by E9 is no UTF-8 sequence and A9 cannot start one, so each of the three bytes
    // gets its own U+FFFD.
    EXPECT_EQ(fields["letters"], (TJsonField{"str", "acftz\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}));
    EXPECT_EQ(fields["letters_hex"], (TJsonField{"str", "616366747aa9c3e9"}));
    EXPECT_EQ(fields["letter_bytes"], (TJsonField{"list", "[97,99,102,116,122,169,195,233]"}));
    EXPECT_EQ(fields["words"], (TJsonField{"int", "3"}));

    auto utf8Fields = ParseJsonObject(RunProgram({Dawg, "info", utf8, "--json"}).Out);
    EXPECT_EQ(utf8Fields["file"], (TJsonField{"str", utf8}));
    EXPECT_EQ(utf8Fields.count("file_hex"), 0u);
}

TEST(Dawg, CheckCountsOneRecordInTheSingular) {
    support::TScratchDir dir;
    // The header, then a record without a child that is the last of its list and ends a word, for
    // the letter a. The length is passed because the data holds zero bytes, at which a plain
    // string literal would end.
    support::WriteFile(dir / "a.DAW", std::string("\x00\x00\x03\x00\x00\x00\x03\x61", 8));
    const TRunResult run = RunProgram({Dawg, "check", dir / "a.DAW"});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, (dir / "a.DAW") + ": a dictionary file of 1 record\n");
}

// A file that is no dictionary file is the answer "no" of check and trouble
// for every other command; a file that cannot be read is trouble for all.
TEST(Dawg, BadFilesExitWithTheReason) {
    support::TScratchDir dir;
    // A record whose child index is past the end.
    support::WriteFile(dir / "bad.DAW", std::string("\x00\x00\x03\x00\x00\x00\x0F\x61", 8));
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"check"}, 1}, {{"list"}, 2}, {{"info"}, 2}, {{"info", "--json"}, 2},
        {{"has", "a"}, 2}, {{"prefix", "a"}, 2}, {{"anagram", "a"}, 2}, {{"match", "a"}, 2}};
    for (const auto& [args, exit] : cases) {
        std::vector<std::string> argv{Dawg, args[0], dir / "bad.DAW"};
        argv.insert(argv.end(), args.begin() + 1, args.end());
        const TRunResult run = RunProgram(argv);
        EXPECT_EQ(run.Exit, exit) << args[0];
        EXPECT_EQ(run.Err, "dawg: " + (dir / "bad.DAW") + " is not a dictionary file: record 1 points past the end\n");
        EXPECT_EQ(run.Out, "");
        argv[2] = dir / "missing.DAW";
        const TRunResult missing = RunProgram(argv);
        EXPECT_EQ(missing.Exit, 2) << args[0];
        EXPECT_EQ(missing.Err, "dawg: File not found (" + (dir / "missing.DAW") + ")\n");
    }
}

TEST(Dawg, UsageErrorsExitTwo) {
    support::TScratchDir dir;
    support::WriteFile(dir / "a.DAW", std::string("\x00\x00\x03\x00\x00\x00\x03\x61", 8));
    const std::string name = dir / "a.DAW";
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    // The dictionary itself is valid, so none of these failures comes from the file. After --min
    // the text -1 is taken as its value and not as an option. Of three backslashes the first two
    // make a pair and the third is left alone at the end. A rack of 65 letters is one past the
    // limit.
    const TCase cases[] = {
        {{}, "missing command"},
        {{"frobnicate", name}, "unknown command 'frobnicate'"},
        {{"list"}, "missing dictionary file"},
        {{"list", name, "extra"}, "extra operand 'extra'"},
        {{"has", "-"}, "the words cannot come from standard input when the dictionary does"},
        {{"has", "-", "cat", "-"}, "the words cannot come from standard input when the dictionary does"},
        {{"prefix", name}, "missing prefix"},
        {{"anagram", name}, "missing rack"},
        {{"match", name}, "missing pattern"},
        {{"match", name, "a", "b"}, "extra operand 'b'"},
        {{"match", name, "a", "--min", "2"}, "--min is an option of anagram only"},
        {{"check", name, "--json"}, "--json is an option of info only"},
        {{"match", name, "ab\\"}, "a pattern cannot end in a lone backslash"},
        {{"match", name, "\\\\\\"}, "a pattern cannot end in a lone backslash"},
        {{"anagram", name, "abc", "--min", "two"}, "invalid --min value 'two'"},
        {{"anagram", name, "abc", "--min", "-1"}, "invalid --min value '-1'"},
        {{"anagram", name, std::string(65, 'a')}, "a rack holds at most 64 letters"},
        {{"list", name, "--bogus"}, "unrecognized option '--bogus'"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> argv{Dawg};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        const TRunResult run = RunProgram(argv);
        EXPECT_EQ(run.Exit, 2) << c.Message;
        EXPECT_EQ(run.Err, "dawg: " + c.Message + "\nTry 'dawg --help' for more information.\n");
    }
}

// has answers no when any word is missing, the first or a later one; a
// --min value is a whole number and nothing after it.
TEST(Dawg, AnswersNoToAnyMissingWordAndTakesOnlyWholeMinValues) {
    TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\ndog\n");
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "words.txt"}).Exit, 0);
    const std::string name = dir / "words.DAW";
    const TRunResult missingFirst = RunProgram({Dawg, "has", name, "cow", "cat", "dog"});
    EXPECT_EQ(missingFirst.Exit, 1);
    EXPECT_EQ(missingFirst.Out, "cow\tno\ncat\tyes\ndog\tyes\n");
    for (const char* value : {"3x", "2 ", "1.5", "0x2"}) {
        const TRunResult run = RunProgram({Dawg, "anagram", name, "tac", "--min", value});
        EXPECT_EQ(run.Exit, 2) << value;
        EXPECT_EQ(run.Out, "") << value;
        EXPECT_EQ(run.Err, "dawg: invalid --min value '" + std::string(value) + "'\nTry 'dawg --help' for more information.\n");
    }
}

// A dictionary file of records, the header first, most significant byte first.
std::string FileOfRecords(const std::vector<std::uint32_t>& records) {
    std::string bytes("\x00\x00\x03\x00", 4);
    for (const std::uint32_t r : records)
        for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>((r >> shift) & 0xFF));
    return bytes;
}

// The child index starts at bit 10, with 0 for no child; bit 9 marks the last record of a list,
// bit 8 the end of a word, and the low byte is the letter. Record('a', 0, true, true) gives 0x361.
// The cast keeps a letter above 127 from spreading its sign over the other fields.
std::uint32_t Record(char letter, std::uint32_t child, bool last, bool endOfWord) {
    return child << 10 | (last ? 1u << 9 : 0u) | (endOfWord ? 1u << 8 : 0u) | static_cast<std::uint8_t>(letter);
}

// Printable bytes from "!" on, without "?" and the capitals.
std::string DistinctLetters(std::size_t count, std::string_view without = {}) {
    // A question mark would be a blank, and a capital would be folded into a second copy of its
    // small letter. That leaves 94 - 27 = 67 bytes to choose from; a larger count gives a shorter
    // string without notice.
    std::string letters;
    for (int c = '!'; c < 127 && letters.size() < count; ++c)
        if (c != '?' && (c < 'A' || c > 'Z') && without.find(static_cast<char>(c)) == std::string_view::npos)
            letters.push_back(static_cast<char>(c));
    return letters;
}

TEST(Dawg, RacksAndPatternsAtTheirLimits) {
    support::TScratchDir dir;
    support::WriteFile(dir / "w.txt", "ab\nzz\nhello\n");
    support::WriteFile(dir / "x.txt", "abxx\nbac\n");
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "w.txt"}).Exit, 0);
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "x.txt"}).Exit, 0);
    // Each letter is in the rack once, so hello lacks an l and zz a z; only ab can be laid.
    const TRunResult distinct = RunProgram({Dawg, "anagram", dir / "w.DAW", DistinctLetters(64), "--min", "1"});
    EXPECT_EQ(distinct.Exit, 0) << distinct.Err;
    EXPECT_EQ(distinct.Out, "ab\n");
    // The rack has no x and one blank, so abxx lacks its second x, while bac needs no blank.
    const TRunResult blank = RunProgram({Dawg, "anagram", dir / "x.DAW", DistinctLetters(63, "x") + "?", "-m1"});
    EXPECT_EQ(blank.Exit, 0) << blank.Err;
    EXPECT_EQ(blank.Out, "bac\n");

    // One word of 2^20 letters: patterns of up to 63 items are searched.
    std::vector<std::uint32_t> chain;
    // Records are numbered from 1, so record k + 1 points to record k. The word is built from its
    // end: record 1 has no child and ends it, and the one added last holds the first letter.
    for (std::uint32_t k = 0; k < (1u << 20); ++k) chain.push_back(Record('q', k, true, k == 0));
    support::WriteFile(dir / "long.DAW", FileOfRecords(chain));
    // 63 items count as 64 positions, and 64 * 1048576 is 67108864, just at the limit; one more
    // gives 65 positions and passes it. Nothing is found because the only word has far more
    // letters.
    const TRunResult searched = RunProgram({Dawg, "match", dir / "long.DAW", std::string(63, '?')});
    EXPECT_EQ(searched.Exit, 0) << searched.Err;
    EXPECT_EQ(searched.Out, "");
    const TRunResult refused = RunProgram({Dawg, "match", dir / "long.DAW", std::string(64, '?')});
    EXPECT_EQ(refused.Exit, 2);
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(refused.Err, "dawg: the pattern is too long for this dictionary: its 65 positions times 1048576 "
                           "records pass 67108864 (" + (dir / "long.DAW") + ")\n");
}

TEST(Dawg, AnswersTooManyToListStreamFromTheFirst) {
    // Every string of up to 26 letters a..z: 25! anagrams of a..y. The
    // pipeline ends when head has its lines and dawg finds its output closed.
    support::TScratchDir dir;
    std::vector<std::uint32_t> records;
    std::uint32_t child = 0;
    // Built from the last letter back to the first, as a list needs its number before another can
    // point to it. first is the number of the record added next, counted from 1, and the 26
    // records of a level share the child below. As each record ends a word, the 26 lists with 676
    // records hold strings of each length from 1 to 26.
    for (int level = 26; level >= 1; --level) {
        const auto first = static_cast<std::uint32_t>(records.size() + 1);
        for (int i = 0; i < 26; ++i) records.push_back(Record(static_cast<char>('a' + i), child, i == 25, true));
        child = first;
    }
    support::WriteFile(dir / "all.DAW", FileOfRecords(records));
    const TRunResult run =
        RunShell(Quoted(Dawg) + " anagram " + Quoted(dir / "all.DAW") + " abcdefghijklmnopqrstuvwxy | head -n 2");
    // The exit code of a pipeline is that of its last command, so it says only that head was
    // content. What shows the streaming is that the run ends at all: 25! answers could not be
    // gathered first.
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, "abcdefghijklmnopqrstuvwxy\nabcdefghijklmnopqrstuvwyx\n");
}

TEST(Dawg, HelpForTheProgramAndEachCommand) {
    const TRunResult help = RunProgram({Dawg, "--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("Usage: dawg COMMAND DICTIONARY [ARGS]\n", 0), 0u);
    for (const char* command : {"info", "check", "list", "has", "prefix", "anagram", "match"}) {
        EXPECT_NE(help.Out.find(std::string("  ") + command + " DICTIONARY"), std::string::npos) << command;
        // No dictionary is given: help is answered before the missing operand is noticed.
        const TRunResult run = RunProgram({Dawg, command, "--help"});
        EXPECT_EQ(run.Exit, 0) << command;
        EXPECT_EQ(run.Out.rfind(std::string("Usage: dawg ") + command + " DICTIONARY", 0), 0u) << run.Out;
    }
    const TRunResult version = RunProgram({Dawg, "--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out.rfind("dawg (Dictionary Converter) ", 0), 0u);
}

}  // namespace

}  // namespace dictconv::cli
