// The window core with a fake view: the names and when they are taken, the
// run/stop state of Convert, the worker and its notification queue, and the
// end of a run (complete, stopped, failed).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ConverterCore.h"
#include "FakeView.h"
#include "dictconv/Build.h"
#include "dictconv/Texts.h"
#include "SystemFile.h"
#include "SystemPaths.h"
#include "TestFiles.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

using support::TScratchDir;

constexpr char FourWords[] = "cat\r\ncats\r\ndog\r\ndogs\r\n";

// The notifications of a conversion made by the builder itself, as the view
// gets them: repeated progress values left out.
std::vector<std::string> DirectNotifications(const std::string& wordList, const std::string& dictionary) {
    std::vector<std::string> calls;
    std::optional<std::int32_t> last;
    TBuildOptions options;
    options.Status = [&](const std::string& text) { calls.push_back("status:" + text); };
    options.Progress = [&](std::int32_t percent) {
        if (percent != last) calls.push_back("progress:" + std::to_string(percent));
        last = percent;
    };
    ConvertFile(wordList, dictionary, options);
    return calls;
}

// The view's calls from the builder's notifications, in order.
std::vector<std::string> Notifications(const TFakeView& view) {
    std::vector<std::string> found;
    for (const std::string& call : view.Calls)
        if (call.rfind("status:", 0) == 0 || call.rfind("progress:", 0) == 0) found.push_back(call);
    return found;
}

// What the window shows after each of Calls: the status text and the bar.
std::vector<std::string> ShownAfterEach(const std::vector<std::string>& calls) {
    std::vector<std::string> shown;
    std::string status;
    std::string bar = "hidden";
    for (const std::string& call : calls) {
        if (call.rfind("status:", 0) == 0) status = call.substr(7);
        else bar = call.substr(9)[0] == '-' ? "hidden" : call.substr(9);
        shown.push_back(status + " | " + bar);
    }
    return shown;
}

// The status texts after the first progress value: the phase texts.
std::vector<std::string> PhaseTextsOf(const std::vector<std::string>& calls) {
    const auto first = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("progress:", 0) == 0;
    });
    std::vector<std::string> texts;
    for (auto call = first; call != calls.end(); ++call)
        if (call->rfind("status:", 0) == 0) texts.push_back(*call);
    return texts;
}

// Applied, as seen by a user, is Made with only notifications left out that
// the next one overdraws: the window passes through states that Made passes
// through, in order, ends in Made's last, and shows every phase text.
::testing::AssertionResult ShowsTheSame(const std::vector<std::string>& applied, const std::vector<std::string>& made) {
    const std::vector<std::string> shown = ShownAfterEach(applied);
    const std::vector<std::string> states = ShownAfterEach(made);
    auto next = states.begin();
    for (const std::string& state : shown) {
        next = std::find(next, states.end(), state);
        if (next == states.end()) return ::testing::AssertionFailure() << "\"" << state << "\" out of order or never made";
        ++next;
    }
    if (shown.empty() != states.empty() || (!shown.empty() && shown.back() != states.back()))
        return ::testing::AssertionFailure() << "ends otherwise";
    if (PhaseTextsOf(applied) != PhaseTextsOf(made)) return ::testing::AssertionFailure() << "a phase text is missing";
    return ::testing::AssertionSuccess();
}

// A worker that holds its conversion at the status text HoldAt, once queued,
// until a stop is requested or Release is set.
class THeldWorker : public TConvertWorker {
public:
    THeldWorker(TConverterCore& core, std::string holdAt, std::atomic<bool>& held, std::atomic<bool>& release)
        : TConvertWorker(core), HoldAt_(std::move(holdAt)), Held_(held), Release_(release) {}

protected:
    void StatusQueued(const std::string& text) override {
        if (text != HoldAt_) return;
        Held_ = true;
        // Bounded, so that a failing test still ends.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!StopRequested() && !Release_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::string HoldAt_;
    std::atomic<bool>& Held_;
    std::atomic<bool>& Release_;
};

class ConverterCoreTest : public ::testing::Test {
protected:
    TFakeView View;
    TConverterCore Core{View};
    TScratchDir Dir;

    void SetNames(const std::string& wordList, const std::string& dictionary) {
        View.Fields[TNameField::WordList] = wordList;
        View.Fields[TNameField::Dictionary] = dictionary;
    }
    // Holds the next conversion at the status text holdAt.
    void HoldAt(const std::string& holdAt) {
        View.MakeWorker = [this, holdAt](TConverterCore& core) {
            auto worker = std::make_unique<THeldWorker>(core, holdAt, Held, Release);
            Made = worker.get();
            return worker;
        };
    }
    // Lets the held conversion go on and waits until its Run has returned,
    // running nothing posted meanwhile.
    bool ReleaseAndWaitForItsRun() {
        Release = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Made->HasEnded())
            if (std::chrono::steady_clock::now() >= deadline) return false;
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    bool WaitUntilHeld() {
        return View.RunPostedUntil([this] { return Held.load(); });
    }
    bool WaitForTheEnd() {
        return View.RunPostedUntil([this] { return !Core.IsConverting(); });
    }

