// makedawg end to end: the derived name, what it shows on a terminal and in
// a pipe, its summary and warning, and its messages and exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRunner.h"
#include "TestFiles.h"

namespace dictconv::cli {

namespace {

using support::TScratchDir;

// Both paths come from macros the build has to define. Several tests put them between single
// quotes in a shell line, and some change folder first, so the paths must hold no single quote and
// must still resolve from another folder.
const std::string MakeDawg = MAKEDAWG_PROGRAM;
const std::string Dawg = DAWG_PROGRAM;

bool Exists(const std::string& name) { return std::filesystem::exists(name); }

// The last line of a program's output, without its line end.
std::string LastLine(const std::string& text) {
    // Phases and warnings can come before an error on stderr, so tests that care just for the
    // error ask for the last line. All line ends at the back are dropped first; otherwise the last
    // line would be the empty one after the final "\n". "Reading word list\nmakedawg: x\n" gives
    // "makedawg: x".
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    // Text with no line end left is returned whole, empty text included; otherwise the result
    // starts one past the last "\n".
    return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

struct TNamed {
    const char* Folder;    // made inside the scratch folder
    const char* WordList;
    const char* Dictionary;
};

// GoogleTest finds PrintTo through the argument's type, so it has to stay in the namespace of
// TNamed. Without it a failing case would be listed as raw bytes or pointers.
void PrintTo(const TNamed& named, std::ostream* out) {
    *out << named.Folder << "/" << named.WordList << " -> " << named.Dictionary;
}

class DerivedName : public testing::TestWithParam<TNamed> {};

// Makes the dictionary without naming it, then reads it back with the second program. The file
// must therefore both have the derived name and hold the two words.
TEST_P(DerivedName, IsWrittenBesideTheWordList) {
    support::TScratchDir dir;
    const std::string folder = dir / GetParam().Folder;
    std::filesystem::create_directories(folder);
    support::WriteFile(folder + "/" + GetParam().WordList, "cat\ncats\n");
    const TRunResult run = RunProgram({MakeDawg, "-q", folder + "/" + GetParam().WordList});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(Exists(folder + "/" + GetParam().Dictionary));
    const TRunResult list = RunProgram({Dawg, "list", folder + "/" + GetParam().Dictionary});
    EXPECT_EQ(list.Out, "cat\ncats\n");
}

// The last extension of the file name is what gets replaced: "words.big.txt" keeps ".big", and
// "words." loses its bare dot. The dot in the folder "lists.d" must not be taken for the start of
// an extension, which would put the dictionary outside that folder.
INSTANTIATE_TEST_SUITE_P(Names, DerivedName,
                         testing::Values(TNamed{"lists", "words.txt", "words.DAW"},
                                         TNamed{"lists", "words", "words.DAW"},
                                         TNamed{"lists.d", "words", "words.DAW"},
                                         TNamed{"lists", "words.big.txt", "words.big.DAW"},
                                         TNamed{"lists", "words.", "words.DAW"}));

TEST(MakeDawg, PipedShowsEachPhaseOnceAndTheSummary) {
    support::TScratchDir dir;
    std::string list;
    // 7919 shares no factor with 100000, so the 5000 remainders all differ and no word repeats.
    // The list is out of order: w0, w7919, w15838 and so on. The largest product, 4999 * 7919, is
    // below 40 million and fits an int.
    for (int i = 0; i < 5000; ++i) list.append("w").append(std::to_string(i * 7919 % 100000)).append("\n");
    // "Cat" and "cat" count as one word, which makes 5001 words and 1 duplicate in the summary
    // below.
    support::WriteFile(dir / "words.txt", list + "Cat\ncat\n");
    const TRunResult run = RunProgram({MakeDawg, dir / "words.txt", dir / "out.DAW"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // The digits put the 5000 generated words outside a-z. "Cat" is not among them, since its
    // capital is folded before the check.
    const std::string warning =
        "makedawg: warning: 5000 words hold bytes outside \"a\"-\"z\"; the first is line 1: \"w0\"\n"
        "(a stray space or apostrophe is the usual cause)\n";
    // The whole of stderr is compared, so a phase shown twice, a progress figure or a warning
    // placed before the last phase fails here.
    EXPECT_EQ(run.Err,
              "Reading word list\nUpdating counts\nCombining nodes\nWriting dictionary\n"
              "Computing offsets\nWriting nodes\nConversion complete.\n" + warning);
    EXPECT_EQ(run.Out.find('\r'), std::string::npos);
    // rfind with a start position of 0 can match at the front alone, so this tests a prefix. The
    // same form is used for the other "starts with" checks.
    EXPECT_EQ(run.Out.rfind("Wrote " + (dir / "out.DAW") + "\n", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("  Words:       5001\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("  Duplicates:  1\n"), std::string::npos) << run.Out;
    const auto bytes = std::filesystem::file_size(dir / "out.DAW");
    EXPECT_NE(run.Out.find("  Bytes:       " + std::to_string(bytes) + "\n"), std::string::npos) << run.Out;
    // The file is made of four-byte units, one of which is not counted as a record: a file of 400
    // bytes would report 99 records.
    EXPECT_NE(run.Out.find("  Records:     " + std::to_string(bytes / 4 - 1) + "\n"), std::string::npos) << run.Out;
    // The node count and the time are not known to the test, so just their labels are looked for.
    EXPECT_NE(run.Out.find("  Trie nodes:  "), std::string::npos);
    EXPECT_NE(run.Out.find("  Seconds:     "), std::string::npos);
}

TEST(MakeDawg, OnATerminalRedrawsOneLine) {
    support::TScratchDir dir;
    std::string list;
    // The number at the end keeps the words distinct while the first letter runs through the
    // alphabet: i = 27 gives "b27".
    for (int i = 0; i < 20000; ++i)
        list.append(1, static_cast<char>('a' + i % 26)).append(std::to_string(i)).append("\n");
    support::WriteFile(dir / "words.txt", list);
    const TRunResult run = RunOnTerminal({MakeDawg, dir / "words.txt"});
    // On a terminal the phases and messages that a pipe gets on stderr arrive in Out together with
    // the summary, so Out is what a failure prints and what the checks search.
    ASSERT_EQ(run.Exit, 0) << run.Out;
    // Each phase is drawn over the line before it, after a carriage return.
    for (const char* phase : {"\rReading word list: ", "\rUpdating counts", "\rCombining nodes", "\rWriting dictionary",
                              "\rComputing offsets", "\rWriting nodes", "\rConversion complete."})
        EXPECT_NE(run.Out.find(phase), std::string::npos) << phase << " in " << run.Out;
    EXPECT_NE(run.Out.find("] "), std::string::npos);
    EXPECT_NE(run.Out.find("%"), std::string::npos);
    // A terminal turns "\n" into "\r\n", so this text would appear if the phase ended its line
    // instead of being drawn over.
    EXPECT_EQ(run.Out.find("Updating counts\r\n"), std::string::npos) << "a phase on a line of its own";
    EXPECT_NE(run.Out.find("Wrote " + (dir / "words.DAW")), std::string::npos);
    EXPECT_TRUE(Exists(dir / "words.DAW"));
}

TEST(MakeDawg, JsonSummaryGivesTheFiguresOfTheText) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\nCat\ndog\ncaf\xe9\n\xc3\xa9t\xc3\xa9\ncats\n");
    // This run is not quiet because its printed summary supplies the figures that the JSON of the
    // next run is held against.
    const TRunResult text = RunProgram({MakeDawg, dir / "words.txt", dir / "text.DAW"});
    const TRunResult json = RunProgram({MakeDawg, "-q", "--json", dir / "words.txt", dir / "json.DAW"});
    ASSERT_EQ(json.Exit, 0) << json.Err;
    EXPECT_EQ(support::ReadFile(dir / "json.DAW"), support::ReadFile(dir / "text.DAW"));
    // Quiet: no phases, but the warning still.
    EXPECT_EQ(json.Err.rfind("makedawg: warning: 2 words hold bytes outside", 0), 0u) << json.Err;
    EXPECT_EQ(json.Out.find('\n'), json.Out.size() - 1) << "one object on one line: " << json.Out;
    auto fields = ParseJsonObject(json.Out);
    auto figures = LabelledFigures(text.Out);
    // Twelve fields are there for any list, as far as this test's output goes, and the thirteenth
    // is the "_hex" one that accompanies a text that is not valid UTF-8.
    EXPECT_EQ(fields.size(), 13u);
    // A field is compared as a type name and the value's text, with the types spelled as in
    // Python: 5 is {"int", "5"} and null is {"NoneType", "None"}. A number printed as a string
    // would therefore fail.
    EXPECT_EQ(fields["word_list"], (TJsonField{"str", dir / "words.txt"}));
    EXPECT_EQ(fields["dictionary"], (TJsonField{"str", dir / "json.DAW"}));
    for (const auto& [name, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"words", "Words"}, {"duplicates", "Duplicates"}, {"trie_nodes", "Trie nodes"}, {"records", "Records"},
             {"bytes", "Bytes"}})
        EXPECT_EQ(fields[name], (TJsonField{"int", figures[label]})) << name;
    EXPECT_EQ(fields["words"].Value, "5");
    // The time differs from run to run, so its type is checked and its value is not.
    EXPECT_EQ(fields["seconds"].Type, "float");
    EXPECT_EQ(fields["words_outside_a_z"], (TJsonField{"int", "2"}));
    EXPECT_EQ(fields["first_outside_a_z_line"], (TJsonField{"int", "4"}));
    // The Latin-1 word with U+FFFD for its stray byte, and its bytes beside.
    EXPECT_EQ(fields["first_outside_a_z_word"], (TJsonField{"str", "caf\xef\xbf\xbd"}));
    EXPECT_EQ(fields["first_outside_a_z_word_hex"], (TJsonField{"str", "636166e9"}));
    EXPECT_EQ(fields["left_out"], (TJsonField{"int", "0"}));
    EXPECT_EQ(text.Out.find("Left out"), std::string::npos) << "only with --letters";

    // Without -q the phases still go to stderr; no word outside a-z: nulls.
    support::WriteFile(dir / "plain.txt", "cat\n");
    const TRunResult plain = RunProgram({MakeDawg, "--json", dir / "plain.txt"});
    EXPECT_EQ(plain.Exit, 0);
    EXPECT_NE(plain.Err.find("Writing nodes\n"), std::string::npos);
    auto plainFields = ParseJsonObject(plain.Out);
    EXPECT_EQ(plainFields["words_outside_a_z"], (TJsonField{"int", "0"}));
    EXPECT_EQ(plainFields["first_outside_a_z_line"], (TJsonField{"NoneType", "None"}));
    EXPECT_EQ(plainFields["first_outside_a_z_word"], (TJsonField{"NoneType", "None"}));
}

// A summary that cannot be written fails the run with a message; the
// dictionary is written all the same.
TEST(MakeDawg, FailedWriteOfTheSummaryIsNamed) {
    // The three cases are the text summary, the JSON object and no summary at all. With plain -q
    // nothing goes to stdout, so the full device is never noticed and the run succeeds.
    for (const char* options : {"", "-q --json", "-q"}) {
        support::TScratchDir dir;
        support::WriteFile(dir / "words.txt", "cat\n");
        // The options stand outside quotes so that the shell splits "-q --json" into two arguments
        // and drops the empty string. Writing to /dev/full fails as on a disk with no space left.
        const TRunResult run = RunShell("'" + MakeDawg + "' " + options + " '" + (dir / "words.txt") + "' > /dev/full");
        if (std::string(options) == "-q") {
            EXPECT_EQ(run.Exit, 0) << "nothing to write";
        } else {
            EXPECT_EQ(run.Exit, 1) << options;
            EXPECT_EQ(LastLine(run.Err), "makedawg: Disk full (standard output)") << options;
        }
        // Holds for the failing cases too, so the dictionary must be finished before the summary
        // is printed.
        EXPECT_TRUE(Exists(dir / "words.DAW"));
    }
}

// --letters keeps the words made of its letters; the summary and the JSON
// object count those left out, and the dictionary is that of the list
// without them.
TEST(MakeDawg, LettersKeepOnlyTheWordsMadeOfThem) {
    support::TScratchDir dir;
    // With the letters a-z, "AA's", "caf\xc3\xa9", "na\xefve" and "it's" are left out, which makes
    // 4. "cat" and "Dog" stay as 2 words, and the second "cat" is the duplicate.
    support::WriteFile(dir / "words.txt", "cat\nAA's\ncaf\xc3\xa9\nDog\ncat\nna\xefve\nit's\n");
    // The same list with the four words removed by hand. Its dictionary is the expected result,
    // byte for byte, of both filtered runs.
    support::WriteFile(dir / "kept.txt", "cat\nDog\ncat\n");
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "kept.txt", dir / "kept.DAW"}).Exit, 0);
    const std::string kept = support::ReadFile(dir / "kept.DAW");

    const TRunResult text = RunProgram({MakeDawg, "--letters=a-z", dir / "words.txt", dir / "text.DAW"});
    ASSERT_EQ(text.Exit, 0) << text.Err;
    EXPECT_EQ(support::ReadFile(dir / "text.DAW"), kept);
    EXPECT_NE(text.Out.find("  Words:       2\n  Duplicates:  1\n  Left out:    4\n  Trie nodes:"), std::string::npos)
        << text.Out;
    // Words that were left out must not be counted again as words outside a-z.
    EXPECT_EQ(text.Err.find("warning"), std::string::npos) << text.Err;

    // "-ql" joins two short options, the second taking the next argument as its value. "A-Z" has
    // to keep the same words as "a-z" because case does not matter in the set.
    const TRunResult json = RunProgram({MakeDawg, "-ql", "A-Z", "--json", dir / "words.txt", dir / "json.DAW"});
    ASSERT_EQ(json.Exit, 0) << json.Err;
    EXPECT_EQ(support::ReadFile(dir / "json.DAW"), kept);
    auto fields = ParseJsonObject(json.Out);
    EXPECT_EQ(fields["left_out"], (TJsonField{"int", "4"}));
    EXPECT_EQ(fields["words"], (TJsonField{"int", "2"}));

    // A UTF-8 letter and the apostrophe let their words in.
    const TRunResult list = RunShell("'" + MakeDawg + "' -q --letters \"a-z'\xc3\xa9\" '" + (dir / "words.txt") +
                                     "' - | '" + Dawg + "' list -");
    // Just the "na\xefve" line stays out, as its byte is not in the set. The set is in double
    // quotes in the shell line because it contains an apostrophe itself. A pipeline's exit code is
    // that of its last command, so the listing is what proves the first program worked.
    EXPECT_EQ(list.Out, "aa's\ncaf\xc3\xa9\ncat\ndog\nit's\n") << list.Err;
}

// A "-" at the end of the set is a letter of its own, also right after
// another letter.
TEST(MakeDawg, LettersEndingInADash) {
    TScratchDir dir;
    support::WriteFile(dir / "words.txt", "a-b\nab\nabc\nb'\nBA-\n");
    const TRunResult list = RunShell("'" + MakeDawg + "' -q --letters=\"ab-\" '" + (dir / "words.txt") + "' - | '" +
                                     Dawg + "' list -");
    // "abc" falls out for its "c" and "b'" for its apostrophe, while "BA-" is kept and listed in
    // lower case.
    EXPECT_EQ(list.Out, "a-b\nab\nba-\n") << list.Err;
}

TEST(MakeDawg, QuietShowsNothing) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\n");
    for (const char* flag : {"-q", "--quiet"}) {
        // The second round finds the dictionary of the first already in place and must still
        // succeed without a word.
        const TRunResult run = RunProgram({MakeDawg, flag, dir / "words.txt"});
        EXPECT_EQ(run.Exit, 0);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "");
        EXPECT_TRUE(Exists(dir / "words.DAW"));
    }
    const TRunResult onTerminal = RunOnTerminal({MakeDawg, "-q", dir / "words.txt"});
    EXPECT_EQ(onTerminal.Out, "");
}

TEST(MakeDawg, DoubleDashLetsAWordListStartWithADash) {
    support::TScratchDir dir;
    support::WriteFile(dir / "-q.txt", "cat\n");
    // The run starts inside the folder because a full path would begin with "/" and never look
    // like an option. The "-q" before "--" is the option; the "-q.txt" after it is the word list.
    const TRunResult run = RunShell("cd '" + dir.Path().string() + "' && '" + MakeDawg + "' -q -- -q.txt");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(Exists(dir / "-q.DAW"));
}

// Quotes one argument for the shell. Nothing is escaped, so the text must not contain a single
// quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// "-" is standard input as the word list and standard output as the
// dictionary, with the same bytes as the named files give; the summary goes
// to stderr when the dictionary takes stdout.
TEST(MakeDawg, DashIsStandardInputAndStandardOutput) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\ncats\nDog\ncaf\xe9\n");
    // The dictionary made through named files is the reference for each of the stream combinations
    // that follow.
    ASSERT_EQ(RunProgram({MakeDawg, "-q", dir / "words.txt", dir / "named.DAW"}).Exit, 0);
    const std::string expected = support::ReadFile(dir / "named.DAW");
    const std::string makedawg = Quoted(MakeDawg) + " ";
    const std::string words = Quoted(dir / "words.txt");

