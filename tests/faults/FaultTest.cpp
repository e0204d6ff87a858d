// Conversions under the faults of a real machine: a preloaded shim fails each
// file operation of a conversion in turn, a tiny file system fills up, and an
// unprivileged user meets files and folders it may not write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "dictconv/Build.h"
#include "dictconv/Errors.h"

extern char** environ;

namespace dictconv::builder {

namespace {

using support::TScratchDir;

const std::string OldDictionary = "an existing dictionary";
const std::string SmallList = "cat\r\ndog\r\n";
constexpr uid_t NobodyId = 65534;

// How a conversion in another process ended: its exit code and the line it
// printed ("EIoError <code> <message>"; nothing on success).
struct TOutcome {
    int ExitCode = -1;
    std::string Output;
};

// The names of the files in a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Describes a conversion's failure as the driver program prints it.
std::string FailureLine(int code, const std::string& message) {
    return "EIoError " + std::to_string(code) + " " + message + "\n";
}

// Finds the shared AddressSanitizer runtime this program runs with, if any:
// it has to come before the shim in LD_PRELOAD.
std::string SanitizerRuntime() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("libasan.so") == std::string::npos && name.find("libclang_rt.asan") == std::string::npos)
                return 0;
            *static_cast<std::string*>(data) = name;
            return 1;
        },
        &found);
    return found;
}