    std::atomic<bool> Held{false};
    std::atomic<bool> Release{false};
    TConvertWorker* Made = nullptr;
};

// --- The names

struct TInputCase {
    const char* Name;
    const char* DictionaryBefore;
    std::optional<std::string> Chosen;  // nothing: cancelled
    const char* WordListAfter;
    const char* DictionaryAfter;
};
// Names the case in test listings.
void PrintTo(const TInputCase& c, std::ostream* out) { *out << c.Name; }

class InputSelection : public ConverterCoreTest, public ::testing::WithParamInterface<TInputCase> {};

// The Open dialog's choice becomes the word list and, only while the
// dictionary name is empty, gives the dictionary name.
TEST_P(InputSelection, TakesTheChoiceAndDerivesTheDictionaryNameWhileNoneIsGiven) {
    const TInputCase& c = GetParam();
    SetNames("before.txt", c.DictionaryBefore);
    View.DialogAnswers.push_back(c.Chosen);
    Core.InputSelectButtonClick();
    EXPECT_EQ(View.Calls, std::vector<std::string>{"dialog:WordList:TXT"});
    EXPECT_EQ(View.Fields[TNameField::WordList], c.WordListAfter);
    EXPECT_EQ(View.Fields[TNameField::Dictionary], c.DictionaryAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Names, InputSelection,
    ::testing::Values(TInputCase{"Derived", "", "C:\\Lists\\words.txt", "C:\\Lists\\words.txt", "C:\\Lists\\words.DAW"},
                      TInputCase{"DotInFolder", "", "/lists.d/words", "/lists.d/words", "/lists.d/words.DAW"},
                      TInputCase{"GivenNameKept", "mine.daw", "/lists/words.txt", "/lists/words.txt", "mine.daw"},
                      TInputCase{"Cancelled", "", std::nullopt, "before.txt", ""}),
    [](const ::testing::TestParamInfo<TInputCase>& info) { return std::string(info.param.Name); });

TEST_F(ConverterCoreTest, SaveDialogSetsTheDictionaryNameOnly) {
    SetNames("words.txt", "old.DAW");
    View.DialogAnswers = {std::string("/lists/new.DAW"), std::nullopt};
    Core.OutputSelectButtonClick();
    EXPECT_EQ(View.Fields[TNameField::Dictionary], "/lists/new.DAW");
    Core.OutputSelectButtonClick();
    EXPECT_EQ(View.Fields[TNameField::Dictionary], "/lists/new.DAW");
    EXPECT_EQ(View.Fields[TNameField::WordList], "words.txt");
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"dialog:Dictionary:DAW", "dialog:Dictionary:DAW"}));
}

struct TDropCase {
    const char* Name;
    const char* DictionaryBefore;
    const char* Dropped;
    const char* WordListAfter;
    const char* DictionaryAfter;
};
// Names the case in test listings.
void PrintTo(const TDropCase& c, std::ostream* out) { *out << c.Name; }

class DroppedFile : public ConverterCoreTest, public ::testing::WithParamInterface<TDropCase> {};

