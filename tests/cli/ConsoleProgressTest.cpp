// The progress display: its redraw rate on a terminal against a clock that
// the test moves, each phase once elsewhere, and the line it draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "ConsoleProgress.h"

namespace dictconv::cli {

namespace {

using namespace std::chrono_literals;

// A display writing into Writes, with time standing still until moved.
struct TDisplay {
    explicit TDisplay(bool terminal)
        : Progress([this](std::string_view text) { Writes.emplace_back(text); }, terminal, [this] { return Now; }) {}

    // A redraw is counted by the carriage return that opens a write, so a write that draws, blanks
    // and draws again still counts once.
    std::size_t Redraws() const {
        return static_cast<std::size_t>(std::count_if(Writes.begin(), Writes.end(), [](const std::string& w) { return w.rfind('\r', 0) == 0; }));
    }
    std::string Text() const {
        std::string text;
        for (const std::string& w : Writes) text += w;
        return text;
    }

    // Writes and Now stand before Progress because members are built in order of declaration and
    // the callbacks given to Progress reach back into both. They do so through this, so a display
    // must stay where it was built and not be copied.
    std::vector<std::string> Writes;
    std::chrono::steady_clock::time_point Now{};
    TConsoleProgress Progress;
};

// What the builder says in a small conversion.
void Convert(TConsoleProgress& progress) {
    progress.Start();
    progress.Status("aardvark");
    progress.Status("abacus");
    progress.Status("Updating counts");
    for (int p = 0; p <= 100; p += 10) progress.Progress(p);
    progress.Status("Combining nodes");
    for (int p = 0; p < 100; p += 3) progress.Progress(p);
    progress.Status("Writing dictionary");
    progress.Status("Computing offsets");
    progress.Progress(0);
    progress.Progress(4);
    progress.Status("Writing nodes");
    progress.Progress(0);
    progress.Progress(4);
    progress.Progress(-1);
    progress.Status("Conversion complete.");
    progress.Finish();
}

TEST(PlainProgress, EachPhaseOnceOnALineOfItsOwn) {
    TDisplay display(false);
    Convert(display.Progress);
    EXPECT_EQ(display.Text(),
              "Reading word list\nUpdating counts\nCombining nodes\nWriting dictionary\n"
              "Computing offsets\nWriting nodes\nConversion complete.\n");
}

TEST(PlainProgress, NothingBeforeTheBuildersFirstWord) {
    for (const bool terminal : {false, true}) {
        TDisplay display(terminal);
        display.Progress.Start();
        display.Progress.Interrupt();
        EXPECT_EQ(display.Text(), "") << terminal;
    }
}

TEST(TerminalProgress, RedrawsAtMostTwentyTimesASecond) {
    TDisplay display(true);
    display.Progress.Start();
    display.Progress.Status("Updating counts");
    const std::size_t before = display.Redraws();
    // Ten thousand changes spread over one second.
    for (int i = 0; i < 10000; ++i) {
        display.Now += 100us;
        // The percentage differs from the one drawn last whenever a redraw is due: redraws come
        // 500 steps apart and 500 % 101 is 96, so none is missed for want of a change.
        display.Progress.Progress(i % 101);
    }
    // Every 50 ms of the fake clock, and never in between: exactly 20.
    EXPECT_EQ(display.Redraws() - before, 20u);
}

TEST(TerminalProgress, PhaseChangesShowAtOnceAndTheEndIsDrawn) {
    TDisplay display(true);
    Convert(display.Progress);  // the clock never moves
    const std::string text = display.Text();
    for (const char* phase : {"Reading word list: aardvark", "Updating counts", "Combining nodes", "Writing dictionary",
                              "Computing offsets", "Writing nodes", "Conversion complete."})
        EXPECT_NE(text.find(std::string("\r") + phase), std::string::npos) << phase;
    // One for each phase line in the list above: neither abacus nor a percentage adds one while
    // the clock stands, and Finish finds the last line already drawn, so it adds only the line
    // feed.
    EXPECT_EQ(display.Redraws(), 7u);
    EXPECT_EQ(display.Writes.back(), "\n");
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST(TerminalProgress, StaleStateIsDrawnAtTheEndAndShorterLinesBlankTheRest) {
    TDisplay display(true);
    display.Progress.Start();
    display.Progress.Status("Updating counts");
    display.Progress.Progress(37);  // within the interval: not drawn yet
    EXPECT_EQ(display.Redraws(), 2u);
    display.Progress.Finish();
    ASSERT_EQ(display.Redraws(), 3u);
    // The last write is the line feed, so the one before it holds the final redraw. No blanks
    // follow it: with its bar the line is not shorter than the one before.
    const std::string last = display.Writes[display.Writes.size() - 2];
    const std::string line = TConsoleProgress::Line("Updating counts", "", 37);
    EXPECT_EQ(last, "\r" + line);

    TDisplay shorter(true);
    shorter.Progress.Start();
    shorter.Progress.Status("a long line of the word list");
    shorter.Progress.Status("Writing nodes");
    const std::string longLine = "Reading word list: a long line of the word list";
    std::string expected = "\rWriting nodes";
    // The old line has 19 + 28 = 47 bytes and the new one 13, so 34 blanks wipe the rest; the
    // second carriage return draws the line again to leave the cursor right after its text.
    expected.append(longLine.size() - 13, ' ').append("\rWriting nodes");
    EXPECT_EQ(shorter.Writes.back(), expected);
}

TEST(TerminalProgress, LineShowsPhaseBarAndPercent) {
    // The phase is padded to 21 columns, the bar has 30 cells, of which 50 percent fills 15, and
    // the number is set to the right so that the line keeps its length from 0 to 100.
    EXPECT_EQ(TConsoleProgress::Line("Updating counts", "", 50),
              "Updating counts      [###############---------------]  50%");
    EXPECT_EQ(TConsoleProgress::Line("Combining nodes", "", 0),
              "Combining nodes      [------------------------------]   0%");
    EXPECT_EQ(TConsoleProgress::Line("Writing nodes", "", 100),
              "Writing nodes        [##############################] 100%");
    EXPECT_EQ(TConsoleProgress::Line("Writing dictionary", "", -1), "Writing dictionary");
    // The two bytes of the accented letter and the tab each become a question mark, which makes
    // three of them; a longer word is cut to 40 bytes.
    EXPECT_EQ(TConsoleProgress::Line("Reading word list", "caf\xC3\xA9\tx", -1), "Reading word list: caf???x");
    EXPECT_EQ(TConsoleProgress::Line("Reading word list", std::string(100, 'q'), -1),
              "Reading word list: " + std::string(40, 'q'));
}

}  // namespace

}  // namespace dictconv::cli