// Reads everything from a descriptor until its end, then closes it.
std::string Drain(int fd) {
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(block, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// How the driver converts: line by line as read, or read whole and built on
// several threads, as large word lists are.
enum class TBuild { LineByLine, Threaded };

// Runs a program with arguments, its standard output caught. With settings
// (FAULTSHIM_...=value), it runs under the fault shim.
TOutcome RunProgram(std::vector<std::string> arguments, const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view setting(*entry);
        if (setting.starts_with("LD_PRELOAD=") || setting.starts_with("FAULTSHIM_")) continue;
        environment.emplace_back(setting);
    }
    if (!settings.empty()) {
        const std::string runtime = SanitizerRuntime();
        environment.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + FAULT_SHIM);
        environment.insert(environment.end(), settings.begin(), settings.end());
    }
    std::vector<char*> envp;
    for (std::string& setting : environment) envp.push_back(setting.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(channel[1], 1);
        close(channel[0]);
        close(channel[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(channel[1]);
    TOutcome outcome;
    outcome.Output = Drain(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// Runs the driver program on a word list and a dictionary.
TOutcome RunDriver(const std::string& wordList, const std::string& dictionary,
                   const std::vector<std::string>& settings, TBuild build = TBuild::LineByLine) {
    std::vector<std::string> arguments{FAULT_DRIVER, wordList, dictionary};
    if (build == TBuild::Threaded) arguments.emplace_back("threaded");
    return RunProgram(arguments, settings);
}

// One file system call of a traced conversion.
struct TOperation {
    std::string Call;    // the shim's kind of call: open, read, write, ...
    long Ordinal = 0;    // its number among the calls of its kind, from 1
    long Result = 0;     // what it returned: a new descriptor for open
    std::string Target;  // the file's name in the watched folder ("" for the folder itself), or "fd:N"

    // The shim's setting that fails this call, and the times-1 after it, with error.
    std::string Fault(const std::string& error, int times) const {
        return Call + ":" + std::to_string(Ordinal) + ":" + error + ":" + std::to_string(times);
    }
    friend std::ostream& operator<<(std::ostream& out, const TOperation& operation) {
        return out << operation.Call << " #" << operation.Ordinal << " (" << operation.Target << ")";
    }
};

// Reads a trace, naming each file by its name within the watched folder.
std::vector<TOperation> ReadTrace(const std::string& name, const std::string& folder) {
    std::ifstream in(name);
    std::vector<TOperation> operations;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TOperation operation;
        int error = 0;
        fields >> operation.Call >> operation.Ordinal >> operation.Result >> error >> operation.Target;
        if (operation.Target.starts_with(folder + "/")) operation.Target.erase(0, folder.size() + 1);
        if (operation.Target == folder) operation.Target.clear();
        operations.push_back(operation);
    }
    return operations;
}

// A word list that fills several read buffers (1 MiB each) and whose
// dictionary fills several write buffers, so that every kind of read and
// write happens more than once.
std::string LargeWordList() {
    std::mt19937 random(6);
    std::string list;
    while (list.size() < (std::size_t{5} << 18)) {
        for (int length = 3 + static_cast<int>(random() % 9); length > 0; --length)
            list += static_cast<char>('a' + random() % 26);
        list += "\r\n";
    }
    return list;
}

// What a conversion in a watched folder starts from: the word list, and an
// existing dictionary of the target's name or none.
enum class TStart { ExistingDictionary, NoDictionary };

// The file a dictionary is written into before it replaces the target: an
// anonymous one where the file system has them, or a named temporary file.
enum class TTemporary { Anonymous, Named };

void PrintTo(TTemporary temporary, std::ostream* out) {
    *out << (temporary == TTemporary::Anonymous ? "anonymous file" : "named file");
}

// The shim's setting that takes anonymous files away.
const std::string NoAnonymousFiles = "FAULTSHIM_NOTMPFILE=1";

// One way of running the conversion whose operations fail in turn.
struct TRun {
    TStart Start;
    TBuild Build;
    TTemporary Temporary;
    const char* Name;
};

const TRun Runs[] = {
    {TStart::ExistingDictionary, TBuild::LineByLine, TTemporary::Anonymous, "over an existing dictionary"},
    {TStart::NoDictionary, TBuild::LineByLine, TTemporary::Anonymous, "with no dictionary yet"},
    {TStart::ExistingDictionary, TBuild::Threaded, TTemporary::Anonymous,
     "on several threads, over an existing dictionary"},
    {TStart::ExistingDictionary, TBuild::LineByLine, TTemporary::Named,
     "through a named temporary file, over an existing dictionary"}};

// A folder holding a word list and, if asked, an old dictionary.
struct TFolder {
    TScratchDir Dir;
    std::string WordList = Dir / "words.txt";
    std::string Dictionary = Dir / "words.DAW";

    TFolder(const std::string& words, TStart start) {
        support::WriteFile(WordList, words);
        if (start == TStart::ExistingDictionary) support::WriteFile(Dictionary, OldDictionary);
    }
    // The shim's settings for a run that watches this folder, and more.
    std::vector<std::string> Settings(const std::vector<std::string>& more,
                                      TTemporary temporary = TTemporary::Anonymous) const {
        std::vector<std::string> settings{"FAULTSHIM_WATCH=" + Dir.Path().string()};
        if (temporary == TTemporary::Named) settings.push_back(NoAnonymousFiles);
        settings.insert(settings.end(), more.begin(), more.end());
        return settings;
    }
};

// An error the shim injects, and what the conversion must answer. Code 0:
// the file layer copes and the conversion succeeds.
struct TFaultCase {
    const char* Name;
    const char* Error;  // as the shim takes it: an errno name or number, SHORT or ZERO
    int Times;          // consecutive calls that fail
    int Code;
    const char* Message;
};

void PrintTo(const TFaultCase& test, std::ostream* out) { *out << test.Name; }

class FileFaults : public testing::TestWithParam<TFaultCase> {
protected:
    static void SetUpTestSuite() {
        Words_ = LargeWordList();
        TScratchDir dir;
        support::WriteFile(dir / "words.txt", Words_);
        ConvertFile(dir / "words.txt", dir / "words.DAW");
        Expected_ = support::ReadFile(dir / "words.DAW");
        for (std::size_t i = 0; i < std::size(Runs); ++i) {
            TFolder folder(Words_, Runs[i].Start);
            TScratchDir traceDir;
            const TOutcome outcome =
                RunDriver(folder.WordList, folder.Dictionary,
                          folder.Settings({"FAULTSHIM_TRACE=" + traceDir / "trace"}, Runs[i].Temporary), Runs[i].Build);
            ASSERT_EQ(outcome.ExitCode, 0) << outcome.Output;
            Operations_[i] = ReadTrace(traceDir / "trace", folder.Dir.Path().string());
        }
    }

    static const std::vector<TOperation>& Operations(const TRun& run) { return Operations_[&run - Runs]; }

    // Tells whether a name is that of the dictionary's temporary file, words.DAW.~XXXXXXXX.tmp.
    static bool IsTemporaryFile(std::string_view name) {
        const std::string_view start = "words.DAW.~", end = ".tmp";
        if (name.size() != start.size() + 8 + end.size() || !name.starts_with(start) || !name.ends_with(end))
            return false;
        return name.substr(start.size(), 8).find_first_not_of("0123456789abcdef") == std::string_view::npos;
    }

    // Makes the failure of one operation and checks the answer and the folder.
    // committed: the operation comes after the dictionary took the target's name.
    void FailOne(const TRun& run, const TOperation& operation, bool committed) {
        const TFaultCase& fault = GetParam();
        const TStart start = run.Start;
        TFolder folder(Words_, start);
        const TOutcome outcome = RunDriver(
            folder.WordList, folder.Dictionary,
            folder.Settings({"FAULTSHIM_FAIL=" + operation.Fault(fault.Error, fault.Times)}, run.Temporary), run.Build);
        int code = fault.Code;
        std::string message = fault.Message != nullptr ? fault.Message : "";
        // Copying the old file's permissions is a courtesy, not a need.
        if (operation.Call == "fchmod") code = 0;
        // Syncing the folder after the rename only decides which of two
        // complete dictionaries a power cut would leave.
        if (committed) code = 0;
        // The anonymous file is made in the folder itself; before reading,
        // without anonymous files, the folder's rights are asked.
        const bool inFolder = operation.Call == "open" || (operation.Call == "access" && operation.Target.empty());
        if (code == 2 && inFolder && (IsTemporaryFile(operation.Target) || operation.Target.empty())) {
            // Creating a file in a folder that is not there is a missing folder.
            code = 3;
            message = "Invalid filename";
        }
        // A target that looks absent is simply written anew.
        if (code == 2 && operation.Call == "stat" && operation.Target == "words.DAW") code = 0;
        // With no dictionary, the target is looked at as a link too, which
        // finds nothing either way.
        if (code == 2 && operation.Call == "lstat" && operation.Target == "words.DAW" && start == TStart::NoDictionary)
            code = 0;

        const std::vector<std::string> dictionaryOnly{"words.DAW", "words.txt"};
        if (code == 0) {
            EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
            EXPECT_TRUE(support::ReadFile(folder.Dictionary) == Expected_) << "the dictionary differs";
            EXPECT_EQ(folder.Dir.Entries(), dictionaryOnly);
            return;
        }
        EXPECT_EQ(outcome.ExitCode, 1);
        EXPECT_EQ(outcome.Output, FailureLine(code, message));
        if (start == TStart::ExistingDictionary) {
            EXPECT_TRUE(support::ReadFile(folder.Dictionary) == OldDictionary) << "the old dictionary changed";
            EXPECT_EQ(folder.Dir.Entries(), dictionaryOnly);
        } else {
            EXPECT_EQ(folder.Dir.Entries(), std::vector<std::string>{"words.txt"});
        }
    }

    static std::string Words_;
    static std::string Expected_;
    static std::vector<TOperation> Operations_[std::size(Runs)];
};

std::string FileFaults::Words_;
std::string FileFaults::Expected_;
std::vector<TOperation> FileFaults::Operations_[std::size(Runs)];

TEST_P(FileFaults, EveryOperationOfAConversionInTurn) {
    for (const TRun& run : Runs) {
        ASSERT_FALSE(Operations(run).empty());
        bool committed = false;
        for (const TOperation& operation : Operations(run)) {
            // Only reads and writes can be cut short; only a write can store
            // nothing, for a read of nothing is the end of the file.
            const std::string_view error = GetParam().Error;
            const bool skip = (error == "SHORT" && operation.Call != "read" && operation.Call != "write") ||
                              (error == "ZERO" && operation.Call != "write");
            if (!skip) {
                SCOPED_TRACE(testing::Message() << operation << " " << run.Name);
                FailOne(run, operation, committed);
            }
            if (operation.Call == "rename") committed = true;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FileFaults,
    testing::Values(TFaultCase{"MissingFile", "ENOENT", 1, 2, "File not found"},
                    TFaultCase{"MissingFolder", "ENOTDIR", 1, 3, "Invalid filename"},
                    TFaultCase{"AccessRefused", "EACCES", 1, 5, "File access denied"},
                    TFaultCase{"ReadOnlyFileSystem", "EROFS", 1, 5, "File access denied"},
                    TFaultCase{"TooManyOpenFiles", "EMFILE", 1, 4, "Too many open files"},
                    TFaultCase{"DiskFull", "ENOSPC", 1, 101, "Disk full"},
                    TFaultCase{"QuotaExceeded", "EDQUOT", 1, 101, "Disk full"},
                    TFaultCase{"FileTooLarge", "EFBIG", 1, 101, "Disk full"},
                    // System numbers that are also codes of the table keep their own text.
                    TFaultCase{"DeviceError", "EIO", 1, 5, "I/O error 5"},
                    TFaultCase{"NetworkDown", "ENETDOWN", 1, 100, "I/O error 100"},
                    TFaultCase{"StaleNetworkFile", "ESTALE", 1, 116, "I/O error 116"},
                    TFaultCase{"Interrupted", "EINTR", 3, 0, nullptr},
                    TFaultCase{"ShortTransfer", "SHORT", 3, 0, nullptr},
                    // A write that stores nothing would be tried for ever: the medium is full.
                    TFaultCase{"NothingWritten", "ZERO", 1, 101, "Disk full"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileFaults, TraceHoldsEveryKindOfOperation) {
    // The premise of the loop above: several reads and writes, the dictionary
    // built in a file of its own and moved over the target at the end.
    const auto& operations = Operations(Runs[0]);
    std::map<std::string, int> calls;
    for (const TOperation& operation : operations) ++calls[operation.Call];
    EXPECT_GE(calls["read"], 3);
    EXPECT_GE(calls["write"], 2);
    EXPECT_GE(calls["close"], 2);
    EXPECT_EQ(calls["rename"], 1);
}

TEST_F(FileFaults, DictionaryIsOnTheDiskBeforeItTakesTheTargetsName) {
    using TIterator = std::vector<TOperation>::const_iterator;
    const auto find = [](TIterator from, TIterator to, const std::string& call, auto&& target) {
        return std::find_if(from, to, [&](const TOperation& op) { return op.Call == call && target(op.Target); });
    };
    const auto temporary = [](const std::string& target) { return IsTemporaryFile(target); };
    for (const TRun& run : Runs) {
        SCOPED_TRACE(run.Name);
        const std::vector<TOperation>& operations = Operations(run);
        const TIterator end = operations.end();
        // The dictionary's descriptor: the one the last write went to.
        const auto lastWrite = std::find_if(operations.rbegin(), operations.rend(),
                                            [](const TOperation& op) { return op.Call == "write"; });
        ASSERT_NE(lastWrite, operations.rend());
        const std::string dictionary = lastWrite->Target;
        const TIterator sync = find(lastWrite.base(), end, "fsync", [&](const std::string& t) { return t == dictionary; });
        ASSERT_NE(sync, end) << "the dictionary is not synced after its last write";
        const TIterator rename = find(sync, end, "rename", temporary);
        ASSERT_NE(rename, end) << "no rename after the sync";
        if (run.Temporary == TTemporary::Anonymous) {
            // No file is made under a name: the finished one is linked in.
            EXPECT_EQ(find(operations.begin(), end, "open", temporary), end) << "a named temporary file";
            EXPECT_NE(find(sync, rename, "link", temporary), rename) << "no link between the sync and the rename";
        }
        // Then the folder, which holds the new name, is synced.
        const TIterator folder = find(rename, end, "open", [](const std::string& t) { return t.empty(); });
        ASSERT_NE(folder, end) << "the folder is not opened after the rename";
        const std::string folderFd = "fd:" + std::to_string(folder->Result);
        EXPECT_NE(find(folder, end, "fsync", [&](const std::string& t) { return t == folderFd; }), end);
    }
}

TEST_F(FileFaults, CleanupIsNotStoppedByAnInterruption) {
    TFolder folder(Words_, TStart::ExistingDictionary);
    const TOutcome outcome = RunDriver(folder.WordList, folder.Dictionary,
                                       folder.Settings({"FAULTSHIM_FAIL=write:2:ENOSPC,unlink:1:EINTR:3"}));
    EXPECT_EQ(outcome.Output, FailureLine(101, "Disk full"));
    EXPECT_EQ(support::ReadFile(folder.Dictionary), OldDictionary);
    EXPECT_EQ(folder.Dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

TEST_F(FileFaults, EveryWriteOfAFullDiskFails) {
    // A full disk keeps failing: the write, the flush at closing, and so on.
    TFolder folder(Words_, TStart::ExistingDictionary);
    const TOutcome outcome = RunDriver(folder.WordList, folder.Dictionary,
                                       folder.Settings({"FAULTSHIM_FAIL=write:1:ENOSPC:1000"}));
    EXPECT_EQ(outcome.Output, FailureLine(101, "Disk full"));
    EXPECT_EQ(support::ReadFile(folder.Dictionary), OldDictionary);
    EXPECT_EQ(folder.Dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

// Random words, one per line.
std::string RandomWords(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::string list;
    for (int i = 0; i < count; ++i) {
        for (int length = 3 + static_cast<int>(random() % 8); length > 0; --length)
            list += static_cast<char>('a' + random() % 26);
        list += "\n";
    }
    return list;
}

// A read of the word list that fails part way: the lines of the words read
// whole before it are shown first, the lines that the list cut there shows,
// on one thread or three, for a list out of byte order; the piece of a line
// read before the failure is no word. The failure is that of the second
// read of the list's last opening, which comes after its first 1 MiB.
// Around it one word comes over and over once the node count is a multiple
// of 100, so that each of its lines is shown, and so would a piece of it be.
TEST(ReadFaults, TheLinesReadBeforeTheFailureAreShownFirst) {
    std::string words = RandomWords(80'000, 9);
    std::vector<std::uint8_t> bytes;
    const std::int64_t nodes =
        ConvertWordList(TWordListSource::Memory(words, "words"), TDictionaryTarget::Memory(bytes)).TrieNodes;
    const std::string repeated = "{" + std::string(static_cast<std::size_t>(99 - nodes % 100), 'q');
    constexpr std::size_t Block = std::size_t{1} << 20;
    while (words.size() < 2 * Block + 100) words += repeated + "\n";
    ASSERT_NE(words[Block - 1], '\n');
    ASSERT_NE(words[Block], '\n');
    const std::string before = words.substr(0, words.rfind('\n', Block - 1) + 1);
    std::string expected;
    {
        std::vector<std::uint8_t> bytes;
        bool reading = true;
        TBuildOptions options;
        options.Status = [&](const std::string& text) {
            if (text == "Updating counts") reading = false;
            if (reading) expected += "S:" + text + "\n";
        };
        ConvertWordList(TWordListSource::Memory(before, "before"), TDictionaryTarget::Memory(bytes), options);
    }
    ASSERT_FALSE(expected.empty());
    expected += FailureLine(5, "I/O error 5");
    for (const TBuild build : {TBuild::LineByLine, TBuild::Threaded}) {
        SCOPED_TRACE(build == TBuild::Threaded ? "on three threads" : "on one thread");
        TFolder folder(words, TStart::NoDictionary);
        std::vector<std::string> arguments{FAULT_DRIVER, folder.WordList, folder.Dictionary};
        if (build == TBuild::Threaded) arguments.emplace_back("threaded");
        TScratchDir traceDir;
        ASSERT_EQ(RunProgram(arguments, folder.Settings({"FAULTSHIM_TRACE=" + traceDir / "trace"})).ExitCode, 0);
        const std::vector<TOperation> operations = ReadTrace(traceDir / "trace", folder.Dir.Path().string());
        const auto lastOpen = std::find_if(operations.rbegin(), operations.rend(), [](const TOperation& op) {
            return op.Call == "open" && op.Target == "words.txt";
        });
        ASSERT_NE(lastOpen, operations.rend());
        const std::string list = "fd:" + std::to_string(lastOpen->Result);
        std::vector<const TOperation*> reads;
        for (auto op = lastOpen.base(); op != operations.end() && !(op->Call == "close" && op->Target == list); ++op)
            if (op->Call == "read" && op->Target == list) reads.push_back(&*op);
        ASSERT_GE(reads.size(), 3u);
        ASSERT_EQ(reads[0]->Result, static_cast<long>(Block));
        std::filesystem::remove(folder.Dictionary);
        arguments.emplace_back("statuses");
        const TOutcome outcome = RunProgram(arguments, folder.Settings({"FAULTSHIM_FAIL=" + reads[1]->Fault("EIO", 1)}));
        EXPECT_EQ(outcome.ExitCode, 1);
        EXPECT_TRUE(outcome.Output == expected) << outcome.Output.substr(0, 300) << "\n...\n"
                                                << outcome.Output.substr(outcome.Output.size() > 300 ? outcome.Output.size() - 300 : 0);
        EXPECT_EQ(folder.Dir.Entries(), std::vector<std::string>{"words.txt"});
    }
}

// How makedawg ends when a signal reaches it at a planned call, under the
// shim, with an existing dictionary.
struct TSignalCase {
    const char* Name;
    const char* Signal;     // as the shim takes it
    int Number;
    const char* Call;       // the call the signal comes before, the first of its kind
    TTemporary Temporary;
    bool NothingLeft;       // no file beside the old ones
};

void PrintTo(const TSignalCase& test, std::ostream* out) { *out << test.Name; }

class Signals : public testing::TestWithParam<TSignalCase> {};

TEST_P(Signals, EndTheRunAndKeepTheOldDictionary) {
    const TSignalCase& test = GetParam();
    TFolder folder(LargeWordList(), TStart::ExistingDictionary);
    const TOutcome outcome =
        RunProgram({MAKEDAWG, "-q", folder.WordList, folder.Dictionary},
                   folder.Settings({std::string("FAULTSHIM_FAIL=") + test.Call + ":1:" + test.Signal}, test.Temporary));
    EXPECT_EQ(outcome.ExitCode, 128 + test.Number) << outcome.Output;
    EXPECT_EQ(support::ReadFile(folder.Dictionary), OldDictionary);
    if (test.NothingLeft) {
        EXPECT_EQ(folder.Dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MakeDawg, Signals,
    testing::Values(
        // The handlers remove a named temporary file; an anonymous one has no name.
        TSignalCase{"InterruptWhileWritingANamedFile", "SIGINT", SIGINT, "write", TTemporary::Named, true},
        TSignalCase{"TerminateWhileWritingANamedFile", "SIGTERM", SIGTERM, "write", TTemporary::Named, true},
        TSignalCase{"HangUpWhileWritingANamedFile", "SIGHUP", SIGHUP, "write", TTemporary::Named, true},
        TSignalCase{"TerminateWhileWritingAnAnonymousFile", "SIGTERM", SIGTERM, "write", TTemporary::Anonymous, true},
        TSignalCase{"TerminateBeforeTheRename", "SIGTERM", SIGTERM, "rename", TTemporary::Anonymous, true},
        // Nothing can catch SIGKILL: an anonymous file goes with the process.
        TSignalCase{"KillWhileWritingAnAnonymousFile", "SIGKILL", SIGKILL, "write", TTemporary::Anonymous, true},
        // Killed after the link, before the rename: the complete new
        // dictionary is left under its temporary name, the old one untouched.
        TSignalCase{"KillBeforeTheRename", "SIGKILL", SIGKILL, "rename", TTemporary::Anonymous, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Durability, TwoConversionsIntoOneTargetLeaveOneCompleteDictionary) {
    TScratchDir dir;
    const std::string lists[] = {LargeWordList(), RandomWords(60000, 8)};
    std::vector<std::uint8_t> expected[2];
    for (int i = 0; i < 2; ++i) {
        const std::string list = dir / ("list" + std::to_string(i) + ".txt");
        support::WriteFile(list, lists[i]);
        TScratchDir alone;
        ConvertFile(list, alone / "alone.DAW");
        expected[i] = support::ReadBytes(alone / "alone.DAW");
    }
    const std::string target = dir / "words.DAW";
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                try {
                    ConvertFile(dir / ("list" + std::to_string(i) + ".txt"), target);
                } catch (...) {
                    _exit(1);
                }
                _exit(0);
            }
        }
        for (const pid_t child : children) {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::vector<std::uint8_t> bytes = support::ReadBytes(target);
        EXPECT_TRUE(bytes == expected[0] || bytes == expected[1]) << "a mix of two dictionaries";
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list0.txt", "list1.txt", "words.DAW"}));
    }
}

class LongNames : public testing::TestWithParam<TTemporary> {};

TEST_P(LongNames, ADictionaryNameOfTheLongestFileNameConverts) {
    // 255 bytes is the longest file name of the usual file systems; the
    // temporary file's name must fit as well.
    TFolder folder(SmallList, TStart::NoDictionary);
    const std::string name = std::string(251, 'd') + ".DAW";
    const std::string dictionary = folder.Dir / name;
    support::WriteFile(dictionary, OldDictionary);
    const TOutcome outcome = RunDriver(folder.WordList, dictionary, folder.Settings({}, GetParam()));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
    EXPECT_EQ(support::ReadBytes(dictionary), support::ReferenceConvertBytes(SmallList).Bytes);
    EXPECT_EQ(folder.Dir.Entries(), (std::vector<std::string>{name, "words.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Temporary, LongNames, testing::Values(TTemporary::Anonymous, TTemporary::Named),
                         [](const auto& info) {
                             return std::string(info.param == TTemporary::Anonymous ? "AnonymousFile" : "NamedFile");
                         });

TEST(Links, ADictionaryNamedByALinkIsReplacedWhereTheLinkPoints) {
    TScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "store");
    support::WriteFile(dir / "store/real.DAW", OldDictionary);
    std::filesystem::create_symlink("store/real.DAW", dir.Path() / "words.DAW");
    support::WriteFile(dir / "words.txt", SmallList);
    ConvertFile(dir / "words.txt", dir / "words.DAW");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "words.DAW"));
    EXPECT_EQ(support::ReadBytes(dir / "store/real.DAW"), support::ReferenceConvertBytes(SmallList).Bytes);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"store", "words.DAW", "words.txt"}));
    EXPECT_EQ(FolderEntries(dir.Path() / "store"), std::vector<std::string>{"real.DAW"});
}

// A link whose file does not exist yet is written through as well: the file
// it names is created, through a chain of relative links, and the links stay.
TEST(Links, ADanglingLinkCreatesTheFileItNames) {
    TScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "store");
    std::filesystem::create_symlink("store/next.DAW", dir.Path() / "words.DAW");
    std::filesystem::create_symlink("real.DAW", dir.Path() / "store/next.DAW");
    support::WriteFile(dir / "words.txt", SmallList);
    ConvertFile(dir / "words.txt", dir / "words.DAW");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "words.DAW"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "store/next.DAW"));
    EXPECT_EQ(support::ReadBytes(dir / "store/real.DAW"), support::ReferenceConvertBytes(SmallList).Bytes);
    EXPECT_EQ(FolderEntries(dir.Path() / "store"), (std::vector<std::string>{"next.DAW", "real.DAW"}));

    // A link into a folder that does not exist names no file that can be made.
    std::filesystem::create_symlink("nowhere/real.DAW", dir.Path() / "lost.DAW");
    try {
        ConvertFile(dir / "words.txt", dir / "lost.DAW");
        ADD_FAILURE() << "the conversion did not fail";
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_EQ(error.FileName(), dir / "lost.DAW");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "lost.DAW"));
}

// Two files are one only when both their inode and their device agree: with
// every file on inode 1, an existing dictionary on another device is no word
// list, one on the list's device is.
TEST(SameFile, TheDeviceCountsAsMuchAsTheInode) {
    TFolder folder(SmallList, TStart::NoDictionary);
    std::filesystem::create_directory(folder.Dir.Path() / "other");
    const std::string elsewhere = folder.Dir / "other/words.DAW";
    support::WriteFile(elsewhere, OldDictionary);
    const std::vector<std::string> settings =
        folder.Settings({"FAULTSHIM_ONEINODE=1", "FAULTSHIM_OTHERDEVICE=" + (folder.Dir / "other")});
    TOutcome outcome = RunDriver(folder.WordList, elsewhere, settings);
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
    EXPECT_EQ(support::ReadBytes(elsewhere), support::ReferenceConvertBytes(SmallList).Bytes);

    support::WriteFile(folder.Dictionary, OldDictionary);
    outcome = RunDriver(folder.WordList, folder.Dictionary, settings);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Output, "EBuildError The dictionary file would replace the word list\n");
    EXPECT_EQ(support::ReadFile(folder.Dictionary), OldDictionary);
}

class ReplacedPermissions : public testing::TestWithParam<TTemporary> {};

// The new dictionary keeps the permissions of the one it replaces, whichever
// file it was built in; a new one gets those the umask leaves.
TEST_P(ReplacedPermissions, AreThoseOfTheOldDictionary) {
    for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        TFolder folder(SmallList, TStart::ExistingDictionary);
        ASSERT_EQ(chmod(folder.Dictionary.c_str(), mode), 0);
        const TOutcome outcome = RunDriver(folder.WordList, folder.Dictionary, folder.Settings({}, GetParam()));
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
        struct stat info {};
        ASSERT_EQ(stat(folder.Dictionary.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(support::ReadBytes(folder.Dictionary), support::ReferenceConvertBytes(SmallList).Bytes);
    }
    TFolder folder(SmallList, TStart::NoDictionary);
    const mode_t mask = umask(022);
    umask(mask);
    const TOutcome outcome = RunDriver(folder.WordList, folder.Dictionary, folder.Settings({}, GetParam()));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
    struct stat info {};
    ASSERT_EQ(stat(folder.Dictionary.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
}

INSTANTIATE_TEST_SUITE_P(Temporary, ReplacedPermissions, testing::Values(TTemporary::Anonymous, TTemporary::Named),
                         [](const auto& info) {
                             return std::string(info.param == TTemporary::Anonymous ? "AnonymousFile" : "NamedFile");
                         });

// A tmpfs of a few pages mounted on a folder for the object's lifetime.
class TSmallFileSystem {
public:
    TSmallFileSystem(const std::string& folder, const char* size) : Folder_(folder) {
        std::filesystem::create_directory(folder);
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (mount("dawgtest", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) Mounted_ = true;
        else Error_ = std::strerror(errno);
    }
    ~TSmallFileSystem() {
        if (Mounted_) umount2(Folder_.c_str(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool Mounted() const { return Mounted_; }
    const std::string& Error() const { return Error_; }

private:
    std::string Folder_;
    bool Mounted_ = false;
    std::string Error_;
};

// Fills a file system with one file until a write finds no space.
void FillUp(const std::string& name) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

struct TFullDiskCase {
    const char* Name;
    std::string WordList;
    bool FilledBeforehand;  // not even the header fits
};

void PrintTo(const TFullDiskCase& test, std::ostream* out) { *out << test.Name; }

class FullFileSystem : public testing::TestWithParam<TFullDiskCase> {};

TEST_P(FullFileSystem, FailsWithDiskFullAndKeepsTheOldDictionary) {
    TScratchDir dir;
    const TSmallFileSystem small(dir / "small", "64k");
    if (!small.Mounted())
        GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (" << small.Error()
                     << "); mounting needs root and a system that allows it";
    const std::string dictionary = dir / "small/words.DAW";
    support::WriteFile(dir / "words.txt", GetParam().WordList);
    support::WriteFile(dictionary, OldDictionary);
    std::vector<std::string> expectedEntries{"words.DAW"};
    if (GetParam().FilledBeforehand) {
        FillUp(dir / "small/filler");
        expectedEntries.push_back("filler");
    }
    try {
        ConvertFile(dir / "words.txt", dictionary);
        FAIL() << "the conversion did not fail";
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 101);
        EXPECT_STREQ(error.what(), "Disk full");
        EXPECT_EQ(error.FileName(), dictionary);
    }
    EXPECT_EQ(support::ReadFile(dictionary), OldDictionary);
    std::sort(expectedEntries.begin(), expectedEntries.end());
    EXPECT_EQ(FolderEntries(dir.Path() / "small"), expectedEntries);

    // The space the failed run took is given back: a small list fits.
    std::filesystem::remove(dir.Path() / "small/filler");
    support::WriteFile(dir / "words.txt", SmallList);
    ConvertFile(dir / "words.txt", dictionary);
    EXPECT_EQ(support::ReadBytes(dictionary), support::ReferenceConvertBytes(SmallList).Bytes);
}

INSTANTIATE_TEST_SUITE_P(WordList, FullFileSystem,
                         testing::Values(TFullDiskCase{"DictionaryLargerThanTheDisk", RandomWords(20000, 3), false},
                                         TFullDiskCase{"NoRoomForTheHeader", SmallList, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Files and folders a user may not write. Each case is run by an ordinary
// user who owns the files: the test's own user, or user 65534 when the
// tests run as root, who may write anything.
struct TPermissionCase {
    const char* Name;
    mode_t WordListMode;
    mode_t FolderMode;
    mode_t DictionaryMode;  // 0: no dictionary beforehand
    int Code;               // 0: the conversion succeeds
};

void PrintTo(const TPermissionCase& test, std::ostream* out) { *out << test.Name; }

class Permissions : public testing::TestWithParam<TPermissionCase> {};

// The child's exit code for a refused conversion that had shown a line or
// a phase first: a write that cannot be made is found before reading.
constexpr int RefusedAfterReading = 252;

// Converts in a child process that runs as user 65534 when this one is
// root; returns the child's exit code: 0, the error's code,
// RefusedAfterReading, or 255 when the child could not become that user.
int ConvertAsOrdinaryUser(const std::string& wordList, const std::string& dictionary) {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            _exit(255);
        bool shown = false;
        try {
            TBuildOptions options;
            options.Status = [&shown](const std::string&) { shown = true; };
            ConvertFile(wordList, dictionary, options);
        } catch (const EIoError& error) {
            _exit(shown ? RefusedAfterReading : error.Code());
        } catch (...) {
            _exit(254);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 253;
}

TEST_P(Permissions, RefusedWritesKeepEverythingAsItWas) {
    const TPermissionCase& test = GetParam();
    TScratchDir dir;
    const bool root = geteuid() == 0;
    const uid_t user = root ? NobodyId : geteuid();
    const gid_t group = root ? NobodyId : getegid();
    const std::string folder = dir / "target";
    const std::string wordList = dir / "words.txt";
    const std::string dictionary = folder + "/words.DAW";
    std::filesystem::create_directory(folder);
    support::WriteFile(wordList, SmallList);
    if (test.DictionaryMode != 0) support::WriteFile(dictionary, OldDictionary);
    std::vector<std::string> owned{wordList, folder};
    if (test.DictionaryMode != 0) owned.push_back(dictionary);
    for (const std::string& name : owned) ASSERT_EQ(chown(name.c_str(), user, group), 0) << name;
    chmod(dir.Path().c_str(), 0755);
    chmod(wordList.c_str(), test.WordListMode);
    if (test.DictionaryMode != 0) chmod(dictionary.c_str(), test.DictionaryMode);
    chmod(folder.c_str(), test.FolderMode);

    const int code = ConvertAsOrdinaryUser(wordList, dictionary);
    if (code == 255) GTEST_SKIP() << "running as root, but cannot switch to user 65534 to be refused anything";
    EXPECT_EQ(code, test.Code);

    chmod(folder.c_str(), 0755);
    const std::vector<std::string> entries = FolderEntries(folder);
    if (test.Code == 0) {
        EXPECT_EQ(support::ReadBytes(dictionary), support::ReferenceConvertBytes(SmallList).Bytes);
        EXPECT_EQ(entries, std::vector<std::string>{"words.DAW"});
    } else if (test.DictionaryMode != 0) {
        EXPECT_EQ(support::ReadFile(dictionary), OldDictionary);
        EXPECT_EQ(entries, std::vector<std::string>{"words.DAW"});
    } else {
        EXPECT_TRUE(entries.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    OrdinaryUser, Permissions,
    testing::Values(TPermissionCase{"AllWritable", 0644, 0755, 0644, 0},
                    TPermissionCase{"ReadOnlyFolder", 0644, 0555, 0, 5},
                    TPermissionCase{"ReadOnlyFolderWithDictionary", 0644, 0555, 0644, 5},
                    TPermissionCase{"ReadOnlyDictionary", 0644, 0755, 0444, 5},
                    TPermissionCase{"FolderWithoutSearchRight", 0644, 0644, 0644, 5},
                    TPermissionCase{"UnreadableWordList", 0000, 0755, 0644, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace dictconv::builder