// Wherever it is dropped, a file whose name ends in ".DAW" names the
// dictionary, and any other counts as a word list chosen in the Open dialog.
TEST_P(DroppedFile, TheNameDecidesWhichFieldItFills) {
    const TDropCase& c = GetParam();
    SetNames("before.txt", c.DictionaryBefore);
    Core.DroppedFile(c.Dropped);
    EXPECT_EQ(View.Fields[TNameField::WordList], c.WordListAfter);
    EXPECT_EQ(View.Fields[TNameField::Dictionary], c.DictionaryAfter);
    EXPECT_TRUE(View.Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, DroppedFile,
    ::testing::Values(TDropCase{"WordListDerives", "", "/lists/words.txt", "/lists/words.txt", "/lists/words.DAW"},
                      TDropCase{"WordListKeepsAGivenName", "mine.DAW", "/lists/words.txt", "/lists/words.txt",
                                "mine.DAW"},
                      TDropCase{"WordListWithoutExtension", "", "/usr/share/dict/polish", "/usr/share/dict/polish",
                                "/usr/share/dict/polish.DAW"},
                      TDropCase{"Dictionary", "mine.DAW", "/dicts/other.DAW", "before.txt", "/dicts/other.DAW"},
                      TDropCase{"DictionaryInLowerCase", "", "C:\\Dicts\\words.daw", "before.txt",
                                "C:\\Dicts\\words.daw"},
                      TDropCase{"DawInAFolderNameOnly", "", "/old.DAW/words", "/old.DAW/words", "/old.DAW/words.DAW"},
                      TDropCase{"DawNotLast", "", "/lists/words.DAW.txt", "/lists/words.DAW.txt",
                                "/lists/words.DAW.DAW"}),
    [](const ::testing::TestParamInfo<TDropCase>& info) { return std::string(info.param.Name); });

// --- Convert

struct TMissingCase {
    const char* Name;
    const char* WordList;
    const char* Dictionary;
    const char* Warning;
    const char* Focus;
};
// Names the case in test listings.
void PrintTo(const TMissingCase& c, std::ostream* out) { *out << c.Name; }

class MissingName : public ConverterCoreTest, public ::testing::WithParamInterface<TMissingCase> {};

// Convert with a name missing warns, word list first, puts the focus into
// that field and starts nothing.
TEST_P(MissingName, WarnsAndStartsNothing) {
    const TMissingCase& c = GetParam();
    SetNames(c.WordList, c.Dictionary);
    Core.Button1Click();
    EXPECT_EQ(View.Calls, (std::vector<std::string>{std::string("warning:") + c.Warning, std::string("focus:") + c.Focus}));
    EXPECT_FALSE(Core.IsConverting());
    EXPECT_EQ(View.PostedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Convert, MissingName,
    ::testing::Values(TMissingCase{"WordList", "", "words.DAW", WindowTexts::EnterWordListName, "WordList"},
                      TMissingCase{"Dictionary", "words.txt", "", WindowTexts::EnterDictionaryName, "Dictionary"},
                      TMissingCase{"Both", "", "", WindowTexts::EnterWordListName, "WordList"}),
    [](const ::testing::TestParamInfo<TMissingCase>& info) { return std::string(info.param.Name); });

// Convert disables itself and says at once that the list is being read;
// the builder's notifications then follow in order, repeats and overdrawn
// ones dropped, and Convert comes back at the end. Names edited meanwhile do
// not reach the run, and a second press meanwhile starts nothing.
TEST_F(ConverterCoreTest, WholeConversion) {
    support::WriteFile(Dir / "words.txt", FourWords);
    const std::vector<std::string> expected = DirectNotifications(Dir / "words.txt", Dir / "direct.DAW");
    SetNames(Dir / "words.txt", Dir / "words.DAW");

    Core.Button1Click();
    ASSERT_TRUE(Core.IsConverting());
    ASSERT_GE(View.Calls.size(), 3u);
    EXPECT_EQ(View.Calls[0], "enabled:0");
    EXPECT_EQ(View.Calls[1], std::string("start:") + WindowTexts::ReadingWordList);
    EXPECT_EQ(View.Calls[2], "busy:1");
    View.Fields[TNameField::Dictionary] = Dir / "elsewhere.DAW";
    Core.Button1Click();
    ASSERT_TRUE(WaitForTheEnd());

    EXPECT_TRUE(ShowsTheSame(Notifications(View), expected));
    // The busy bar stands while the list is read, up to the first percentage.
    const auto busyOff = std::find(View.Calls.begin(), View.Calls.end(), "busy:0");
    ASSERT_NE(busyOff, View.Calls.end());
    ASSERT_NE(busyOff + 1, View.Calls.end());
    EXPECT_EQ(busyOff[1].rfind("progress:", 0), 0u);
    EXPECT_EQ(std::count_if(View.Calls.begin(), busyOff, [](const std::string& call) { return call.rfind("progress:", 0) == 0; }), 0);
    EXPECT_EQ(View.CallsOf("busy:").size(), 2u);
    EXPECT_EQ(View.Calls.back(), "enabled:1");
    EXPECT_EQ(View.CallsOf("enabled:").size(), 2u);
    EXPECT_EQ(View.CallsOf("start:").size(), 1u);
    EXPECT_EQ(support::ReadFile(Dir / "words.DAW"), support::ReadFile(Dir / "direct.DAW"));
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"direct.DAW", "words.DAW", "words.txt"}));
    EXPECT_EQ(Core.ExitCode(), 0);
}

// A conversion that fails shows the error box's text once, leaves Convert
// disabled for good and the exit code at 1; the reading status, never
// replaced by the builder, is withdrawn.
TEST_F(ConverterCoreTest, FailureShowsTheErrorOnceAndEndsWithOne) {
    SetNames(Dir / "missing.txt", Dir / "missing.DAW");
    Core.Button1Click();
    ASSERT_TRUE(WaitForTheEnd());
    const std::string text = "Exception EInOutError in module dictconv.\nFile not found.\nFile: " + (Dir / "missing.txt");
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"enabled:0", std::string("start:") + WindowTexts::ReadingWordList,
                                                    "busy:1", "start:", "busy:0", "fatal:" + text}));
    EXPECT_EQ(Core.ExitCode(), TConverterCore::FatalErrorExitCode);
    EXPECT_TRUE(View.FatalError);
    const std::size_t calls = View.Calls.size();
    Core.Button1Click();
    EXPECT_FALSE(Core.IsConverting());
    EXPECT_EQ(View.Calls.size(), calls);
    EXPECT_TRUE(Dir.Entries().empty());
}