    const TRunResult in = RunShell(makedawg + "- " + Quoted(dir / "in.DAW") + " < " + words);
    EXPECT_EQ(in.Exit, 0) << in.Err;
    EXPECT_EQ(support::ReadFile(dir / "in.DAW"), expected);
    EXPECT_EQ(in.Out.rfind("Wrote " + (dir / "in.DAW") + "\n", 0), 0u) << in.Out;
    EXPECT_NE(in.Err.find("the first is line 4"), std::string::npos) << in.Err;

    const TRunResult out = RunShell(makedawg + words + " -");
    EXPECT_EQ(out.Exit, 0) << out.Err;
    // Comparing all of stdout means that a single byte of summary or progress mixed into the
    // dictionary fails the test.
    EXPECT_EQ(out.Out, expected);
    EXPECT_NE(out.Err.find("Conversion complete.\n"), std::string::npos) << out.Err;
    EXPECT_NE(out.Err.find("Wrote standard output\n  Words:       4\n"), std::string::npos) << out.Err;

    const TRunResult both = RunShell(makedawg + "-q --json - - < " + words);
    EXPECT_EQ(both.Exit, 0) << both.Err;
    EXPECT_EQ(both.Out, expected);
    const std::string object = both.Err.substr(both.Err.find('{'));
    auto fields = ParseJsonObject(object);
    EXPECT_EQ(fields["word_list"], (TJsonField{"str", "standard input"}));
    EXPECT_EQ(fields["dictionary"], (TJsonField{"str", "standard output"}));
    EXPECT_EQ(fields["words"], (TJsonField{"int", "4"}));

