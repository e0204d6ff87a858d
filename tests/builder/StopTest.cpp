// A caller's stop ends a conversion in whichever phase it is, also in the
// long ones that show nothing for seconds and on several threads, with
// EStopped and no file left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "TestFiles.h"
#include "dictconv/Build.h"
#ifndef _WIN32
#include "InputPipe.h"
#endif

#ifdef __unix__
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dictconv::builder {

namespace {

using support::TScratchDir;

// When the stop comes: before the start; from the status routine when it
// shows the first line, a word read, by this thread or by another one while
// the routine waits for it; or from the progress routine once a phase has
// reached a percentage.
struct TStopCase {
    enum class TWhen { BeforeTheStart, AtTheFirstLine, FromAnotherThreadAtTheFirstLine, AtAPercentage };
    const char* Name;
    TWhen When;
    const char* Phase = nullptr;  // AtAPercentage: the phase, and its percentage
    int Percent = 0;
};

using TWhen = TStopCase::TWhen;

void PrintTo(const TStopCase& c, std::ostream* out) { *out << c.Name; }

// Converts list with the stop of c and expects the conversion to end with
// EStopped and to leave only the word list in the folder.
void ExpectStopped(const std::string& list, TBuildOptions options, const TStopCase& c,
                   const TBuildLimits& limits = {}) {
    TScratchDir dir;
    support::WriteFile(dir / "words.txt", list);
    std::atomic<bool> stop{c.When == TWhen::BeforeTheStart};
    options.StopRequested = &stop;
    std::string phase;
    bool lineShown = false;
    const TStatusProc status = [&](const std::string& text) {
        phase = text;
        if (lineShown) return;
        lineShown = true;
        if (c.When == TWhen::AtTheFirstLine) stop = true;
        if (c.When == TWhen::FromAnotherThreadAtTheFirstLine) std::jthread([&] { stop = true; }).join();
    };
    const TProgressProc progress = [&](std::int32_t percent) {
        if (c.When == TWhen::AtAPercentage && phase == c.Phase && percent >= c.Percent) stop = true;
    };
    try {
        ConvertWith(dir / "words.txt", dir / "words.DAW", status, progress, options, limits);
        FAIL() << "the conversion was not stopped";
    } catch (const EStopped& error) {
        EXPECT_EQ(error.FileName(), dir / "words.txt");
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

// 8,000 words of a thousand letters that share their endings, on one
// thread: 8 million trie nodes with few notifications between them, in
// byte order or shuffled. Stopped at the first line it shows, the run must
// see the stop while it reads on.
std::string LongWords(bool shuffled) {
    std::vector<std::string> words;
    for (int i = 0; i < 8'000; ++i) {
        std::string word;
        for (int n = i, digit = 0; digit < 4; ++digit, n /= 26) word.insert(word.begin(), static_cast<char>('a' + n % 26));
        words.push_back(word + std::string(996, 'q') + "\n");
    }
    if (shuffled) std::shuffle(words.begin(), words.end(), std::mt19937(4));
    std::string list;
    for (const std::string& word : words) list += word;
    return list;
}

TBuildOptions OneThread() {
    TBuildOptions options;
    options.Threads = 1;
    return options;
}

class StopsLongWords : public testing::TestWithParam<TStopCase> {};

TEST_P(StopsLongWords, InByteOrder) { ExpectStopped(LongWords(false), OneThread(), GetParam()); }
TEST_P(StopsLongWords, Shuffled) { ExpectStopped(LongWords(true), OneThread(), GetParam()); }
// The words kept in a scratch file from the first block on, which goes with
// the stop, on one thread and three.
TEST_P(StopsLongWords, WithTheWordsInAFile) {
    for (const unsigned threads : {1u, 3u}) {
        TBuildOptions options;
        options.Threads = threads;
        TBuildLimits limits;
        limits.WordMemory = 1;
        ExpectStopped(LongWords(true), options, GetParam(), limits);
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, StopsLongWords,
                         testing::Values(TStopCase{"WhileReading", TWhen::AtTheFirstLine},
                                         TStopCase{"WhileCounting", TWhen::AtAPercentage, "Updating counts", 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

class StopsAThreadedBuild : public testing::TestWithParam<TStopCase> {};

// Three MiB of long random lines, read whole and built, classified and
// written on four threads.
TEST_P(StopsAThreadedBuild, OnEveryThread) {
    std::mt19937 random(5);
    std::string list;
    while (list.size() < (std::size_t{3} << 20)) {
        for (int i = 0; i < 4096; ++i) list += static_cast<char>('a' + random() % 26);
        list += '\n';
    }
    TBuildOptions options;
    options.Threads = 4;
    ExpectStopped(list, options, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopsAThreadedBuild,
    testing::Values(TStopCase{"AlreadyRequested", TWhen::BeforeTheStart},
                    TStopCase{"FromAnotherThread", TWhen::FromAnotherThreadAtTheFirstLine},
                    TStopCase{"WhileClassifying", TWhen::AtAPercentage, "Updating counts", 1},
                    TStopCase{"WhileNumbering", TWhen::AtAPercentage, "Computing offsets", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

#ifdef __unix__
// One word over and over from a pipe: no new node, so no line is shown, and
// nothing but the reading loop's own poll sees a stop. A stop asked for
// before the start must end the reading within a few thousand lines: the
// writer then finds the pipe closed long before it has written them all.
TEST(StopsARun, OfOneRepeatedWordFromAPipe) {
    TScratchDir dir;
    const std::string pipe = dir / "words.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    constexpr std::size_t Lines = 4'000'000;
    std::size_t written = 0;
    std::jthread writer([&] {
        const int fd = open(pipe.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string block = [] {
            std::string lines;
            for (int i = 0; i < 1024; ++i) lines += "w\n";
            return lines;
        }();
        while (written < Lines && write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()))
            written += 1024;
        close(fd);
    });
    std::atomic<bool> stop{true};
    TBuildOptions options;
    options.StopRequested = &stop;
    EXPECT_THROW(ConvertWith(pipe, dir / "words.DAW", nullptr, nullptr, options), EStopped);
    writer.join();
    std::signal(SIGPIPE, previous);
    EXPECT_LT(written, Lines / 10);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}
#endif

// A stop asked for at the final progress -1 still ends the run as stopped,
// with the existing dictionary as it was; so does one asked for by the
// routine that shows the first line.
TEST(StopsAtTheLastMoment, TheFinalProgressKeepsTheOldDictionary) {
    TScratchDir dir;
    support::WriteFile(dir / "words.txt", "a\n");
    support::WriteFile(dir / "words.DAW", "old");
    std::atomic<bool> stop{false};
    TBuildOptions options;
    options.StopRequested = &stop;
    TRecorder recorder;
    const TProgressProc progress = [&](std::int32_t percent) {
        recorder.Progress()(percent);
        if (percent == -1) stop = true;
    };
    EXPECT_THROW(ConvertWith(dir / "words.txt", dir / "words.DAW", recorder.Status(), progress, options),
                 EStopped);
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), "old");
    EXPECT_EQ(recorder.Events.back(), "P:-1");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

#ifndef _WIN32
// The lines that hold no word poll the stop too: a list that goes on with
// empty lines from a pipe that is never closed still ends once stopped,
// without waiting for more input.
TEST(StopsALongRun, OfEmptyLinesWithoutReadingOn) {
    TInputPipe input("first\n" + std::string(100'000, '\n'));
    std::atomic<bool> stop{false};
    TBuildOptions options;
    options.StopRequested = &stop;
    const TStatusProc status = [&](const std::string&) { stop = true; };
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes), status, nullptr,
                                 options),
                 EStopped);
    EXPECT_FALSE(input.ClosedByItself()) << "the stop waited for the end of the input";
}
#endif

}  // namespace

}  // namespace dictconv::builder
