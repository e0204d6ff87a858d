// A caller's stop ends a conversion in whichever phase it is, also in the
// long ones that show nothing for seconds and on several threads, with
// EConversionStopped and no file left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MakeDawg.h"
#include "Recorder.h"
#include "TestFiles.h"
#ifndef _WIN32
#include "InputPipe.h"
#endif

namespace {

using namespace std::chrono_literals;
using TestFiles::TScratchDir;

// When the stop comes: after a delay, from another thread, or from the
// conversion's own progress routine once a phase has reached a percentage.
struct TStopCase {
    const char* Name;
    std::chrono::milliseconds Delay;  // negative: not from another thread
    const char* Phase = nullptr;      // with Percent: stop from the progress routine
    int Percent = 0;
};

void PrintTo(const TStopCase& c, std::ostream* out) { *out << c.Name; }

// Converts list with the stop of c and expects the conversion to end with
// EConversionStopped and to leave only the word list in the folder.
void ExpectStopped(const std::string& list, TConvertOptions options, const TStopCase& c) {
    TScratchDir dir;
    TestFiles::WriteFile(dir / "words.txt", list);
    std::atomic<bool> stop{c.Delay == 0ms};
    options.StopRequested = &stop;
    std::jthread stopper;
    if (c.Delay > 0ms) stopper = std::jthread([&] {
        std::this_thread::sleep_for(c.Delay);
        stop = true;
    });
    std::string phase;
    const TStatusProc status = [&](const std::string& text) { phase = text; };
    const TProgressProc progress = [&](std::int32_t percent) {
        if (c.Phase != nullptr && phase == c.Phase && percent >= c.Percent) stop = true;
    };
    try {
        ConvertWordList(dir / "words.txt", dir / "words.DAW", status, progress, options);
        FAIL() << "the conversion was not stopped";
    } catch (const EConversionStopped& error) {
        EXPECT_EQ(error.FileName, dir / "words.txt");
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

class StopsALongLine : public testing::TestWithParam<TStopCase> {};

// A 20-million-letter line spends seconds in insertion, the preorder layout
// and classifying without a notification; it would end with "Dictionary too
// large" after about five seconds.
TEST_P(StopsALongLine, WithinAnyPhase) {
    ExpectStopped(std::string(20'000'000, 'q') + "\n", TConvertOptions{}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(FromAnotherThread, StopsALongLine,
                         testing::Values(TStopCase{"WhileInserting", 200ms}, TStopCase{"WhileClassifying", 1500ms}),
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
    TConvertOptions options;
    options.Threads = 4;
    options.ParallelFrom = 0;
    ExpectStopped(list, options, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopsAThreadedBuild,
    testing::Values(TStopCase{"AlreadyRequested", 0ms}, TStopCase{"SoonAfterTheStart", 30ms},
                    TStopCase{"WhileClassifying", -1ms, "Updating counts", 1},
                    TStopCase{"WhileNumbering", -1ms, "Computing offsets", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// A stop asked for at the final progress -1 still ends the run as stopped,
// with the existing dictionary as it was; so does one asked for by the
// routine that shows the first line.
TEST(StopsAtTheLastMoment, TheFinalProgressKeepsTheOldDictionary) {
    TScratchDir dir;
    TestFiles::WriteFile(dir / "words.txt", "a\n");
    TestFiles::WriteFile(dir / "words.DAW", "old");
    std::atomic<bool> stop{false};
    TConvertOptions options;
    options.StopRequested = &stop;
    TRecorder recorder;
    const TProgressProc progress = [&](std::int32_t percent) {
        recorder.Progress()(percent);
        if (percent == -1) stop = true;
    };
    EXPECT_THROW(ConvertWordList(dir / "words.txt", dir / "words.DAW", recorder.Status(), progress, options),
                 EConversionStopped);
    EXPECT_EQ(TestFiles::ReadFile(dir / "words.DAW"), "old");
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
    TConvertOptions options;
    options.StopRequested = &stop;
    const TStatusProc status = [&](const std::string&) { stop = true; };
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(ConvertWordList(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes), status, nullptr,
                                 options),
                 EConversionStopped);
    EXPECT_FALSE(input.ClosedByItself()) << "the stop waited for the end of the input";
}
#endif

}  // namespace
