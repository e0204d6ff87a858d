// dawg: reads, checks and queries a dictionary file from the command line;
// answers go to stdout one word per line.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Console.h"
#include "Json.h"
#include "Program.h"
#include "dictconv/Cursor.h"
#include "dictconv/Dictionary.h"
#include "dictconv/Errors.h"
#include "dictconv/Queries.h"
#include "dictconv/Statistics.h"
#include "dictconv/Version.h"

namespace dictconv::cli {

namespace {

// The operand that stands for standard input.
constexpr char StandardStream[] = "-";

// The name by which messages and answers give a DICTIONARY operand.
std::string DictionaryName(const std::string& operand) {
    // Gives "-" the same name that the library uses for standard input, so messages agree
    // whichever path they come from.
    return operand == StandardStream ? StandardInputName : operand;
}

constexpr char HelpText[] =
    "Usage: dawg COMMAND DICTIONARY [ARGS]\n"
    "Read, check and query a dictionary file. Words are given one per line.\n"
    "DICTIONARY \"-\" is standard input.\n"
    "\n"
    "Commands:\n"
    "  info DICTIONARY [--json]    show the file's figures\n"
    "  check DICTIONARY            check that the file is a dictionary file\n"
    "  list DICTIONARY             list every word, in byte order\n"
    "  has DICTIONARY [WORD...]    tell for each WORD whether it is in the dictionary\n"
    "  prefix DICTIONARY PREFIX    list the words that begin with PREFIX\n"
    "  anagram DICTIONARY RACK [--min N]\n"
    "                              list the words made of the letters of RACK\n"
    "  match DICTIONARY PATTERN    list the words that PATTERN matches\n"
    "\n"
    "  -h, --help     show this help, or a command's help after the command\n"
    "      --version  show the version and exit\n"
    "\n"
    "Capitals A-Z in words, prefixes, racks and patterns are folded to lower case,\n"
    "as the conversion folds them.\n"
    "Exit status: 0 on success; 1 when the answer is no: for has a WORD that is\n"
    "not there, for check a file that is no dictionary file; 2 on trouble: a\n"
    "dictionary that cannot be read or (but for check) is no dictionary file,\n"
    "output that cannot be written, or a command line that cannot be used.\n";

// One row of the command table. main uses the counts to check the operands before RunCommand
// indexes them, so a minimum set too low here would let RunCommand read past the end of its
// operands.
struct TCommand {
    std::string_view Name;
    std::size_t MinOperands;  // after the command name, the dictionary included
    std::size_t MaxOperands;  // 0: no limit
    // Used only in the "missing ..." message, which needs a minimum of 2 to be reached, so
    // commands that take just a dictionary leave it empty.
    std::string_view Argument;  // what follows the dictionary, for messages
    const char* Help;
};

constexpr TCommand Commands[] = {
    {"info", 1, 1, "",
     "Usage: dawg info DICTIONARY [--json]\n"
     "Show the figures of the dictionary file: its records, its stored lists,\n"
     "its words, the longest word, the letters used, and the records of earlier\n"
     "copies of the top-level list.\n"
     "\n"
     "      --json     print the figures as one JSON object\n"},
    {"check", 1, 1, "",
     "Usage: dawg check DICTIONARY\n"
     "Check that the file is a dictionary file as makedawg writes it: its size and\n"
     "header; for every record a child index within the file, a letter that is no\n"
     "capital A-Z and no control character, and the end of a word or a child list;\n"
     "the letters of each list in ascending byte order; no cycle; and every record\n"
     "reachable from the top-level list or in an earlier copy of it. Exit 1 naming\n"
     "the first fault and its record when it is not, 2 when it cannot be read.\n"},
    {"list", 1, 1, "",
     "Usage: dawg list DICTIONARY\n"
     "List every word of the dictionary, one per line, in byte order.\n"},
    {"has", 1, 0, "word",
     "Usage: dawg has DICTIONARY [WORD...]\n"
     "Print each WORD, a tab and \"yes\" or \"no\". Without WORD, or for a WORD \"-\",\n"
     "the words are read from standard input, one a line (ended by LF or CR LF),\n"
     "and each is answered as it is read, in the same order. Exit 0 if every word\n"
     "is in the dictionary, 1 if one is not, 2 on trouble (a dictionary that\n"
     "cannot be read or is no dictionary file).\n"},
    {"prefix", 2, 2, "prefix",
     "Usage: dawg prefix DICTIONARY PREFIX\n"
     "List the words that begin with PREFIX, PREFIX itself included.\n"},
    {"anagram", 2, 2, "rack",
     "Usage: dawg anagram DICTIONARY RACK [--min N]\n"
     "List the words that the letters of RACK spell, each letter used at most\n"
     "once. \"?\" is a blank: it stands for any one letter of a word, that is any\n"
     "byte the dictionary holds, a-z or not (a letter of two UTF-8 bytes takes two\n"
     "blanks). Without --min only words that use the whole rack are listed; with\n"
     "it, every word of N or more letters. A rack holds at most 64 letters, blanks\n"
     "included. Words are listed as they are found; a search that takes 67108864\n"
     "steps without finding one is given up (exit status 2).\n"
     "\n"
     "  -m, --min N    list words of N letters or more\n"},
    {"match", 2, 2, "pattern",
     "Usage: dawg match DICTIONARY PATTERN\n"
     "List the words that PATTERN matches: \"?\" stands for any one letter (one\n"
     "byte, as a blank of anagram), \"*\" for any run of letters (none included),\n"
     "a backslash makes the character after it stand for itself (\\? a question\n"
     "mark, \\* a star, \\\\ a backslash), every other character stands for itself.\n"
     "A pattern cannot end in a lone backslash. Quote the pattern to keep the shell\n"
     "from expanding it. A pattern too long for the dictionary is refused: its\n"
     "items (a run of \"*\" is one) and one, times the file's records, may be at\n"
     "most 67108864.\n"},
};

constexpr common::TOptionRule Options[] = {{'h', "help", false}, {0, "version", false}, {'m', "min", true}, {0, "json", false}};

// The exit codes: an answer of yes, an answer of no (has, check), and
// trouble (a file that cannot be read or written, a command line that
// cannot be used).
constexpr int ExitYes = 0;
constexpr int ExitNo = 1;
constexpr int ExitTrouble = 2;

const TProgram Program("dawg");

static_assert(ExitTrouble == ExitUsage);

int UsageError(const std::string& message) { return Program.UsageError(message); }

void ShowError(const EError& error) { Program.ShowError(error.what(), error.FileName()); }

// Puts out what stdout holds; a write that failed, now or before, is named
// on stderr and turns the exit code into trouble.
int FlushedExit(int exitCode) { return Program.FlushedExit(exitCode, ExitTrouble); }

// Collects output in large blocks for stdout.
class TOutput {
public:
    ~TOutput() { Flush(); }
    void Line(std::string_view text) {
        Append(text);
        Append('\n');
    }
    void Append(std::string_view text) {
        Buffer_.append(text);
        if (Buffer_.size() >= BlockSize) FlushOrThrow();
    }
    void Append(char ch) {
        Buffer_.push_back(ch);
        if (Buffer_.size() >= BlockSize) FlushOrThrow();
    }
    // Writes what is held, with no error; in the destructor and after
    // another error.
    void Flush() noexcept {
        if (!Buffer_.empty()) std::fwrite(Buffer_.data(), 1, Buffer_.size(), stdout);
        Buffer_.clear();
        std::fflush(stdout);
    }
    // Writes what is held; throws EInOutError naming standard output when
    // the write fails.
    void FlushOrThrow() {
        const bool written = Buffer_.empty() || std::fwrite(Buffer_.data(), 1, Buffer_.size(), stdout) == Buffer_.size();
        Buffer_.clear();
        if (!written || std::fflush(stdout) != 0) throw StreamWriteError(StandardOutputName);
    }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << 16;

