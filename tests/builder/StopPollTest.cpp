// The stop polls of the long loops that no notification interrupts: a stop
// raised just before such a loop ends it by the loop's own poll. The work
// after the loop would fail, so that a stop seen only after the loop ends
// the conversion with that failure instead.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Recorder.h"
#include "dictconv/Build.h"
#ifndef _WIN32
#include "InputPipe.h"
#endif

namespace dictconv::builder {

namespace {

// A word of 200,000 letters, whose line is shown as the first, and one too
// long for the format, which is refused as soon as it is read. The stop is
// raised when the first line is shown: the first word's letters must see it.
void ExpectTheLongWordStopped(const TWordListSource& source) {
    std::atomic<bool> stop{false};
    TBuildOptions options;
    options.Threads = 1;
    options.StopRequested = &stop;
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(ConvertWith(source, TDictionaryTarget::Memory(bytes), [&](const std::string&) { stop = true; },
                                 nullptr, options),
                 EStopped)
        << source.Name();
}

const std::string LongWords = std::string(200'000, 'a') + "\n" + std::string(4'194'304, 'b') + "\n";

TEST(StopPolls, ALongWordInByteOrderSeesAStop) {
    ExpectTheLongWordStopped(TWordListSource::Memory(LongWords, "words"));
}

#ifndef _WIN32
TEST(StopPolls, ALongWordFromAPipeSeesAStop) {
    TInputPipe input(LongWords);
    ExpectTheLongWordStopped(TWordListSource::StandardInput());
}

// A pipe that its writer keeps open with nothing more to say: the words read
// so far are shown, and a stop raised as the last line is shown ends the
// conversion before it waits for more input. That line's word goes on from
// the word before it, whose 100 nodes put it on show, so that no letter of
// it starts a stretch that polls.
TEST(StopPolls, AStopAsAQuietPipesLastLineIsShownEndsWithoutWaiting) {
    const std::string first(100, 'a');
    TInputPipe input(first + "\n" + first + "b\n");
    std::atomic<bool> stop{false};
    TBuildOptions options;
    options.StopRequested = &stop;
    std::vector<std::string> shown;
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes),
                                 [&](const std::string& text) {
                                     shown.push_back(text);
                                     if (text == first + "b") stop = true;
                                 },
                                 nullptr, options),
                 EStopped);
    EXPECT_EQ(shown, (std::vector<std::string>{first, first + "b"}));
    EXPECT_FALSE(input.ClosedByItself()) << "the stop waited for the end of the input";
}
#endif

}  // namespace

}  // namespace dictconv::builder