// Closing right after a failed conversion ended, before its end was handled,
// still reports the error instead of ending with 0.
TEST_F(ConverterCoreTest, CloseBeforeTheFailureIsHandledStillReportsIt) {
    SetNames(Dir / "missing.txt", Dir / "missing.DAW");
    Core.Button1Click();
    // The failed run posts its end and nothing else.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (View.PostedCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(View.PostedCount(), 1u);
    EXPECT_TRUE(Core.CanClose());
    EXPECT_TRUE(View.CallsOf("ask:").empty());
    EXPECT_EQ(View.CallsOf("fatal:").size(), 1u);
    EXPECT_EQ(Core.ExitCode(), 1);
    View.RunPosted();
    EXPECT_EQ(View.CallsOf("fatal:").size(), 1u);
}

TEST_F(ConverterCoreTest, CloseWhenIdleAsksNothing) {
    EXPECT_TRUE(Core.CanClose());
    EXPECT_TRUE(View.Calls.empty());
}

class StopMidway : public ConverterCoreTest, public ::testing::WithParamInterface<const char*> {};

// Closing during a conversion asks first; Yes stops the worker at any point
// and waits for it: the old dictionary stays as it was, no temporary file is
// left, nothing is reported and the exit code stays 0.
TEST_P(StopMidway, YesStopsCleanly) {
    support::WriteFile(Dir / "words.txt", FourWords);
    support::WriteFile(Dir / "words.DAW", "an older dictionary");
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    HoldAt(GetParam());
    View.StopAnswer = true;
    Core.Button1Click();
    ASSERT_TRUE(WaitUntilHeld());

    EXPECT_TRUE(Core.CanClose());
    EXPECT_EQ(View.CallsOf("ask:"), std::vector<std::string>{WindowTexts::StopQuestion});
    EXPECT_FALSE(Core.IsConverting());
    EXPECT_EQ(support::ReadFile(Dir / "words.DAW"), "an older dictionary");
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
    View.RunPosted();
    EXPECT_TRUE(View.CallsOf("fatal:").empty());
    EXPECT_EQ(Core.ExitCode(), 0);
    EXPECT_EQ(View.Calls.back(), "enabled:1");
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, StopMidway,
                         ::testing::Values("cat", PhaseTexts::UpdatingCounts,
                                           PhaseTexts::CombiningNodes, PhaseTexts::WritingDictionary,
                                           PhaseTexts::ComputingOffsets, PhaseTexts::WritingNodes),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != 0; ++c)
                                 if (*c != ' ') name += *c;
                             return name;
                         });

// No keeps the window and lets the conversion finish.
TEST_F(ConverterCoreTest, NoLetsTheConversionFinish) {
    support::WriteFile(Dir / "words.txt", FourWords);
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    HoldAt("cat");
    View.StopAnswer = false;
    Core.Button1Click();
    ASSERT_TRUE(WaitUntilHeld());
    EXPECT_FALSE(Core.CanClose());
    EXPECT_TRUE(Core.IsConverting());
    Release = true;
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(View.CallsOf("status:").back(), PhaseTexts::ConversionComplete);
    EXPECT_EQ(support::ReadFile(Dir / "words.DAW").size(), 32u);
    EXPECT_EQ(View.Calls.back(), "enabled:1");
}

struct TEndDuringQuestionCase {
    const char* Name;
    const char* WordList;  // held at "cat", then ends by itself
    bool Fails;
};
// Names the case in test listings.
void PrintTo(const TEndDuringQuestionCase& c, std::ostream* out) { *out << c.Name; }

class EndDuringQuestion : public ConverterCoreTest, public ::testing::WithParamInterface<TEndDuringQuestionCase> {};

