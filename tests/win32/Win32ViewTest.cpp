// The Win32 window in-process: files dropped on it and on its fields, the
// tab stops and the first focus, the controls' places at 96 dpi, and status
// texts of bytes that are not UTF-8.
#include <gtest/gtest.h>

#include "Win32Form.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormLayout.h"

namespace {

// Gives each test a real form of its own, made in SetUp and destroyed with the fixture. Drop sends
// the form a hand-built drop message, and CentreOf finds the point that hits a given control.
class TWin32ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            Form = std::make_unique<TForm1>(GetModuleHandleW(nullptr));
        } catch (const std::runtime_error& error) {
            // Without a display the tests are skipped, unless this variable is set, whatever its
            // value; then a form that cannot be made is a failure.
            if (std::getenv("DICTCONV_REQUIRE_DISPLAY") != nullptr) FAIL() << error.what();
            GTEST_SKIP() << "no display to make windows on: " << error.what();
        }
    }

    // The centre of Control in the window's client coordinates.
    POINT CentreOf(HWND control) const {
        RECT place{};
        GetWindowRect(control, &place);
        // A null source window means screen coordinates. The RECT is passed as two points, its top
        // left and bottom right corners, hence the count of 2.
        MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&place), 2);
        return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    }

    // Drops the file Name on the window at At, as Explorer does.
    void Drop(const std::wstring& name, POINT at) const {
        // The 2 extra characters are the null that ends the name and the null that ends the list
        // of names. A name of 8 characters thus takes 20 bytes after the header.
        const std::size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
        // GHND zero-fills the block, which supplies both nulls; the copy below writes only the
        // name.
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        // Leaves only this helper when it fails; the calling test goes on to its own checks.
        ASSERT_NE(memory, nullptr);
        auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
        // The offset of the names from the start of the block, here right behind the header.
        files->pFiles = sizeof(DROPFILES);
        files->pt = at;
        // Says that the point is in client coordinates, which is what CentreOf returns.
        files->fNC = FALSE;
        files->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), name.data(), name.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        // The window frees the drop, as it must for Explorer's.
        SendMessageW(Form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }

    std::unique_ptr<TForm1> Form;
};

// Where a file is dropped, and what the two fields hold then.
enum class TDropTarget { EmptyPlace, WordListField, DictionaryField };
// Dropped is UTF-16, as the drop carries it, while the field texts before and after are UTF-8.
// Comparing them checks the conversion too.
struct TDropCase {
    const char* Name;
    std::wstring Dropped;
    TDropTarget Target;
    std::string DictionaryBefore;
    std::string WordList;
    std::string Dictionary;
};

// Cases are listed by their names.
void PrintTo(const TDropCase& drop, std::ostream* out) { *out << drop.Name; }

class TDropTest : public TWin32ViewTest, public ::testing::WithParamInterface<TDropCase> {};

// Sets the dictionary field first, since its text decides whether a dropped word list also gives
// the dictionary name. The message is sent, not posted, so the fields can be read as soon as Drop
// returns.
TEST_P(TDropTest, FillsTheFieldsAsChoosingTheFileDoes) {
    const TDropCase& drop = GetParam();
    Form->SetFieldText(TNameField::Dictionary, drop.DictionaryBefore);
    // Used as it is for EmptyPlace; the other two targets replace it with the centre of their
    // field.
    POINT at{Form->Scale(8), Form->Scale(150)};
    if (drop.Target == TDropTarget::WordListField) at = CentreOf(Form->InputFileField);
    if (drop.Target == TDropTarget::DictionaryField) at = CentreOf(Form->OutputFileField);
    Drop(drop.Dropped, at);
    EXPECT_EQ(Form->FieldText(TNameField::WordList), drop.WordList);
    EXPECT_EQ(Form->FieldText(TNameField::Dictionary), drop.Dictionary);
}

// A word list changes its extension to ".DAW" for the empty dictionary field, but "keep.DAW"
// stays. The last two cases hold letters that an ANSI conversion could lose; the final one is two
// UTF-16 units and four UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Win32Drops, TDropTest,
    ::testing::Values(
        TDropCase{"OnTheWindow", L"C:\\Lists\\words.txt", TDropTarget::EmptyPlace, "", "C:\\Lists\\words.txt",
                  "C:\\Lists\\words.DAW"},
        TDropCase{"OnTheWordListField", L"C:\\Lists\\words.txt", TDropTarget::WordListField, "",
                  "C:\\Lists\\words.txt", "C:\\Lists\\words.DAW"},
        TDropCase{"OnTheDictionaryField", L"C:\\Out\\mine.DAW", TDropTarget::DictionaryField, "", "",
                  "C:\\Out\\mine.DAW"},
        TDropCase{"DictionaryNameKept", L"C:\\Lists\\words.txt", TDropTarget::EmptyPlace, "keep.DAW",
                  "C:\\Lists\\words.txt", "keep.DAW"},
        TDropCase{"LettersOutsideTheAnsiCodePage", L"Z:\\W\u00f6rter\\s\u0142ownik \u00bd.txt",
                  TDropTarget::EmptyPlace, "", "Z:\\W\xc3\xb6rter\\s\xc5\x82ownik \xc2\xbd.txt",
                  "Z:\\W\xc3\xb6rter\\s\xc5\x82ownik \xc2\xbd.DAW"},
        TDropCase{"LetterOutsideTheBasicPlane", L"C:\\\U0001F600.txt", TDropTarget::EmptyPlace, "",
                  "C:\\\xf0\x9f\x98\x80.txt", "C:\\\xf0\x9f\x98\x80.DAW"}),
    [](const ::testing::TestParamInfo<TDropCase>& info) { return std::string(info.param.Name); });