    std::string Buffer_;
};

// Answers the words of standard input, one a line, each as it is read: a
// line ends at LF, a CR before it (or before the end of the input) is no
// part of the word, and a last line without an LF is a word too. The bytes
// of a word go out as they come while the cursor follows them down the
// dictionary, so that a line of any length costs no memory; what is
// answered goes out before each wait for more input, so that a program on
// the other end of a pipe gets each answer before it sends the next word.
// Returns whether every word was there.
class TInputAnswers {
public:
    TInputAnswers(const TDictionary& dictionary, TOutput& output) : Root_(dictionary.Root()), Output_(output) {}

    bool AnswerAll() {
        std::vector<char> block(std::size_t{1} << 16);
        for (;;) {
            Output_.FlushOrThrow();
            const std::size_t got = ReadStandardInput(block.data(), block.size());
            if (got == 0) break;
            for (std::size_t i = 0; i < got; ++i) Take(block[i]);
        }
        if (Started_ || CarriageReturn_) EndWord();
        return All_;
    }

private:
    void Take(char ch) {
        if (ch == '\n') {
            EndWord();
            return;
        }
        if (CarriageReturn_) Add('\r');
        CarriageReturn_ = ch == '\r';
        if (!CarriageReturn_) Add(ch);
    }

    void Add(char ch) {
        Output_.Append(ch);
        if (Started_ && !Node_) return;  // a letter is missing already
        Node_ = (Started_ ? Node_.Child() : Root_).Find(FoldLetter(static_cast<std::uint8_t>(ch)));
        Started_ = true;
    }