// A run that ends while the stop question is open closes the question before
// it shows its end, and the window stays: a completed run shows its summary,
// a failed one its error box alone.
TEST_P(EndDuringQuestion, ClosesTheQuestionAndTheWindowStays) {
    const TEndDuringQuestionCase& c = GetParam();
    support::WriteFile(Dir / "words.txt", c.WordList);
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    HoldAt("cat");
    // While the question is open the window's messages go on: the run's end
    // comes then.
    View.OnAsk = [this] {
        Release = true;
        EXPECT_TRUE(View.RunPostedUntil([this] { return View.QuestionClosed; }));
        return false;
    };
    Core.Button1Click();
    ASSERT_TRUE(WaitUntilHeld());

    EXPECT_FALSE(Core.CanClose());
    EXPECT_FALSE(Core.IsConverting());
    const auto closed = std::find(View.Calls.begin(), View.Calls.end(), "close-question");
    ASSERT_NE(closed, View.Calls.end());
    const auto end = std::find_if(View.Calls.begin(), View.Calls.end(), [](const std::string& call) {
        return call.rfind("fatal:", 0) == 0 || call.rfind("summary:Wrote", 0) == 0;
    });
    ASSERT_NE(end, View.Calls.end());
    EXPECT_LT(closed, end);
    EXPECT_EQ(View.CallsOf("fatal:").size(), c.Fails ? 1u : 0u);
    EXPECT_EQ(View.Summary.empty(), c.Fails);
    EXPECT_EQ(Core.ExitCode(), c.Fails ? TConverterCore::FatalErrorExitCode : 0);
    // Nothing is left to stop: closing now asks nothing.
    const std::size_t asked = View.CallsOf("ask:").size();
    EXPECT_TRUE(Core.CanClose());
    EXPECT_EQ(View.CallsOf("ask:").size(), asked);
}

INSTANTIATE_TEST_SUITE_P(
    RunEnds, EndDuringQuestion,
    ::testing::Values(TEndDuringQuestionCase{"Completes", "cat\ncats\n", false},
                      TEndDuringQuestionCase{"Fails", "cat\nca\x01t\n", true}),
    [](const ::testing::TestParamInfo<TEndDuringQuestionCase>& info) { return std::string(info.param.Name); });

// Yes given once the run has ended, its end not yet handled, still reports
// a failure (exit code 1) rather than dropping it as a stop would.
TEST_F(ConverterCoreTest, YesAfterTheRunFailedStillReportsIt) {
    support::WriteFile(Dir / "words.txt", "cat\nca\x01t\n");
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    HoldAt("cat");
    View.OnAsk = [this] { return ReleaseAndWaitForItsRun(); };
    Core.Button1Click();
    ASSERT_TRUE(WaitUntilHeld());

    EXPECT_TRUE(Core.CanClose());
    EXPECT_FALSE(Core.IsConverting());
    EXPECT_EQ(View.CallsOf("fatal:").size(), 1u);
    EXPECT_EQ(Core.ExitCode(), TConverterCore::FatalErrorExitCode);
    View.RunPosted();
    EXPECT_EQ(View.CallsOf("fatal:").size(), 1u);
    EXPECT_TRUE(View.CallsOf("close-question").empty());
}

// --- What the window says at the end

// A completed run shows where the dictionary went, as a full path, and what
// it holds, in makedawg's words, with the warning about words with bytes
// outside a-z; the status text stays "Conversion complete.". The next press
// of Convert takes the summary away; a failed run shows none.
TEST_F(ConverterCoreTest, SummaryOfACompletedRun) {
    support::WriteFile(Dir / "words.txt", "cat\ncat\nit's\ndog\nno way\n");
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    Core.Button1Click();
    ASSERT_TRUE(WaitForTheEnd());
    const std::string full = platform::FullPath(Dir / "words.DAW");
    const std::size_t bytes = support::ReadFile(Dir / "words.DAW").size();
    ASSERT_GT(bytes, 4u);
    EXPECT_EQ(View.Summary,
              (std::vector<std::string>{
                  "Wrote " + full,
                  "Words: 4, Duplicates: 1, Records: " + std::to_string(bytes / 4 - 1) +
                      ", Bytes: " + std::to_string(bytes),
                  "Warning: 2 words hold bytes outside \"a\"-\"z\"; the first is line 3: \"it's\"",
                  "(a stray space or apostrophe is the usual cause)"}));
    EXPECT_EQ(View.CallsOf("status:").back(), PhaseTexts::ConversionComplete);
    // Shown after the last notification, before Convert comes back.
    ASSERT_GE(View.Calls.size(), 3u);
    EXPECT_EQ(View.Calls[View.Calls.size() - 2].rfind("summary:Wrote ", 0), 0u);
    EXPECT_EQ(View.Calls[View.Calls.size() - 3], std::string("status:") + PhaseTexts::ConversionComplete);

    View.Calls.clear();
    support::WriteFile(Dir / "other.txt", "cat\n");
    SetNames(Dir / "other.txt", Dir / "other.DAW");
    Core.Button1Click();
    ASSERT_TRUE(WaitForTheEnd());
    ASSERT_GE(View.Calls.size(), 2u);
    EXPECT_EQ(View.Calls[1], "summary:");
    EXPECT_EQ(View.Summary.size(), 2u);
    EXPECT_EQ(View.CallsOf("summary:").size(), 2u);
}