    // A file named "-" is reached by another spelling of its path.
    const TRunResult file = RunShell("cd " + Quoted(dir.Path().string()) + " && " + makedawg + "-q words.txt ./-");
    EXPECT_EQ(file.Exit, 0) << file.Err;
    EXPECT_EQ(support::ReadFile(dir / "-"), expected);
}

TEST(MakeDawg, StandardStreamsThatCannotBeUsed) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\n");
    // No name to derive the dictionary's from.
    const TRunResult derived = RunShell(Quoted(MakeDawg) + " - < " + Quoted(dir / "words.txt"));
    EXPECT_EQ(derived.Exit, 2);
    EXPECT_EQ(derived.Err,
              "makedawg: missing dictionary: a word list on standard input has no name to derive one from\n"
              "Try 'makedawg --help' for more information.\n");
    // A dictionary's bytes are not for a terminal.
    const TRunResult terminal = RunOnTerminal({MakeDawg, "-q", dir / "words.txt", "-"});
    EXPECT_EQ(terminal.Exit, 2);
    EXPECT_EQ(terminal.Out.rfind("makedawg: a dictionary is not written to a terminal; redirect standard output", 0),
              0u)
        << terminal.Out;
    // An error in the word list names standard input; nothing reaches stdout.
    const TRunResult bad = RunShell("printf 'cat\\ndo\\tg\\n' | " + Quoted(MakeDawg) + " -q - -");
    EXPECT_EQ(bad.Exit, 1);
    EXPECT_EQ(bad.Err, "makedawg: Line 2 of the word list contains the control character 0x09 (standard input)\n");
    EXPECT_EQ(bad.Out, "");
    // A standard stream on the word list would replace it.
    const std::string words = Quoted(dir / "words.txt");
    // Here the word list is known to the program just as an open stream, so a comparison of path
    // names could not notice that the dictionary is the same file.
    const TRunResult in = RunShell(Quoted(MakeDawg) + " -q - " + words + " < " + words);
    EXPECT_EQ(in.Exit, 1);
    EXPECT_EQ(in.Err, "makedawg: The dictionary file would replace the word list (" + (dir / "words.txt") + ")\n");
    // The append form ">>" matters: with ">" the shell would empty the word list before the
    // program starts, and the content check below could not hold.
    const TRunResult out = RunShell(Quoted(MakeDawg) + " -q " + words + " - >> " + words);
    EXPECT_EQ(out.Exit, 1);
    EXPECT_EQ(out.Err, "makedawg: The dictionary file would replace the word list (standard output)\n");
    EXPECT_EQ(support::ReadFile(dir / "words.txt"), "cat\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

struct TFailure {
    const char* Name;
    std::vector<std::string> Args;  // "@" stands for the scratch folder
    const char* Message;  // the last line of stderr, "@" again the folder
    const char* Unwritten;  // a file that must not appear
};

// Names a case in test listings by its name, not its bytes.
void PrintTo(const TFailure& c, std::ostream* out) { *out << c.Name; }

class Failures : public testing::TestWithParam<TFailure> {};

// Replaces each "@", so a case cannot use that character for anything else. With the folder
// /tmp/x, "@/bad.txt" becomes "/tmp/x/bad.txt".
std::string Expand(const std::string& text, const std::string& folder) {
    std::string expanded;
    for (const char ch : text) expanded += ch == '@' ? folder : std::string(1, ch);
    return expanded;
}

// The folder starts with one good and one bad list, and must hold exactly these two afterwards.
// Failures while running exit with 1; mistakes on the command line, tested by Usage, exit with 2.
TEST_P(Failures, SayWhatAndWhichFileAndWriteNothing) {
    support::TScratchDir dir;
    const std::string folder = dir.Path().string();
    support::WriteFile(dir / "words.txt", "cat\ncats\n");
    support::WriteFile(dir / "bad.txt", "cat\ndo\tg\n");
    std::vector<std::string> argv{MakeDawg};
    for (const std::string& arg : GetParam().Args) argv.push_back(Expand(arg, folder));
    const TRunResult run = RunProgram(argv);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(LastLine(run.Err), Expand(GetParam().Message, folder));
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(Exists(Expand(GetParam().Unwritten, folder)));
    // Nothing is left behind: no temporary file either.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bad.txt", "words.txt"}));
}

// A missing file in an existing folder is "File not found", while a missing folder is "Invalid
// filename", for the word list and the dictionary alike. Where the dictionary is the word list
// itself, the file that must not appear is the derived name, since words.txt is there from the
// start. GoogleTest needs the case names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    MakeDawg, Failures,
    testing::Values(
        TFailure{"MissingWordList", {"@/missing.txt"}, "makedawg: File not found (@/missing.txt)", "@/missing.DAW"},
        TFailure{"WordListInAMissingFolder", {"@/none/words.txt"}, "makedawg: Invalid filename (@/none/words.txt)",
                 "@/none"},
        TFailure{"DictionaryInAMissingFolder", {"@/words.txt", "@/none/words.DAW"},
                 "makedawg: Invalid filename (@/none/words.DAW)", "@/none"},
        TFailure{"ControlCharacter", {"@/bad.txt"},
                 "makedawg: Line 2 of the word list contains the control character 0x09 (@/bad.txt)", "@/bad.DAW"},
        TFailure{"DictionaryWouldReplaceTheWordList", {"@/words.txt", "@/words.txt"},
                 "makedawg: The dictionary file would replace the word list (@/words.txt)", "@/words.DAW"},
        TFailure{"JsonPrintsNoObjectForAFailure", {"--json", "@/bad.txt"},
                 "makedawg: Line 2 of the word list contains the control character 0x09 (@/bad.txt)", "@/bad.DAW"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A list saved as "Unicode" by Notepad (UTF-16 with its mark, either byte
// order) gives the dictionary of the same list in UTF-8; one that cannot be
// decoded fails naming the file and the line.
TEST(MakeDawg, ReadsUtf16WordLists) {
    support::TScratchDir dir;
    support::WriteFile(dir / "utf8.txt", "caf\xC3\xA9\r\nna\xC3\xAFve\r\nZoo\r\n");
    support::WriteFile(dir / "le.txt", support::Utf16Bytes(u"caf\u00E9\r\nna\u00EFve\r\nZoo\r\n"));
    support::WriteFile(dir / "be.txt", support::Utf16Bytes(u"caf\u00E9\r\nna\u00EFve\r\nZoo\r\n", true));
    for (const char* name : {"utf8", "le", "be"}) {
        const TRunResult run = RunProgram({MakeDawg, "-q", dir / (std::string(name) + ".txt")});
        EXPECT_EQ(run.Exit, 0) << name << ": " << run.Err;
    }
    EXPECT_EQ(support::ReadBytes(dir / "le.DAW"), support::ReadBytes(dir / "utf8.DAW"));
    EXPECT_EQ(support::ReadBytes(dir / "be.DAW"), support::ReadBytes(dir / "utf8.DAW"));

    support::WriteFile(dir / "bad.txt", support::Utf16Bytes(u"cat\r\ndog\r\n\xD83Dx\r\n"));
    const TRunResult run = RunProgram({MakeDawg, dir / "bad.txt"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(LastLine(run.Err), "makedawg: Line 3 of the word list contains the unpaired UTF-16 surrogate 0xD83D (" +
                                     (dir / "bad.txt") + ")");
    EXPECT_FALSE(Exists(dir / "bad.DAW"));
}

TEST(MakeDawg, MissingWordListShowsNoPhase) {
    support::TScratchDir dir;
    const TRunResult run = RunProgram({MakeDawg, dir / "missing.txt"});
    // The run is not quiet and all of stderr is compared, so the word list has to be opened before
    // the first phase is announced.
    EXPECT_EQ(run.Err, "makedawg: File not found (" + (dir / "missing.txt") + ")\n");
}

TEST(MakeDawg, FailedRunKeepsAnExistingDictionary) {
    support::TScratchDir dir;
    support::WriteFile(dir / "bad.txt", "cat\n\x01\n");
    support::WriteFile(dir / "bad.DAW", "old");
    // The derived name is that of the existing file, so the old content survives just if the
    // output is not opened for writing before the word list has been read.
    const TRunResult run = RunProgram({MakeDawg, dir / "bad.txt"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(support::ReadFile(dir / "bad.DAW"), "old");
}

TEST(MakeDawg, FileSizeLimitIsADiskFullError) {
    support::TScratchDir dir;
    std::string list;
    unsigned seed = 1;
    for (int i = 0; i < 3000; ++i) {
        // A small generator with a fixed seed gives the same list in each run, and unsigned
        // arithmetic lets it wrap. The letter comes from the bits above the lowest 16: the first
        // seed is 1103527590, which gives 16838, then 16 after the remainder by 26, so "q". Such
        // words share few endings, which keeps the dictionary well over the limit.
        for (int k = 0; k < 8; ++k) list += static_cast<char>('a' + (seed = seed * 1103515245u + 12345u) / 65536 % 26);
        list += '\n';
    }
    support::WriteFile(dir / "words.txt", list);
    // A limit of one 1024-byte block: writing the dictionary passes it.
    const TRunResult run =
        RunShell("ulimit -f 1 && exec '" + MakeDawg + "' -q '" + (dir / "words.txt") + "' '" + (dir / "out.DAW") + "'");
    // Passing the limit raises a signal that by default ends the process. An exit code of 1 with a
    // message shows that the program meets a failed write instead. The limit is set in the shell,
    // so the test program itself is not bound by it.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "makedawg: Disk full (" + (dir / "out.DAW") + ")\n");
    // The part already written must be removed as well.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

struct TUsage {
    std::vector<std::string> Args;
    const char* FirstLine;
};

// Names a case in test listings by its command line.
void PrintTo(const TUsage& c, std::ostream* out) {
    *out << "makedawg";
    for (const std::string& arg : c.Args) *out << ' ' << arg;
}

class Usage : public testing::TestWithParam<TUsage> {};

// The operands name files that are not meant to exist, so exit code 2 and the usage message also
// show that the command line is judged before a file is opened.
TEST_P(Usage, IsRefusedWithExitCode2) {
    std::vector<std::string> argv{MakeDawg};
    argv.insert(argv.end(), GetParam().Args.begin(), GetParam().Args.end());
    const TRunResult run = RunProgram(argv);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Err, std::string(GetParam().FirstLine) + "\nTry 'makedawg --help' for more information.\n");
    EXPECT_EQ(run.Out, "");
}

// The last case puts an option after an operand, where it still counts as an option. "--letters="
// does carry a value, an empty one, and so gets a different message from "-l" with nothing after
// it.
INSTANTIATE_TEST_SUITE_P(MakeDawg, Usage,
                         testing::Values(TUsage{{}, "makedawg: missing word list"},
                                         TUsage{{"-q"}, "makedawg: missing word list"},
                                         TUsage{{"a", "b", "c"}, "makedawg: extra operand 'c'"},
                                         TUsage{{"--bogus", "a"}, "makedawg: unrecognized option '--bogus'"},
                                         TUsage{{"-x", "a"}, "makedawg: invalid option -- 'x'"},
                                         TUsage{{"--quiet=1", "a"}, "makedawg: option '--quiet' doesn't allow an argument"},
                                         TUsage{{"--letters", "z-a", "a"}, "makedawg: invalid --letters range 'z-a'"},
                                         TUsage{{"--letters=", "a"}, "makedawg: --letters needs at least one letter"},
                                         TUsage{{"a", "-l"}, "makedawg: option requires an argument -- 'l'"}));

TEST(MakeDawg, HelpAndVersion) {
    for (const char* flag : {"-h", "--help"}) {
        const TRunResult run = RunProgram({MakeDawg, flag});
        EXPECT_EQ(run.Exit, 0);
        // Just the first line and one option are fixed, so the rest of the help can change without
        // touching the test.
        EXPECT_EQ(run.Out.rfind("Usage: makedawg [OPTION]... WORDLIST [DICTIONARY]\n", 0), 0u);
        EXPECT_NE(run.Out.find("--quiet"), std::string::npos);
        EXPECT_EQ(run.Err, "");
    }
    const TRunResult version = RunProgram({MakeDawg, "--version"});
    EXPECT_EQ(version.Exit, 0);
    // The check stops before the version number, so a new release does not break it.
    EXPECT_EQ(version.Out.rfind("makedawg (Dictionary Converter) ", 0), 0u);
}

}  // namespace

}  // namespace dictconv::cli