    void EndWord() {
        const bool found = Started_ && Node_.EndsWord();
        All_ = All_ && found;
        Output_.Append(found ? "\tyes\n" : "\tno\n");
        Node_ = TCursor();
        Started_ = false;
        CarriageReturn_ = false;
    }

    TCursor Root_;
    TOutput& Output_;
    TCursor Node_;                 // the node of the word's last letter, none once one is missing
    bool Started_ = false;         // a letter of the word has come
    bool CarriageReturn_ = false;  // a CR came last, which only the next byte tells to be a letter
    bool All_ = true;
};

// Shows letter bytes, with those that are not printable ASCII as \xHH.
std::string ShowLetters(std::string_view letters) {
    std::string shown;
    for (const char ch : letters) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; the
        // cast keeps it at two digits.
        const auto c = static_cast<unsigned char>(ch);
        // The space (32) is left out of the plain characters and shows as \x20, where a bare blank
        // would be hard to see in the list.
        if (c > 32 && c < 127) {
            shown += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
            shown += hex;
        }
    }
    return shown;
}

// Tells whether a "-" stands among the words after the dictionary.
bool HoldsStandardStream(const std::vector<std::string>& operands) {
    for (std::size_t i = 1; i < operands.size(); ++i)
        if (operands[i] == StandardStream) return true;
    return false;
}

// Tells whether pattern ends in a backslash that has no character after it
// to make literal: an odd run of backslashes at the end.
bool EndsInLoneBackslash(std::string_view pattern) {
    // Counts backslashes from the end. The size test in the loop stops it for an empty pattern or
    // one made of backslashes alone.
    std::size_t run = 0;
    while (run < pattern.size() && pattern[pattern.size() - 1 - run] == '\\') ++run;
    // Backslashes pair up from the left of the run: in "a\\" the second is made literal by the
    // first, so a run of 2 is complete, while "a\" or a run of 3 leaves one over.
    return run % 2 == 1;
}

// The figures of "dawg info" as one JSON object, named as the text names them.
std::string InfoJson(const std::string& fileName, const TDictionaryStats& stats) {
    TJsonObject json;
    json.String("file", fileName)
        .Number("records", stats.Records)
        .Number("stored_lists", stats.StoredLists)
        .Number("words", stats.Words)
        .Number("longest_word", stats.LongestWord)
        .Number("letters_used", static_cast<std::int64_t>(stats.LettersUsed.size()))
        .String("letters", stats.LettersUsed)
        .ByteValues("letter_bytes", stats.LettersUsed)
        .Number("duplicated_top_level_records", stats.DuplicatedTopLevelRecords);
    return json.Text();
}

int RunCommand(const TCommand& command, const common::TCommandLine& commandLine, TOutput& output) {
    const std::vector<std::string> operands(commandLine.Operands.begin() + 1, commandLine.Operands.end());
    std::size_t minLength = 0;
    if (command.Name == "anagram" && commandLine.Has("min")) {
        const std::string text = commandLine.Value("min");
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minLength);
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return UsageError("invalid --min value '" + text + "'");
    }
    if (command.Name == "anagram" && operands[1].size() > MaxRackLength)
        return UsageError("a rack holds at most " + std::to_string(MaxRackLength) + " letters");
    if (command.Name == "match" && EndsInLoneBackslash(operands[1]))
        return UsageError("a pattern cannot end in a lone backslash");
    // The words to answer: the operands, with standard input's lines for a "-".
    const bool fromInput = command.Name == "has" && (operands.size() == 1 || HoldsStandardStream(operands));
    if (fromInput && operands[0] == StandardStream)
        return UsageError("the words cannot come from standard input when the dictionary does");