// The summary goes as soon as either name no longer names the files of the
// run it is about, typed or set; a change that leaves both names as they
// were keeps it.
TEST_F(ConverterCoreTest, SummaryGoesWhenTheNamesChange) {
    support::WriteFile(Dir / "words.txt", FourWords);
    for (const TNameField field : {TNameField::WordList, TNameField::Dictionary}) {
        SetNames(Dir / "words.txt", Dir / "words.DAW");
        Core.Button1Click();
        ASSERT_TRUE(WaitForTheEnd());
        ASSERT_FALSE(View.Summary.empty());
        Core.FieldChanged();
        EXPECT_FALSE(View.Summary.empty());
        View.Calls.clear();
        const std::string before = View.Fields[field];
        View.Fields[field] += "x";
        Core.FieldChanged();
        EXPECT_TRUE(View.Summary.empty()) << TFakeView::FieldName(field);
        View.Fields[field] = before;
        Core.FieldChanged();
        EXPECT_EQ(View.Calls, std::vector<std::string>{"summary:"});
    }
    // A dropped list sets a name too.
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    Core.Button1Click();
    ASSERT_TRUE(WaitForTheEnd());
    ASSERT_FALSE(View.Summary.empty());
    Core.DroppedFile(Dir / "other.txt");
    Core.FieldChanged();
    EXPECT_TRUE(View.Summary.empty());
}

// A list without a word says so under its figures, whatever it holds
// instead: nothing, empty lines, a byte-order mark.
TEST_F(ConverterCoreTest, SummaryOfAListWithoutWords) {
    for (const char* list : {"", "\r\n\n\r\n", "\xEF\xBB\xBF"}) {
        support::WriteFile(Dir / "empty.txt", list);
        SetNames(Dir / "empty.txt", Dir / "empty.DAW");
        Core.Button1Click();
        ASSERT_TRUE(WaitForTheEnd());
        ASSERT_EQ(View.Summary.size(), 3u);
        EXPECT_EQ(View.Summary[1], "Words: 0, Duplicates: 0, Records: 0, Bytes: 4");
        EXPECT_EQ(View.Summary[2], SummaryTexts::NoWords);
    }
}

// --- Where the dialogs start

// A dialog starts in the folder of the name in its field when that folder
// exists, else in the folder of the last name chosen in either dialog of
// this window, else where the dialog itself would.
TEST_F(ConverterCoreTest, DialogsStartWhereTheUserIs) {
    std::filesystem::create_directories(Dir.Path() / "lists");
    std::filesystem::create_directories(Dir.Path() / "out");
    const std::string lists = platform::FullPath(Dir / "lists");
    const std::string out = platform::FullPath(Dir / "out");
    EXPECT_EQ(Core.DialogFolder(TNameField::WordList), "");

    View.Fields[TNameField::WordList] = Dir / "lists/words.txt";  // need not exist
    EXPECT_EQ(Core.DialogFolder(TNameField::WordList), lists);
    // An empty dictionary field: the name the word list gives, in its folder.
    EXPECT_EQ(Core.DialogName(TNameField::Dictionary), Dir / "lists/words.DAW");
    EXPECT_EQ(Core.DialogFolder(TNameField::Dictionary), lists);
    View.Fields[TNameField::WordList] = "words.txt";
    EXPECT_EQ(Core.DialogFolder(TNameField::WordList), platform::FullPath("."));
    EXPECT_EQ(Core.DialogName(TNameField::Dictionary), "words.DAW");
    View.Fields[TNameField::WordList] = "";
    EXPECT_EQ(Core.DialogName(TNameField::Dictionary), "");
    EXPECT_EQ(Core.DialogName(TNameField::WordList), "");
    View.Fields[TNameField::Dictionary] = "mine.DAW";
    View.Fields[TNameField::WordList] = "words.txt";
    EXPECT_EQ(Core.DialogName(TNameField::Dictionary), "mine.DAW");
    View.Fields[TNameField::Dictionary] = "";

    // A choice in the Save dialog is the last folder for both.
    View.DialogAnswers.push_back(Dir / "out/words.DAW");
    Core.OutputSelectButtonClick();
    View.Fields[TNameField::WordList] = Dir / "gone/words.txt";
    EXPECT_EQ(Core.DialogFolder(TNameField::WordList), out);
    View.Fields[TNameField::Dictionary] = Dir / "lists/words.DAW";
    EXPECT_EQ(Core.DialogFolder(TNameField::Dictionary), lists);
    // Cancelling keeps it.
    Core.InputSelectButtonClick();
    EXPECT_EQ(Core.DialogFolder(TNameField::WordList), out);

    // Each window keeps its own.
    TFakeView other;
    const TConverterCore otherCore(other);
    EXPECT_EQ(otherCore.DialogFolder(TNameField::WordList), "");

    // A last folder removed since is no place to start.
    std::filesystem::remove(Dir.Path() / "out");
    EXPECT_EQ(Core.DialogFolder(TNameField::WordList), "");
}

