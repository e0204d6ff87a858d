// The window core's rules that need no conversion: the name a file dialog
// takes for a typed one, the summary's lines and the full path they name,
// the error box's text, and the layout for a size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <stdexcept>
#include <ostream>
#include <string>

#include "ConvertWorker.h"
#include "dictconv/Errors.h"
#include "FormLayout.h"
#include "dictconv/Texts.h"
#include "SystemFile.h"
#include "SystemPaths.h"
#include "TestFiles.h"
#include "WindowRules.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

struct TTypedCase {
    const char* Name;
    const char* Typed;
    std::set<std::string> Existing;  // full names
    const char* Taken;
};
// Names the case in test listings.
void PrintTo(const TTypedCase& c, std::ostream* out) { *out << c.Name; }

class TypedName : public ::testing::TestWithParam<TTypedCase> {};

// A typed name that exists as it is, is taken as it is; the default
// extension applies only to one that does not exist and has none, in the
// case of the one file that has it on the disk.
TEST_P(TypedName, ExistingNamesAsTypedOthersWithTheDefaultExtension) {
    const TTypedCase& c = GetParam();
    const auto exists = [&c](const std::string& name) { return c.Existing.count(name) != 0; };
    const auto filesIn = [&c](const std::string& folder) {
        std::vector<std::string> names;
        for (const std::string& name : c.Existing)
            if (name.rfind(folder, 0) == 0 && name.find_first_of("/\\", folder.size()) == std::string::npos)
                names.push_back(name.substr(folder.size()));
        return names;
    };
    EXPECT_EQ(TypedFileName(c.Typed, "TXT", exists, filesIn), c.Taken);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, TypedName,
    ::testing::Values(TTypedCase{"ExistsWithoutExtension", "/usr/share/dict/polish", {"/usr/share/dict/polish"},
                                 "/usr/share/dict/polish"},
                      TTypedCase{"MissingWithoutExtension", "/lists/words", {"/lists/words.TXT"}, "/lists/words.TXT"},
                      TTypedCase{"BothExist", "/lists/words", {"/lists/words", "/lists/words.TXT"}, "/lists/words"},
                      TTypedCase{"ExtensionInLowerCase", "/lists/words", {"/lists/words.txt"}, "/lists/words.txt"},
                      TTypedCase{"ExtensionInMixedCase", "/lists/words", {"/lists/words.Txt", "/lists/other.txt"},
                                 "/lists/words.Txt"},
                      TTypedCase{"TwoCasesOnDisk", "/lists/words", {"/lists/words.txt", "/lists/words.Txt"},
                                 "/lists/words.TXT"},
                      TTypedCase{"NameInAnotherCase", "/lists/words", {"/lists/WORDS.txt"}, "/lists/WORDS.txt"},
                      TTypedCase{"OnlyTheExtensionCounts", "/lists/words", {"/lists/words.txt.bak", "/lists/word.txt"},
                                 "/lists/words.TXT"},
                      TTypedCase{"InTheCurrentFolder", "words", {"words.txt"}, "words.txt"},
                      TTypedCase{"MissingWithExtension", "/lists/words.lst", {}, "/lists/words.lst"},
                      TTypedCase{"DotOnlyInFolder", "C:\\Lists.old\\words", {}, "C:\\Lists.old\\words.TXT"},
                      TTypedCase{"EndsInADot", "words.", {}, "words."},
                      TTypedCase{"Folder", "/lists/", {}, "/lists/"},
                      TTypedCase{"Empty", "", {}, ""}),
    [](const ::testing::TestParamInfo<TTypedCase>& info) { return std::string(info.param.Name); });

// The file system check behind it: a file counts, a folder does not.
TEST(TypedNameOnDisk, FilesCountFoldersDoNot) {
    support::TScratchDir dir;
    support::WriteFile(dir / "polish", "a\r\n");
    std::filesystem::create_directory(dir.Path() / "lists");
    EXPECT_TRUE(FileExists(dir / "polish"));
    EXPECT_FALSE(FileExists(dir / "lists"));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_EQ(TypedFileName(dir / "polish", "TXT"), dir / "polish");
    EXPECT_EQ(TypedFileName(dir / "lists", "TXT"), (dir / "lists") + ".TXT");
    // The folder's files as they are named there; a folder of that name is none.
    support::WriteFile(dir / "words.txt", "a\r\n");
    std::filesystem::create_directory(dir.Path() / "other.txt");
    std::vector<std::string> files = FilesIn(dir.Path().string() + "/");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"polish", "words.txt"}));
    EXPECT_EQ(TypedFileName(dir / "words", "TXT"), dir / "words.txt");
    EXPECT_EQ(TypedFileName(dir / "other", "TXT"), (dir / "other") + ".TXT");
    EXPECT_TRUE(FilesIn(dir / "missing").empty());
}