    const TDictionary dictionary =
        operands[0] == StandardStream ? TDictionary::OpenStandardInput() : TDictionary::Open(operands[0]);
    // The name that the answers show: "standard input" for "-".
    const std::string& fileName = dictionary.Name();
    const auto sink = [&output](std::string_view word) { output.Line(word); };
    if (command.Name == "info" && commandLine.Has("json")) {
        output.Line(InfoJson(fileName, Statistics(dictionary)));
    } else if (command.Name == "info") {
        const TDictionaryStats stats = Statistics(dictionary);
        std::string letters = std::to_string(stats.LettersUsed.size());
        if (!stats.LettersUsed.empty()) letters += " (" + ShowLetters(stats.LettersUsed) + ")";
        output.Line("File:                          " + fileName);
        output.Line("Records:                       " + std::to_string(stats.Records));
        output.Line("Stored lists:                  " + std::to_string(stats.StoredLists));
        output.Line("Words:                         " + std::to_string(stats.Words));
        output.Line("Longest word:                  " + std::to_string(stats.LongestWord));
        output.Line("Letters used:                  " + letters);
        output.Line("Duplicated top-level records:  " + std::to_string(stats.DuplicatedTopLevelRecords));
    } else if (command.Name == "check") {
        const std::uint32_t records = dictionary.RecordCount();
        output.Line(fileName + ": a dictionary file of " + std::to_string(records) + (records == 1 ? " record" : " records"));
    } else if (command.Name == "list") {
        ForEachWord(dictionary, sink);
    } else if (command.Name == "has") {
        bool all = true;
        bool inputRead = false;  // standard input is read once, at the first "-"
        if (operands.size() == 1) all = TInputAnswers(dictionary, output).AnswerAll();
        for (std::size_t i = 1; i < operands.size(); ++i) {
            if (operands[i] == StandardStream) {
                if (!std::exchange(inputRead, true)) all = TInputAnswers(dictionary, output).AnswerAll() && all;
                continue;
            }
            const bool found = Has(dictionary, operands[i]);
            all = all && found;
            output.Line(operands[i] + (found ? "\tyes" : "\tno"));
        }
        output.FlushOrThrow();
        return all ? ExitYes : ExitNo;
    } else if (command.Name == "prefix") {
        ForEachWithPrefix(dictionary, operands[1], sink);
    } else if (command.Name == "anagram") {
        const std::string& rack = operands[1];
        ForEachAnagram(dictionary, rack, commandLine.Has("min") ? minLength : rack.size(), sink);
    } else if (command.Name == "match") {
        ForEachMatch(dictionary, operands[1], sink);
    }
    output.FlushOrThrow();
    return ExitYes;
}

}  // namespace

int DawgMain(int argc, char** argv) {
    const std::optional<common::TCommandLine> parsed = Program.ParseArguments(argc, argv, Options);
    if (!parsed) return ExitUsage;
    const common::TCommandLine& commandLine = *parsed;
    if (commandLine.Operands.empty()) {
        if (commandLine.Has("help")) {
            std::fputs(HelpText, stdout);
            return FlushedExit(ExitYes);
        }
        if (commandLine.Has("version")) {
            std::printf("dawg (Dictionary Converter) %s\n", DICTCONV_VERSION_STRING);
            return FlushedExit(ExitYes);
        }
        return UsageError("missing command");
    }
    const std::string& name = commandLine.Operands[0];
    const TCommand* command = nullptr;
    for (const TCommand& candidate : Commands)
        if (candidate.Name == name) command = &candidate;
    if (command == nullptr) return UsageError("unknown command '" + name + "'");
    if (commandLine.Has("help")) {
        std::fputs(command->Help, stdout);
        return FlushedExit(ExitYes);
    }
    if (commandLine.Has("version")) return UsageError("--version takes no command");
    if (commandLine.Has("min") && command->Name != "anagram") return UsageError("--min is an option of anagram only");
    if (commandLine.Has("json") && command->Name != "info") return UsageError("--json is an option of info only");
    const std::size_t given = commandLine.Operands.size() - 1;
    if (given == 0) return UsageError("missing dictionary file");
    if (given < command->MinOperands)
        return UsageError("missing " + std::string(command->Argument));
    if (command->MaxOperands != 0 && given > command->MaxOperands)
        return UsageError("extra operand '" + commandLine.Operands[command->MaxOperands + 1] + "'");

    TOutput output;
    try {
        return RunCommand(*command, commandLine, output);
    } catch (const EFormatError& error) {
        output.Flush();
        std::fprintf(stderr, "dawg: %s\n", error.what());
        // That the file is no dictionary file is the answer of check.
        return command->Name == "check" ? ExitNo : ExitTrouble;
    } catch (const EIoError& error) {
        output.Flush();
        ShowError(error);
    } catch (const std::bad_alloc&) {
        output.Flush();
        std::fprintf(stderr, "dawg: Out of memory (%s)\n", DictionaryName(commandLine.Operands[1]).c_str());
    } catch (const std::exception& error) {
        output.Flush();
        std::fprintf(stderr, "dawg: %s (%s)\n", error.what(), DictionaryName(commandLine.Operands[1]).c_str());
    }
    return ExitTrouble;
}

}  // namespace dictconv::cli

int main(int argc, char** argv) {
    return dictconv::cli::DawgMain(argc, argv);
}