// Destroying the core during a conversion stops the worker and waits for it,
// calling nothing on the view.
TEST_F(ConverterCoreTest, DestroyedCoreStopsItsWorker) {
    support::WriteFile(Dir / "words.txt", FourWords);
    SetNames(Dir / "words.txt", Dir / "words.DAW");
    HoldAt(PhaseTexts::WritingNodes);
    {
        TConverterCore core(View);
        core.Button1Click();
        ASSERT_TRUE(WaitUntilHeld());
        View.Calls.clear();
    }
    EXPECT_TRUE(View.Calls.empty());
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"words.txt"});
}

// --- The notification queue

struct THandOverCase {
    const char* Name;
    std::vector<std::int32_t> Made;
    std::vector<std::int32_t> HandedOver;
};
// Names the case in test listings.
void PrintTo(const THandOverCase& c, std::ostream* out) { *out << c.Name; }

class HandOver : public ConverterCoreTest, public ::testing::WithParamInterface<THandOverCase> {};

// Repeated progress values are dropped before they are queued, status texts
// never are; nothing reaches the view until its thread runs the posted turn,
// then everything in the order made.
TEST_P(HandOver, KeepsTheOrderAndDropsRepeatedProgress) {
    const THandOverCase& c = GetParam();
    TConvertWorker worker(Core);
    std::vector<std::string> expected;
    for (const std::int32_t percent : c.Made) {
        worker.ShowProgress(percent);
        worker.ShowStatus("same");
    }
    std::size_t next = 0;
    for (const std::int32_t percent : c.Made) {
        if (next < c.HandedOver.size() && percent == c.HandedOver[next]) {
            expected.push_back("progress:" + std::to_string(percent));
            ++next;
        }
        expected.push_back("status:same");
    }
    EXPECT_TRUE(View.Calls.empty());
    EXPECT_EQ(View.PostedCount(), 1u);
    View.RunPosted();
    EXPECT_EQ(View.Calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, HandOver,
    ::testing::Values(THandOverCase{"RepeatsDropped", {0, 0, 0, 1, 1, 2}, {0, 1, 2}},
                      THandOverCase{"HideOnce", {99, -1, -1}, {99, -1}},
                      THandOverCase{"RestartAtZero", {0, 50, 100, 0, 0, 7}, {0, 50, 100, 0, 7}},
                      THandOverCase{"SeenBeforeNotLast", {5, 6, 5}, {5, 6, 5}},
                      THandOverCase{"FirstValueAlways", {-1}, {-1}}),
    [](const ::testing::TestParamInfo<THandOverCase>& info) { return std::string(info.param.Name); });

struct TCoalesceCase {
    const char* Name;
    std::vector<std::string> Made;  // "s:TEXT" a status text, "p:N" a progress value
    std::vector<std::string> Applied;
};
// Names the case in test listings.
void PrintTo(const TCoalesceCase& c, std::ostream* out) { *out << c.Name; }

class Coalescing : public ConverterCoreTest, public ::testing::WithParamInterface<TCoalesceCase> {};

// Of the notifications waiting for one turn, those the next overdraws are
// left out: a progress value followed by another, and before the first
// progress value (the lines shown while the list is read) a status text
// followed by another. Phase texts all reach the view.
TEST_P(Coalescing, LeavesOutWhatTheNextOverdraws) {
    const TCoalesceCase& c = GetParam();
    TConvertWorker worker(Core);
    std::vector<std::string> made;
    for (const std::string& notification : c.Made) {
        const std::string value = notification.substr(2);
        if (notification[0] == 's') worker.ShowStatus(value);
        else worker.ShowProgress(std::stoi(value));
        made.push_back((notification[0] == 's' ? "status:" : "progress:") + value);
    }
    View.RunPosted();
    EXPECT_EQ(View.Calls, c.Applied);
    EXPECT_TRUE(ShowsTheSame(View.Calls, made));
}

INSTANTIATE_TEST_SUITE_P(
    Queue, Coalescing,
    ::testing::Values(
        TCoalesceCase{"LinesRead", {"s:cat", "s:dog", "s:emu"}, {"status:emu"}},
        TCoalesceCase{"LinesThenAPhase",
                      {"s:cat", "s:dog", "s:Updating counts", "p:0", "p:1", "p:2", "s:Combining nodes", "p:0"},
                      {"status:Updating counts", "progress:2", "status:Combining nodes", "progress:0"}},
        TCoalesceCase{"PhaseTextsBackToBack",
                      {"p:5", "s:Writing dictionary", "s:Computing offsets", "p:0", "p:3", "s:Writing nodes", "p:0"},
                      {"progress:5", "status:Writing dictionary", "status:Computing offsets", "progress:3",
                       "status:Writing nodes", "progress:0"}},
        TCoalesceCase{"TheEnd", {"p:10", "p:57", "p:-1", "s:Conversion complete."},
                      {"progress:-1", "status:Conversion complete."}},
        TCoalesceCase{"LinesAfterAProgressValueStay", {"p:0", "s:cat", "s:dog"}, {"progress:0", "status:cat", "status:dog"}}),
    [](const ::testing::TestParamInfo<TCoalesceCase>& info) { return std::string(info.param.Name); });

// A turn is asked for at most once every AskInterval: a notification made
// sooner after the last ask waits, and the waker asks for its turn once the
// interval is over, though nothing else comes. A value that replaced others
// and equals the one shown before them is left out.
TEST_F(ConverterCoreTest, TurnsAskedAtMostOnceAnInterval) {
    TConvertWorker worker(Core);
    const auto start = std::chrono::steady_clock::now();
    worker.ShowProgress(5);
    ASSERT_EQ(View.PostedCount(), 1u);
    View.RunPosted();
    worker.ShowProgress(6);
    worker.ShowStatus("after");
    worker.ShowProgress(7);
    worker.ShowProgress(8);
    const std::size_t posted = View.PostedCount();
    // Unless the test was held up past the interval, the ask waits.
    if (std::chrono::steady_clock::now() - start < TNotificationQueue::AskInterval) {
        EXPECT_EQ(posted, 0u);
    }
    ASSERT_TRUE(View.RunPostedUntil([&] { return View.CallsOf("status:").size() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, TNotificationQueue::AskInterval);
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"progress:5", "progress:6", "status:after", "progress:8"}));

    // 8 replaces 9 while both wait: 8 was shown last, so nothing is.
    View.Calls.clear();
    worker.ShowProgress(9);
    worker.ShowProgress(8);
    ASSERT_TRUE(View.RunPostedUntil([&] { return !worker.Queue()->HasWaiting(); }));
    EXPECT_TRUE(View.Calls.empty());
}