// A dictionary is told by its file name's extension, in any case.
TEST(DictionaryName, EndsInDawInAnyCase) {
    for (const char* name : {"/d/words.DAW", "words.daw", "C:\\Dicts\\w.Daw", ".DAW", "a.b.DAW"})
        EXPECT_TRUE(IsDictionaryName(name)) << name;
    for (const char* name : {"/d/words.txt", "DAW", "words.DAW.txt", "/old.DAW/words", "wordsDAW", ""})
        EXPECT_FALSE(IsDictionaryName(name)) << name;
}

// The Alt letter marked before the first letter of the caption that is the
// key in either case; the words stay as they are.
TEST(AccessKeys, MarkedBeforeTheirLetter) {
    EXPECT_EQ(WindowTexts::WithAccessKey(WindowTexts::WordListLabel, WindowTexts::WordListKey), "&Word List Filename:");
    EXPECT_EQ(WindowTexts::WithAccessKey(WindowTexts::DictionaryLabel, WindowTexts::DictionaryKey),
              "&Dictionary Filename:");
    EXPECT_EQ(WindowTexts::WithAccessKey(WindowTexts::ConvertCaption, WindowTexts::ConvertKey), "&Convert");
    EXPECT_EQ(WindowTexts::WithAccessKey("Select", 'L'), "Se&lect");
    EXPECT_EQ(WindowTexts::WithAccessKey("Select", 'Q'), "Select");
}

struct TErrorCase {
    const char* Name;
    std::exception_ptr Error;
    const char* Text;
};
// Names the case in test listings.
void PrintTo(const TErrorCase& c, std::ostream* out) { *out << c.Name; }

class ErrorBox : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ErrorBox, NamesTheKindTheModuleTheMessageAndTheFile) {
    EXPECT_EQ(ErrorText(GetParam().Error, "dictconv.exe"), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Text, ErrorBox,
    ::testing::Values(
        TErrorCase{"InOut", std::make_exception_ptr(EIoError(2, "C:\\words.txt")),
                   "Exception EInOutError in module dictconv.exe.\nFile not found.\nFile: C:\\words.txt"},
        TErrorCase{
            "Convert",
            std::make_exception_ptr(EBuildError("Line 1 of the word list contains the control character 0x01",
                                                          "words.txt")),
            "Exception EConvertError in module dictconv.exe.\nLine 1 of the word list contains the control "
            "character 0x01.\nFile: words.txt"},
        TErrorCase{"OutOfMemory", std::make_exception_ptr(std::bad_alloc()),
                   "Exception EOutOfMemory in module dictconv.exe.\nOut of memory."},
        TErrorCase{"Other", std::make_exception_ptr(std::runtime_error("Something broke.")),
                   "Exception Exception in module dictconv.exe.\nSomething broke."},
        TErrorCase{"NotAnException", std::make_exception_ptr(42),
                   "Exception Exception in module dictconv.exe.\nUnknown error."}),
    [](const ::testing::TestParamInfo<TErrorCase>& info) { return std::string(info.param.Name); });

// One word outside a-z is "word holds"; a first such word longer than a
// status text is cut as one; a list with none has no warning.
TEST(SummaryLinesTest, WarningWordingAndCut) {
    TBuildStats stats;
    stats.WordsAdded = 3;
    stats.Records = 5;
    stats.BytesWritten = 24;
    EXPECT_EQ(SummaryLines(stats, "/d/w.DAW"),
              (std::vector<std::string>{"Wrote /d/w.DAW", "Words: 3, Duplicates: 0, Records: 5, Bytes: 24"}));
    stats.NonLetterWords = 1;
    stats.FirstNonLetterLine = 2;
    stats.FirstNonLetterWord = std::string(TConvertWorker::LongestStatus - 1, 'a') + "\xC3\xA9" + "tail";
    const std::vector<std::string> lines = SummaryLines(stats, "/d/w.DAW");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Warning: 1 word holds bytes outside \"a\"-\"z\"; the first is line 2: \"" +
                            std::string(TConvertWorker::LongestStatus - 1, 'a') + "\"");
    EXPECT_EQ(lines[3], SummaryTexts::NonLetterHint);
    // A list without a word says so; one whose words were all duplicates of
    // another does not.
    TBuildStats none;
    none.BytesWritten = 4;
    EXPECT_EQ(SummaryLines(none, "/d/e.DAW"),
              (std::vector<std::string>{"Wrote /d/e.DAW", "Words: 0, Duplicates: 0, Records: 0, Bytes: 4",
                                        SummaryTexts::NoWords}));
}