TEST_F(TWin32ViewTest, FocusStartsInTheWordListFieldAndTabGoesThroughTheFiveStops) {
    Form->Show(SW_SHOWNORMAL);
    // Asserted because the walk below starts from this field.
    ASSERT_EQ(GetFocus(), Form->InputFileField);
    // The starting field comes last, so the walk also proves that Tab wraps round after five
    // stops.
    const std::vector<HWND> order = {Form->InputSelectButton, Form->OutputFileField, Form->OutputSelectButton,
                                     Form->Button1, Form->InputFileField};
    HWND at = Form->InputFileField;
    for (HWND next : order) {
        // Continues from the control really found, not from the expected one, so a wrong stop
        // shifts the comparisons after it.
        at = GetNextDlgTabItem(Form->Handle(), at, FALSE);
        EXPECT_EQ(at, next);
    }
}

TEST_F(TWin32ViewTest, ControlsSitWhereTheLayoutPutsThemScaledToTheDpi) {
    RECT client{};
    GetClientRect(Form->Handle(), &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, Form->Scale(FormLayout::FormClientWidth));
    EXPECT_EQ(client.bottom, Form->Scale(FormLayout::FormClientHeight));
    // The layout is computed at the unscaled size and each value is scaled afterwards, so a change
    // of dpi needs no other numbers here.
    const FormLayout::TLayout layout =
        FormLayout::ForClientSize(FormLayout::FormClientWidth, FormLayout::FormClientHeight);
    const std::pair<HWND, FormLayout::TRect> places[] = {
        {Form->InputFileField, layout.InputFileField},   {Form->InputSelectButton, layout.InputSelectButton},
        {Form->OutputFileField, layout.OutputFileField}, {Form->OutputSelectButton, layout.OutputSelectButton},
        {Form->Button1, layout.Button1},                 {Form->ProgressBar1, layout.ProgressBar1},
        {Form->StatusBar1, layout.StatusBar1}};
    for (const auto& [control, rect] : places) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&place), 2);
        // The control's id in the message tells which of the seven places failed.
        EXPECT_EQ(place.left, Form->Scale(rect.Left)) << GetDlgCtrlID(control);
        EXPECT_EQ(place.top, Form->Scale(rect.Top)) << GetDlgCtrlID(control);
        EXPECT_EQ(place.right - place.left, Form->Scale(rect.Width)) << GetDlgCtrlID(control);
        EXPECT_EQ(place.bottom - place.top, Form->Scale(rect.Height)) << GetDlgCtrlID(control);
    }
}

// Sends an empty message after each change, because the texts are expected on screen only once a
// message has been handled. Of two texts set before that, the later one must show, in the label
// and in the status bar alike.
TEST_F(TWin32ViewTest, StatusTextsShowOnceTheMessageInHandIsDone) {
    // A word list's line of bytes that are not UTF-8, then the last of a burst.
    Form->ShowStatus("\xff\xfe caf\xe9");
    SendMessageW(Form->Handle(), WM_NULL, 0, 0);
    wchar_t text[64] = {};
    GetWindowTextW(Form->ProgressLabel, text, 64);
    // Each of the three invalid bytes, FF, FE and the unfinished E9, becomes one replacement
    // character, and the valid text between them stays.
    EXPECT_EQ(std::wstring(text), L"\ufffd\ufffd caf\ufffd");
    Form->ShowStatus("Writing nodes");
    Form->ShowStatus("Conversion complete.");
    SendMessageW(Form->Handle(), WM_NULL, 0, 0);
    GetWindowTextW(Form->ProgressLabel, text, 64);
    EXPECT_EQ(std::wstring(text), L"Conversion complete.");
    std::vector<wchar_t> panel(64, L'\0');
    // Reads part 0 of the bar. SB_GETTEXTW takes no buffer size, so the buffer must be large
    // enough for the text.
    SendMessageW(Form->StatusBar1, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel.data()));
    EXPECT_EQ(std::wstring(panel.data()), L"Conversion complete.");
}

}  // namespace