// A burst of notifications is applied in bounded turns: a call posted to the
// view's thread after the burst runs before the burst is all applied.
TEST_F(ConverterCoreTest, BurstAppliedInTurns) {
    TConvertWorker worker(Core);
    // Each status takes longer than a fifth of a turn to show.
    View.OnStatus = [](const std::string&) {
        std::this_thread::sleep_for(TConverterCore::TurnDuration / 5 + std::chrono::milliseconds(1));
    };
    // After a progress value, as phase texts come: none overdraws another.
    worker.ShowProgress(0);
    constexpr int Burst = 40;
    for (int i = 0; i < Burst; ++i) worker.ShowStatus(std::to_string(i));
    // Counted with the progress value: a turn applies at least one
    // notification, which may be that value alone when the turn is held up.
    std::optional<std::size_t> appliedWhenAnswered;
    View.PostToUiThread([&] { appliedWhenAnswered = View.Calls.size(); });
    View.RunPosted();
    ASSERT_TRUE(appliedWhenAnswered);
    EXPECT_GT(*appliedWhenAnswered, 0u);
    EXPECT_LT(*appliedWhenAnswered, static_cast<std::size_t>(Burst) + 1);
    std::vector<std::string> expected;
    for (int i = 0; i < Burst; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(View.CallsOf("status:"), expected);
}

// A status text beyond LongestStatus bytes (a line of millions of letters)
// reaches the view cut there, never inside a UTF-8 sequence; shorter ones
// whole.
TEST_F(ConverterCoreTest, LongStatusTextsAreCut) {
    constexpr std::size_t Longest = TConvertWorker::LongestStatus;
    const std::string letters(20'000'000, 'a');
    // "é" is two bytes; placed so that the cut would fall between them.
    const std::string accented = std::string(Longest - 1, 'a') + "\xC3\xA9" + "tail";
    const std::string exact(Longest, 'b');
    TConvertWorker worker(Core);
    // After a progress value, so that no text overdraws another.
    worker.ShowProgress(0);
    worker.ShowStatus(letters);
    worker.ShowStatus(accented);
    worker.ShowStatus(exact);
    View.RunPosted();
    EXPECT_EQ(View.CallsOf("status:"),
              (std::vector<std::string>{std::string(Longest, 'a'), std::string(Longest - 1, 'a'), exact}));
}

// A turn posted by a worker that is gone by the time it runs does nothing;
// once a stop is requested, a notification ends the conversion instead.
TEST_F(ConverterCoreTest, TurnOfAGoneWorkerAndNotificationsAfterAStop) {
    {
        TConvertWorker worker(Core);
        worker.ShowStatus("lost");
        worker.RequestStop();
        EXPECT_THROW(worker.ShowStatus("after"), EStopped);
        EXPECT_THROW(worker.ShowProgress(5), EStopped);
    }
    EXPECT_EQ(View.PostedCount(), 1u);
    View.RunPosted();
    EXPECT_TRUE(View.Calls.empty());
}

}  // namespace

}  // namespace dictconv::window