// The design's places at its size; wider, the fields and the progress bar
// stretch and the Select buttons follow the right edge; taller, the status
// bar follows the bottom; smaller is laid out as the design's size.
TEST(FormLayout, DesignSizeIsTheSmallestAndTheFieldsFollowTheWidth) {
    using FormLayout::TRect;
    const FormLayout::TLayout design = FormLayout::ForClientSize(423, 212);
    EXPECT_EQ(design.Label1, (TRect{24, 27, 93, 13}));
    EXPECT_EQ(design.Label2, (TRect{23, 61, 95, 13}));
    EXPECT_EQ(design.ProgressLabel, (TRect{120, 104, 3, 13}));
    EXPECT_EQ(design.InputFileField, (TRect{120, 24, 193, 21}));
    EXPECT_EQ(design.InputSelectButton, (TRect{320, 26, 57, 17}));
    EXPECT_EQ(design.OutputFileField, (TRect{120, 56, 193, 21}));
    EXPECT_EQ(design.OutputSelectButton, (TRect{320, 56, 57, 17}));
    EXPECT_EQ(design.Button1, (TRect{160, 160, 89, 25}));
    EXPECT_EQ(design.StatusBar1, (TRect{0, 195, 423, 17}));
    EXPECT_EQ(design.ProgressBar1, (TRect{80, 136, 249, 17}));

    EXPECT_EQ(FormLayout::ForClientSize(100, 50), design);
    EXPECT_EQ(FormLayout::ForClientSize(0, 0), design);

    FormLayout::TLayout wider = design;
    wider.InputFileField.Width += 200;
    wider.OutputFileField.Width += 200;
    wider.InputSelectButton.Left += 200;
    wider.OutputSelectButton.Left += 200;
    wider.ProgressBar1.Width += 200;
    wider.Button1.Left += 100;
    wider.StatusBar1 = {0, 295, 623, 17};
    EXPECT_EQ(FormLayout::ForClientSize(623, 312), wider);
    // The right margin of the Select buttons stays the design's.
    EXPECT_EQ(623 - (wider.InputSelectButton.Left + wider.InputSelectButton.Width), 423 - (320 + 57));
    // Convert stays in the middle of the progress bar, as the design has it.
    for (const int width : {423, 624, 1920}) {
        const FormLayout::TLayout layout = FormLayout::ForClientSize(width, 212);
        const int barMiddle = 2 * layout.ProgressBar1.Left + layout.ProgressBar1.Width;
        EXPECT_LE(std::abs(2 * layout.Button1.Left + layout.Button1.Width - barMiddle), 1) << width;
    }
}

struct TPlaceCase {
    const char* Name;
    FormLayout::TRect Frame;
    FormLayout::TRect WorkArea;
    FormLayout::TRect Placed;
};
// Names the case in test listings.
void PrintTo(const TPlaceCase& c, std::ostream* out) { *out << c.Name; }

class PlaceOnScreen : public ::testing::TestWithParam<TPlaceCase> {};

// The window keeps the place it asks for where it fits, and is moved the
// least that brings it onto the work area where it does not; one larger
// than the work area keeps its top left corner on it.
TEST_P(PlaceOnScreen, KeptWhereItFitsMovedOntoTheScreenElse) {
    const TPlaceCase& c = GetParam();
    EXPECT_EQ(FormLayout::PlaceOnScreen(c.Frame, c.WorkArea), c.Placed);
}

INSTANTIATE_TEST_SUITE_P(
    FormLayout, PlaceOnScreen,
    ::testing::Values(
        TPlaceCase{"Fits", {292, 134, 431, 239}, {0, 0, 1280, 900}, {292, 134, 431, 239}},
        TPlaceCase{"FitsExactly", {292, 134, 431, 239}, {0, 0, 723, 373}, {292, 134, 431, 239}},
        // 200 %: the design's place and size doubled on 1280 x 900.
        TPlaceCase{"TooFarRight", {584, 268, 862, 478}, {0, 0, 1280, 900}, {418, 268, 862, 478}},
        TPlaceCase{"TooFarDown", {292, 134, 431, 239}, {0, 0, 800, 300}, {292, 61, 431, 239}},
        TPlaceCase{"BothWays", {584, 268, 862, 478}, {0, 0, 1024, 600}, {162, 122, 862, 478}},
        TPlaceCase{"WiderThanTheScreen", {584, 268, 862, 478}, {0, 0, 800, 600}, {0, 122, 862, 478}},
        TPlaceCase{"LargerThanTheScreen", {292, 134, 431, 239}, {0, 0, 400, 200}, {0, 0, 431, 239}},
        TPlaceCase{"TaskBarOnTop", {292, 10, 431, 239}, {0, 40, 1280, 860}, {292, 40, 431, 239}},
        TPlaceCase{"SecondMonitor", {292, 134, 431, 239}, {1280, 0, 1024, 768}, {1280, 134, 431, 239}}),
    [](const ::testing::TestParamInfo<TPlaceCase>& info) { return std::string(info.param.Name); });

