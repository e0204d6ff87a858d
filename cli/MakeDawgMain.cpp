// makedawg: converts a word list into a dictionary file from the command
// line, with the builder's phases on stderr and a summary at the end.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Console.h"
#include "ConsoleProgress.h"
#include "Json.h"
#include "OutputName.h"
#include "Program.h"
#include "dictconv/Build.h"
#include "dictconv/Errors.h"
#include "dictconv/Texts.h"
#include "dictconv/Version.h"

namespace dictconv::cli {

namespace {

// Runs one conversion from the command line to the exit status. MakeDawgMain parses the options,
// answers --help and --version, checks the operands and then hands a source, a target and the
// build options to ConvertWordList. The figures that come back go to PrintSummary or
// PrintJsonSummary. Command lines that cannot be used end with ExitUsage before the conversion
// starts, while errors thrown during it go through Failure. Messages and progress go to stderr,
// since stdout may be carrying the dictionary itself.
constexpr char HelpText[] =
    "Usage: makedawg [OPTION]... WORDLIST [DICTIONARY]\n"
    "Convert WORDLIST, a text file with one word per line, into the dictionary\n"
    "file DICTIONARY. Without DICTIONARY the name is WORDLIST with the extension\n"
    "of its file name replaced by .DAW (or .DAW appended when it has none).\n"
    "WORDLIST \"-\" is standard input; DICTIONARY \"-\" is standard output, and the\n"
    "summary then goes to standard error.\n"
    "\n"
    "Capitals A-Z are folded to lower case; empty lines are skipped; a line with\n"
    "a control character fails the conversion. An existing DICTIONARY is replaced\n"
    "only once the new one is complete.\n"
    "\n"
    "  -l, --letters=SET  keep only the words made of the letters of SET, as a-z;\n"
    "                     X-Y is the letters from X to Y, a \"-\" first or last\n"
    "                     stands for itself, capitals are folded; the summary\n"
    "                     counts the words left out\n"
    "  -q, --quiet        show no progress and no summary text\n"
    "      --json         print the summary as JSON instead, even with -q\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the dictionary was written, 1 when the conversion failed\n"
    "(nothing is written then) or the summary could not be written, 2 for a\n"
    "command line that cannot be used.\n";

// Each rule gives the short name, the long name and whether the option takes a value. A short name
// of 0 means that there is none, since no argument can contain a zero byte. The code below asks
// for options by their long name, so -q and --quiet are one and the same to it.
constexpr common::TOptionRule Options[] = {{'q', "quiet", false},
                                           {0, "json", false},
                                           {'l', "letters", true},
                                           {'h', "help", false},
                                           {0, "version", false}};


const TProgram Program("makedawg");

// The exit status of a conversion that failed, or whose summary could not
// be written.
constexpr int ExitFailure = 1;

// Returns the status as well, so that a handler can report and leave in one statement.
int Failure(const std::string& message, const std::string& fileName) {
    Program.ShowError(message, fileName);
    return ExitFailure;
}

int FlushedExit(int exitCode) { return Program.FlushedExit(exitCode, ExitFailure); }

// The operand that stands for standard input or standard output.
constexpr char StandardStream[] = "-";

// The words left out are shown when a letter set was given.
void PrintSummary(std::FILE* out, const TBuildStats& stats, const std::string& dictionaryName, double seconds,
                  bool leftOut) {
    // The same figures, in the same order, as PrintJsonSummary.
    std::fprintf(out, "%s %s\n", SummaryTexts::Wrote, dictionaryName.c_str());
    // Labels are padded to 13 columns so that the values line up. The cast makes the argument fit
    // %lld on systems where std::int64_t is long.
    const auto figure = [out](const char* label, std::int64_t value) {
        std::fprintf(out, "  %-13s%lld\n", label, static_cast<long long>(value));
    };
    figure(SummaryTexts::Words, stats.Words());
    figure(SummaryTexts::Duplicates, stats.DuplicateWords);
    if (leftOut) figure("Left out:", stats.LeftOutWords);
    figure(SummaryTexts::TrieNodes, stats.TrieNodes);
    figure(SummaryTexts::Records, stats.Records);
    figure(SummaryTexts::Bytes, stats.BytesWritten);
    std::fprintf(out, "  %-13s%.2f\n", SummaryTexts::Seconds, seconds);
}

// The summary as one JSON object on one line, with the count of words that
// hold bytes outside a-z that the warning gives, and last the count of words
// that the letter set left out (0 without one).
void PrintJsonSummary(std::FILE* out, const TBuildStats& stats, const std::string& wordListName,
                      const std::string& dictionaryName, double seconds) {
    // String adds a second field for a name that is not valid UTF-8, so word_list may be followed
    // by word_list_hex, and dictionary by dictionary_hex.
    TJsonObject json;
    json.String("word_list", wordListName)
        .String("dictionary", dictionaryName)
        .Number("words", stats.Words())
        .Number("duplicates", stats.DuplicateWords)
        .Number("trie_nodes", stats.TrieNodes)
        .Number("records", stats.Records)
        .Number("bytes", stats.BytesWritten)
        .Fixed("seconds", seconds, 2)
        .Number("words_outside_a_z", stats.NonLetterWords);
    // Without such a word both names still appear, as null, so that a reader of the output can
    // rely on finding them.
    if (stats.NonLetterWords > 0)
        json.Number("first_outside_a_z_line", stats.FirstNonLetterLine)
            .String("first_outside_a_z_word", stats.FirstNonLetterWord);
    else
        json.Null("first_outside_a_z_line").Null("first_outside_a_z_word");
    json.Number("left_out", stats.LeftOutWords);
    std::fprintf(out, "%s\n", json.Text().c_str());
}

}  // namespace

int MakeDawgMain(int argc, char** argv) {
    IgnoreFileSizeSignal();
    // Ctrl-C, SIGTERM and SIGHUP remove the dictionary's temporary file.
    RemoveTemporaryFilesOnSignals();
    const std::optional<common::TCommandLine> parsed = Program.ParseArguments(argc, argv, Options);
    if (!parsed) return ExitUsage;
    const common::TCommandLine& commandLine = *parsed;
    // Help and version are answered before the operands are checked, so that they work without a
    // word list. When both are given, help wins.
    if (commandLine.Has("help")) {
        std::fputs(HelpText, stdout);
        return FlushedExit(0);
    }
    if (commandLine.Has("version")) {
        std::printf("makedawg (Dictionary Converter) %s\n", DICTCONV_VERSION_STRING);
        return FlushedExit(0);
    }
    const std::vector<std::string>& operands = commandLine.Operands;
    if (operands.empty()) return Program.UsageError("missing word list");
    if (operands.size() > 2) return Program.UsageError("extra operand '" + operands[2] + "'");
    const bool quiet = commandLine.Has("quiet");
    TBuildOptions options;
    try {
        if (commandLine.Has("letters"))
            options.KeepOnlyLetters = ExpandLetterSet(commandLine.Value("letters"), "--letters");
    } catch (const std::invalid_argument& error) {
        return Program.UsageError(error.what());
    }
    const bool fromInput = operands[0] == StandardStream;
    // With two operands the name is given; with one it would have to be derived from "-".
    if (fromInput && operands.size() == 1)
        return Program.UsageError("missing dictionary: a word list on standard input has no name to derive one from");
    // The size is tested first because operands[1] exists only when a second operand was given.
    const bool toOutput = operands.size() == 2 && operands[1] == StandardStream;
    if (toOutput && IsTerminal(stdout))
        return Program.UsageError("a dictionary is not written to a terminal; redirect standard output");
    const TWordListSource source = fromInput ? TWordListSource::StandardInput() : TWordListSource::File(operands[0]);
    const TDictionaryTarget target =
        toOutput ? TDictionaryTarget::StandardOutput()
                 : TDictionaryTarget::File(operands.size() == 2 ? operands[1] : common::DefaultDictionaryName(operands[0]));
    // These are used again after the conversion, in the error messages and the summary; source and
    // target live to the end of the function.
    const std::string& wordListName = source.Name();
    const std::string& dictionaryName = target.Name();
    // The dictionary's bytes alone go to standard output.
    std::FILE* const summary = toOutput ? stderr : stdout;

    // Progress is flushed at once, so that each piece shows while the conversion is still running.
    TConsoleProgress progress([](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }, IsTerminal(stderr));
    // With --quiet both callbacks stay unset and progress is never started. The callbacks hold
    // progress by reference, so it must outlive the conversion that gets options.
    if (!quiet) {
        options.Status = [&progress](const std::string& text) { progress.Status(text); };
        options.Progress = [&progress](std::int32_t value) { progress.Progress(value); };
        progress.Start();
    }

    // A steady clock keeps the measured time right when the system clock is changed during a
    // conversion.
    const auto started = std::chrono::steady_clock::now();
    TBuildStats stats;
    try {
        // Handlers are tried from the top. EError comes first because it knows which file failed;
        // the other two can only name the word list. std::bad_alloc must stand before
        // std::exception, its base class, or its own message would never be reached.
        stats = ConvertWordList(source, target, options);
    } catch (const EError& error) {
        // The progress display is interrupted before the message is printed, as both write to
        // stderr.
        progress.Interrupt();
        return Failure(error.what(), error.FileName());
    } catch (const std::bad_alloc&) {
        progress.Interrupt();
        return Failure("Out of memory", wordListName);
    } catch (const std::exception& error) {
        progress.Interrupt();
        return Failure(error.what(), wordListName);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.Finish();

    // The warning does not depend on --quiet or --json, and it goes to stderr, so that it never
    // mixes with JSON or dictionary bytes on stdout.
    if (stats.NonLetterWords > 0)
        std::fprintf(stderr, "makedawg: warning: %s\n%s\n",
                     NonLetterWarning(stats.NonLetterWords, stats.FirstNonLetterLine, stats.FirstNonLetterWord).c_str(),
                     SummaryTexts::NonLetterHint);
    // --json is tested before --quiet, so that with both the JSON is still printed.
    if (commandLine.Has("json"))
        PrintJsonSummary(summary, stats, wordListName, dictionaryName, seconds);
    else if (!quiet)
        PrintSummary(summary, stats, dictionaryName, seconds, commandLine.Has("letters"));
    // A summary that fits in the buffer may fail only when it is flushed, so status 0 is given
    // only after that. A failure here returns 1 although the conversion itself has finished.
    return FlushedExit(0);
}

}  // namespace dictconv::cli

int main(int argc, char** argv) {
    return dictconv::cli::MakeDawgMain(argc, argv);
}