// The summary's strip goes under the status bar, which moves up by its
// height; the rest stays where it is at the smallest size, and the smallest height
// grows by the strip.
TEST(FormLayout, SummaryStripUnderTheStatusBar) {
    using FormLayout::TRect;
    EXPECT_EQ(FormLayout::SummaryHeight(0), 0);
    EXPECT_EQ(FormLayout::ForClientSize(423, 212, 0), FormLayout::ForClientSize(423, 212));
    const int strip = FormLayout::SummaryHeight(2);
    ASSERT_GE(strip, 2 * FormLayout::SummaryLineHeight);
    EXPECT_EQ(FormLayout::SummaryHeight(4) - FormLayout::SummaryHeight(2), 2 * FormLayout::SummaryLineHeight);

    const FormLayout::TLayout plain = FormLayout::ForClientSize(423, 212);
    const FormLayout::TLayout withSummary = FormLayout::ForClientSize(423, 212 + strip, 2);
    FormLayout::TLayout above = withSummary;
    above.Summary = TRect{};
    EXPECT_EQ(above, plain);
    EXPECT_EQ(withSummary.Summary.Top, 212 + (strip - 2 * FormLayout::SummaryLineHeight) / 2);
    EXPECT_EQ(withSummary.Summary.Height, 2 * FormLayout::SummaryLineHeight);
    EXPECT_EQ(withSummary.Summary.Left * 2 + withSummary.Summary.Width, 423);
    // Too small is laid out as the smallest with the strip.
    EXPECT_EQ(FormLayout::ForClientSize(423, 212, 2), withSummary);
    // Taller: the status bar and the strip keep to the bottom.
    const FormLayout::TLayout taller = FormLayout::ForClientSize(523, 312 + strip, 2);
    EXPECT_EQ(taller.StatusBar1, (TRect{0, 295, 523, 17}));
    EXPECT_EQ(taller.Summary.Top + taller.Summary.Height + (strip - 2 * FormLayout::SummaryLineHeight) / 2,
              312 + strip);
    // A font with lines further apart gets a taller strip, the bar moved up by it.
    const int wide = FormLayout::SummaryHeight(2, 17);
    EXPECT_EQ(wide - strip, 2 * (17 - FormLayout::SummaryLineHeight));
    const FormLayout::TLayout spaced = FormLayout::ForClientSize(423, 0, 2, 17);
    EXPECT_EQ(spaced.StatusBar1, (TRect{0, 195, 423, 17}));
    EXPECT_EQ(spaced.Summary.Height, 34);
    EXPECT_EQ(spaced.Summary.Top + spaced.Summary.Height + (wide - 34) / 2, 212 + wide);
}

// The full path of a name: absolute, "." and ".." gone, the file name kept,
// whether the file exists or not; a missing folder is joined to the current
// one as written.
TEST(FullPath, AbsoluteWithTheFileNameKept) {
    support::TScratchDir dir;
    std::filesystem::create_directories(dir.Path() / "sub");
    const std::string here = platform::FullPath(dir / "w.DAW");
    EXPECT_TRUE(std::filesystem::path(here).is_absolute()) << here;
    EXPECT_EQ(here.substr(here.size() - 6), (std::string(1, here[here.size() - 6]) + "w.DAW"));
    EXPECT_EQ(platform::FullPath(dir / "sub/../w.DAW"), here);
    EXPECT_EQ(platform::FullPath(dir / "sub/./../w.DAW"), here);
    EXPECT_EQ(platform::FullPath((dir / "sub") + "/"), platform::FullPath(dir / "sub"));

    const std::string current = platform::FullPath(".");
    EXPECT_TRUE(std::filesystem::path(current).is_absolute()) << current;
    const std::string relative = platform::FullPath("w.DAW");
    EXPECT_EQ(relative.size(), current.size() + 6);
    EXPECT_EQ(relative.rfind(current, 0), 0u);
    const std::string missing = platform::FullPath("nowhere-such/w.DAW");
    EXPECT_TRUE(std::filesystem::path(missing).is_absolute()) << missing;
    EXPECT_EQ(missing.rfind(current, 0), 0u);
    EXPECT_NE(missing.find("nowhere-such"), std::string::npos);
    EXPECT_EQ(platform::FullPath(""), "");
}

}  // namespace

}  // namespace dictconv::window
