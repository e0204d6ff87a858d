// The Win32 window in-process: files dropped on it and on its fields, the
// tab stops and the first focus, the controls' places at 96 dpi, status
// texts of bytes that are not UTF-8, long names in the fields, the summary
// of a real conversion, and the folder the file dialogs start in.
#include <gtest/gtest.h>

#include "Win32Form.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "FormLayout.h"
#include "HelpBox.h"
#include "Text.h"

namespace dictconv::window {

namespace {

class TWin32ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            Form = std::make_unique<TForm1>(GetModuleHandleW(nullptr));
        } catch (const std::runtime_error& error) {
            if (std::getenv("DICTCONV_REQUIRE_DISPLAY") != nullptr) FAIL() << error.what();
            GTEST_SKIP() << "no display to make windows on: " << error.what();
        }
    }

    void TearDown() override { Replace(nullptr); }

    // Destroys the window and puts Next in its place. The window's end asks
    // the thread's message loop to end: the next modal loops (a file
    // dialog's, a message box's) must not take that for theirs.
    void Replace(std::unique_ptr<TForm1> next) {
        Form.reset();
        MSG quit{};
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        Form = std::move(next);
    }

    // The centre of Control in the window's client coordinates.
    POINT CentreOf(HWND control) const {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&place), 2);
        return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    }

    // Drops the file Name on the window at At, as Explorer does.
    void Drop(const std::wstring& name, POINT at) const {
        const std::size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        ASSERT_NE(memory, nullptr);
        auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
        files->pFiles = sizeof(DROPFILES);
        files->pt = at;
        files->fNC = FALSE;
        files->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), name.data(), name.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        // The window frees the drop, as it must for Explorer's.
        SendMessageW(Form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }

    // Handles the window's messages until Done says so, for 30 s at most.
    static bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(5);
        }
        return true;
    }

    static std::wstring TextOf(HWND window) {
        std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
        return text.data();
    }

    // A folder of this test's own under the temporary folder, made empty.
    static std::wstring MakeFolder(const std::wstring& name) {
        std::vector<wchar_t> temporary(MAX_PATH + 1, L'\0');
        GetTempPathW(MAX_PATH + 1, temporary.data());
        std::wstring folder = std::wstring(temporary.data()) + name;
        CreateDirectoryW(folder.c_str(), nullptr);
        return folder;
    }

    std::unique_ptr<TForm1> Form;
};

// Where a file is dropped, and what the two fields hold then.
enum class TDropTarget { EmptyPlace, WordListField, DictionaryField };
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

TEST_P(TDropTest, FillsTheFieldsAsChoosingTheFileDoes) {
    const TDropCase& drop = GetParam();
    Form->SetFieldText(TNameField::Dictionary, drop.DictionaryBefore);
    POINT at{Form->Scale(8), Form->Scale(150)};
    if (drop.Target == TDropTarget::WordListField) at = CentreOf(Form->InputFileField);
    if (drop.Target == TDropTarget::DictionaryField) at = CentreOf(Form->OutputFileField);
    Drop(drop.Dropped, at);
    EXPECT_EQ(Form->FieldText(TNameField::WordList), drop.WordList);
    EXPECT_EQ(Form->FieldText(TNameField::Dictionary), drop.Dictionary);
}

INSTANTIATE_TEST_SUITE_P(
    Win32Drops, TDropTest,
    ::testing::Values(
        TDropCase{"OnTheWindow", L"C:\\Lists\\words.txt", TDropTarget::EmptyPlace, "", "C:\\Lists\\words.txt",
                  "C:\\Lists\\words.DAW"},
        TDropCase{"OnTheWordListField", L"C:\\Lists\\words.txt", TDropTarget::WordListField, "",
                  "C:\\Lists\\words.txt", "C:\\Lists\\words.DAW"},
        TDropCase{"OnTheDictionaryField", L"C:\\Out\\mine.DAW", TDropTarget::DictionaryField, "", "",
                  "C:\\Out\\mine.DAW"},
        // The name, not the place, says which field a file fills.
        TDropCase{"WordListOnTheDictionaryField", L"C:\\Lists\\words.txt", TDropTarget::DictionaryField, "",
                  "C:\\Lists\\words.txt", "C:\\Lists\\words.DAW"},
        TDropCase{"DictionaryOnTheWindow", L"C:\\Out\\mine.daw", TDropTarget::EmptyPlace, "keep.DAW", "",
                  "C:\\Out\\mine.daw"},
        TDropCase{"DictionaryOnTheWordListField", L"C:\\Out\\mine.DAW", TDropTarget::WordListField, "", "",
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
    ASSERT_EQ(GetFocus(), Form->InputFileField);
    const std::vector<HWND> order = {Form->InputSelectButton, Form->OutputFileField, Form->OutputSelectButton,
                                     Form->Button1, Form->InputFileField};
    HWND at = Form->InputFileField;
    for (HWND next : order) {
        at = GetNextDlgTabItem(Form->Handle(), at, FALSE);
        EXPECT_EQ(at, next);
    }
}

TEST_F(TWin32ViewTest, ControlsSitWhereTheLayoutPutsThemScaledToTheDpi) {
    RECT client{};
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.right, Form->Scale(FormLayout::FormClientWidth));
    EXPECT_EQ(client.bottom, Form->Scale(FormLayout::FormClientHeight));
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
        EXPECT_EQ(place.left, Form->Scale(rect.Left)) << GetDlgCtrlID(control);
        EXPECT_EQ(place.top, Form->Scale(rect.Top)) << GetDlgCtrlID(control);
        EXPECT_EQ(place.right - place.left, Form->Scale(rect.Width)) << GetDlgCtrlID(control);
        EXPECT_EQ(place.bottom - place.top, Form->Scale(rect.Height)) << GetDlgCtrlID(control);
    }
}

// The design's place, scaled to the DPI, where the window fits on its
// monitor; else the window is moved onto the monitor's work area.
TEST_F(TWin32ViewTest, WindowStartsOnTheScreen) {
    RECT window{};
    GetWindowRect(Form->Handle(), &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT& work = monitor.rcWork;
    EXPECT_GE(window.left, work.left);
    EXPECT_GE(window.top, work.top);
    EXPECT_LE(window.right, work.right);
    EXPECT_LE(window.bottom, work.bottom);
    const int left = Form->Scale(FormLayout::FormLeft);
    const int top = Form->Scale(FormLayout::FormTop);
    const bool fits = left + (window.right - window.left) <= work.right && top + (window.bottom - window.top) <= work.bottom;
    if (fits) {
        EXPECT_EQ(window.left, left);
        EXPECT_EQ(window.top, top);
    }
    std::printf("at %d dpi the window starts at %ld, %ld (%s)\n", Form->Scale(96), window.left,
                window.top, fits ? "the design's place" : "moved onto the screen");
}

// Wider, Convert keeps to the middle of the progress bar, as the design has it.
TEST_F(TWin32ViewTest, ConvertKeepsToTheMiddleOfTheProgressBar) {
    Form->Show(SW_SHOWNORMAL);
    RECT window{};
    GetWindowRect(Form->Handle(), &window);
    for (const int wider : {0, 200, 401}) {
        SetWindowPos(Form->Handle(), nullptr, 0, 0, window.right - window.left + Form->Scale(wider),
                     window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT button{};
        RECT bar{};
        GetWindowRect(Form->Button1, &button);
        GetWindowRect(Form->ProgressBar1, &bar);
        EXPECT_LE(std::abs((button.left + button.right) - (bar.left + bar.right)), 2 * Form->Scale(1) + 1) << wider;
    }
}

TEST_F(TWin32ViewTest, StatusTextsShowOnceTheMessageInHandIsDone) {
    // A word list's line of bytes that are not UTF-8, then the last of a burst.
    Form->ShowStatus("\xff\xfe caf\xe9");
    SendMessageW(Form->Handle(), WM_NULL, 0, 0);
    wchar_t text[64] = {};
    GetWindowTextW(Form->ProgressLabel, text, 64);
    EXPECT_EQ(std::wstring(text), L"\ufffd\ufffd caf\ufffd");
    Form->ShowStatus("Writing nodes");
    Form->ShowStatus("Conversion complete.");
    SendMessageW(Form->Handle(), WM_NULL, 0, 0);
    GetWindowTextW(Form->ProgressLabel, text, 64);
    EXPECT_EQ(std::wstring(text), L"Conversion complete.");
    std::vector<wchar_t> panel(64, L'\0');
    SendMessageW(Form->StatusBar1, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel.data()));
    EXPECT_EQ(std::wstring(panel.data()), L"Conversion complete.");
}

}  // namespace

namespace {

// The longest name the dialogs give back.
constexpr std::size_t LongestName = 32768;

// The dialog box Owner has on this thread, if any.
struct TOwnedDialog {
    HWND Owner = nullptr;
    HWND Found = nullptr;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM search) {
    auto& dialog = *reinterpret_cast<TOwnedDialog*>(search);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (GetWindow(window, GW_OWNER) != dialog.Owner || std::wcscmp(className, L"#32770") != 0) return TRUE;
    dialog.Found = window;
    return FALSE;
}

// The place of the first character the field shows, and whether its last
// character is in sight.
struct TFieldView {
    int FirstVisible = 0;
    bool LastInSight = false;
};

TFieldView ViewOf(HWND field) {
    TFieldView view;
    view.FirstVisible = static_cast<int>(SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int length = GetWindowTextLengthW(field);
    const LRESULT at = SendMessageW(field, EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
    RECT client{};
    GetClientRect(field, &client);
    const int x = static_cast<short>(LOWORD(at));
    view.LastInSight = at != -1 && x >= 0 && x < client.right;
    return view;
}

TEST_F(TWin32ViewTest, NamesLongerThanTheFieldsShowTheirFileNames) {
    Form->Show(SW_SHOWNORMAL);
    const std::string longName = "C:\\" + std::string(300, 'f') + "\\words.txt";
    for (const TNameField field : {TNameField::WordList, TNameField::Dictionary}) {
        Form->SetFieldText(field, longName);
        const TFieldView view = ViewOf(field == TNameField::WordList ? Form->InputFileField : Form->OutputFileField);
        EXPECT_GT(view.FirstVisible, 0) << static_cast<int>(field);
        EXPECT_TRUE(view.LastInSight) << static_cast<int>(field);
        EXPECT_EQ(Form->FieldText(field), longName);
    }
    // A dropped word list fills both fields, each showing its file name.
    Form->SetFieldText(TNameField::Dictionary, "");
    Drop(L"C:\\" + std::wstring(300, L'g') + L"\\list.txt", POINT{Form->Scale(8), Form->Scale(150)});
    EXPECT_TRUE(ViewOf(Form->InputFileField).LastInSight);
    EXPECT_TRUE(ViewOf(Form->OutputFileField).LastInSight);
}

TEST_F(TWin32ViewTest, CompletedConversionShowsItsSummaryUnderTheStatusBar) {
    Form->Show(SW_SHOWNORMAL);
    const std::wstring folder = MakeFolder(L"Win32ViewTest-summary");
    const std::wstring list = folder + L"\\words.txt";
    {
        std::ofstream out(list.c_str(), std::ios::binary);
        out << "cat\ncats\ndog\ndogs\ncat\ncaf\xc3\xa9\n";
    }
    RECT before{};
    GetClientRect(Form->Handle(), &before);
    // Typed, the dictionary without a folder: the summary names it in full.
    SetCurrentDirectoryW(folder.c_str());
    SetWindowTextW(Form->InputFileField, list.c_str());
    SetWindowTextW(Form->OutputFileField, L"words.DAW");
    SendMessageW(Form->Button1, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Form->SummaryLabels.empty(); }));
    ASSERT_EQ(Form->SummaryLabels.size(), 4u);
    const std::wstring texts[] = {L"Wrote " + folder + L"\\words.DAW",
                                  L"Words: 5, Duplicates: 1, Records: 10, Bytes: 44",
                                  L"Warning: 1 word holds bytes outside \"a\"-\"z\"; the first is line 6: \"caf\u00e9\"",
                                  L"(a stray space or apostrophe is the usual cause)"};
    for (std::size_t line = 0; line < 4; ++line) EXPECT_EQ(TextOf(Form->SummaryLabels[line]), texts[line]) << line;
    // The status text stays as the conversion left it.
    EXPECT_EQ(TextOf(Form->ProgressLabel), L"Conversion complete.");
    std::vector<wchar_t> panel(64, L'\0');
    SendMessageW(Form->StatusBar1, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel.data()));
    EXPECT_EQ(std::wstring(panel.data()), L"Conversion complete.");
    // The window has grown by the summary's strip; the lines sit under the
    // status bar, one under the other, within the client area.
    RECT client{};
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.bottom, before.bottom + Form->Scale(FormLayout::SummaryHeight(4)));
    RECT bar{};
    GetWindowRect(Form->StatusBar1, &bar);
    int above = bar.bottom;
    for (HWND label : Form->SummaryLabels) {
        RECT place{};
        GetWindowRect(label, &place);
        EXPECT_GE(place.top, above);
        above = place.bottom;
    }
    POINT bottom{0, above};
    ScreenToClient(Form->Handle(), &bottom);
    EXPECT_LE(bottom.y, client.bottom);
    // The status bar's bottom, in client coordinates.
    const auto barBottom = [&] {
        GetWindowRect(Form->StatusBar1, &bar);
        POINT at{0, bar.bottom};
        ScreenToClient(Form->Handle(), &at);
        return at.y;
    };
    // The next conversion takes the summary away as it starts (its end is
    // a posted message, not handled yet); the window keeps its size and the
    // status bar its place, over the strip kept for the run's summary.
    const int barWithSummary = barBottom();
    SendMessageW(Form->Button1, BM_CLICK, 0, 0);
    EXPECT_TRUE(Form->SummaryLabels.empty());
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.bottom, before.bottom + Form->Scale(FormLayout::SummaryHeight(4)));
    EXPECT_EQ(barBottom(), barWithSummary);
    ASSERT_TRUE(PumpUntil([&] { return !Form->SummaryLabels.empty(); }));
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.bottom, before.bottom + Form->Scale(FormLayout::SummaryHeight(4)));
    EXPECT_EQ(barBottom(), barWithSummary);
    // A name changed takes the summary away with its strip: the window is
    // as it was before the first run, the status bar at its bottom.
    SetWindowTextW(Form->OutputFileField, L"other.DAW");
    EXPECT_TRUE(Form->SummaryLabels.empty());
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.bottom, before.bottom);
    EXPECT_EQ(barBottom(), client.bottom);
    DeleteFileW((folder + L"\\words.DAW").c_str());
    DeleteFileW(list.c_str());
}

// What the file dialog showed while it was open, and what to do with it.
struct TDialogVisit {
    std::wstring Folder;
    std::wstring Name;
    // The "Files of type" box: its entries and the one chosen.
    std::vector<std::wstring> Types;
    int Type = -1;
    std::wstring ChooseName;  // typed and taken with OK; empty: Cancel
    HWND Owner = nullptr;
    bool Seen = false;
};
TDialogVisit* CurrentVisit = nullptr;

// Runs inside the dialog's modal loop: reads its folder and name, then
// chooses or cancels.
void CALLBACK VisitDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    TDialogVisit& visit = *CurrentVisit;
    TOwnedDialog search{visit.Owner};
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.Found == nullptr || !IsWindowVisible(search.Found)) return;
    KillTimer(nullptr, timer);
    std::vector<wchar_t> text(LongestName, L'\0');
    SendMessageW(search.Found, CDM_GETFOLDERPATH, text.size(), reinterpret_cast<LPARAM>(text.data()));
    visit.Folder = text.data();
    std::fill(text.begin(), text.end(), L'\0');
    SendMessageW(search.Found, CDM_GETSPEC, text.size(), reinterpret_cast<LPARAM>(text.data()));
    visit.Name = text.data();
    if (HWND types = GetDlgItem(search.Found, cmb1)) {
        const auto count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            std::vector<wchar_t> entry(static_cast<std::size_t>(SendMessageW(types, CB_GETLBTEXTLEN, item, 0)) + 1, L'\0');
            SendMessageW(types, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(entry.data()));
            visit.Types.push_back(entry.data());
        }
        visit.Type = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
    }
    visit.Seen = true;
    if (visit.ChooseName.empty()) {
        PostMessageW(search.Found, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SendMessageW(search.Found, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(visit.ChooseName.c_str()));
    PostMessageW(search.Found, WM_COMMAND, IDOK, 0);
}

// Presses the Select button of owner's window and gives what the file
// dialog it opens showed; chooses the name choose there, or cancels.
TDialogVisit VisitFileDialog(HWND owner, HWND button, const std::wstring& choose = {}) {
    TDialogVisit visit;
    visit.ChooseName = choose;
    visit.Owner = owner;
    CurrentVisit = &visit;
    SetTimer(nullptr, 0, 50, &VisitDialog);
    SendMessageW(button, BM_CLICK, 0, 0);
    CurrentVisit = nullptr;
    EXPECT_TRUE(visit.Seen);
    return visit;
}

TEST_F(TWin32ViewTest, FileDialogsStartInTheFolderOfTheNameElseInTheLastOneUsed) {
    Form->Show(SW_SHOWNORMAL);
    const std::wstring lists = MakeFolder(L"Win32ViewTest-lists");
    const std::wstring other = MakeFolder(L"Win32ViewTest-other");
    for (const std::wstring& folder : {lists, other}) std::ofstream((folder + L"\\words.txt").c_str()) << "cat\n";
    SetCurrentDirectoryW(other.c_str());
    const auto visitDialog = [&](HWND button, const std::wstring& choose) {
        return VisitFileDialog(Form->Handle(), button, choose);
    };
    // A name in the field: its folder, its file name offered.
    SetWindowTextW(Form->InputFileField, (lists + L"\\words.txt").c_str());
    TDialogVisit visit = visitDialog(Form->InputSelectButton, L"");
    EXPECT_EQ(visit.Folder, lists);
    EXPECT_EQ(visit.Name, L"words.txt");
    // A name chosen there, both fields then emptied: the Save dialog starts
    // in the folder last used, not in the current folder.
    visit = visitDialog(Form->InputSelectButton, L"words.txt");
    EXPECT_EQ(Form->FieldText(TNameField::WordList), common::Utf8FromWide(lists + L"\\words.txt"));
    SetWindowTextW(Form->InputFileField, L"");
    SetWindowTextW(Form->OutputFileField, L"");
    visit = visitDialog(Form->OutputSelectButton, L"");
    EXPECT_EQ(visit.Folder, lists);
    EXPECT_EQ(visit.Name, L"");
    // A name whose folder is not there: the folder last used again.
    SetWindowTextW(Form->OutputFileField, L"Q:\\nowhere\\mine.DAW");
    visit = visitDialog(Form->OutputSelectButton, L"");
    EXPECT_EQ(visit.Folder, lists);
    EXPECT_EQ(visit.Name, L"mine.DAW");
    // An empty dictionary field: the name the word list gives, in its folder.
    SetWindowTextW(Form->InputFileField, (other + L"\\words.txt").c_str());
    SetWindowTextW(Form->OutputFileField, L"");
    visit = visitDialog(Form->OutputSelectButton, L"");
    EXPECT_EQ(visit.Folder, other);
    EXPECT_EQ(visit.Name, L"words.DAW");
    EXPECT_EQ(Form->FieldText(TNameField::Dictionary), "");
    for (const std::wstring& folder : {lists, other}) DeleteFileW((folder + L"\\words.txt").c_str());
}

// The "Files of type" box offers the dialog's own kind of file and all
// files, the first chosen unless the name offered is of another kind.
TEST_F(TWin32ViewTest, FileDialogsOfferTheirKindOfFileAndAllFiles) {
    Form->Show(SW_SHOWNORMAL);
    const std::wstring lists = MakeFolder(L"Win32ViewTest-types");
    for (const wchar_t* file : {L"words.txt", L"polish"}) std::ofstream((lists + L"\\" + file).c_str()) << "cat\n";
    const auto visitDialog = [&](HWND button) { return VisitFileDialog(Form->Handle(), button); };
    const std::vector<std::wstring> wordLists{L"Word lists (*.txt)", L"All files (*.*)"};
    const std::vector<std::wstring> dictionaries{L"Dictionaries (*.DAW)", L"All files (*.*)"};
    SetWindowTextW(Form->InputFileField, (lists + L"\\words.txt").c_str());
    TDialogVisit visit = visitDialog(Form->InputSelectButton);
    EXPECT_EQ(visit.Types, wordLists);
    EXPECT_EQ(visit.Type, 0);
    SetWindowTextW(Form->InputFileField, (lists + L"\\polish").c_str());
    visit = visitDialog(Form->InputSelectButton);
    EXPECT_EQ(visit.Types, wordLists);
    EXPECT_EQ(visit.Type, 1);
    EXPECT_EQ(visit.Name, L"polish");
    SetWindowTextW(Form->OutputFileField, (lists + L"\\words.DAW").c_str());
    visit = visitDialog(Form->OutputSelectButton);
    EXPECT_EQ(visit.Types, dictionaries);
    EXPECT_EQ(visit.Type, 0);
    for (const wchar_t* file : {L"words.txt", L"polish"}) DeleteFileW((lists + L"\\" + file).c_str());
}

// The menu the summary shows on a right click, found in its modal loop:
// its first item's text, and the menu closed.
std::wstring* CurrentMenuItem = nullptr;

void CALLBACK ReadMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu == nullptr || !IsWindowVisible(menu)) return;
    KillTimer(nullptr, timer);
    const auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    wchar_t text[64] = {};
    if (handle != nullptr) GetMenuStringW(handle, 0, text, 64, MF_BYPOSITION);
    *CurrentMenuItem = text;
    EndMenu();
}

std::wstring ClipboardText() {
    if (!OpenClipboard(nullptr)) return L"(no clipboard)";
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A summary line too long for the window shows its whole text in a tip; a
// right click offers to copy the summary, which puts every line whole on the
// clipboard; a changed name takes the summary away.
TEST_F(TWin32ViewTest, TheSummaryShowsCutLinesWholeInATipAndCopiesThem) {
    Form->Show(SW_SHOWNORMAL);
    const std::wstring folder = MakeFolder(L"Win32ViewTest-tips");
    const std::wstring list = folder + L"\\words.txt";
    const std::string longWord = "aalbo" + std::string(150, 'r') + "'s";
    {
        std::ofstream out(list.c_str(), std::ios::binary);
        out << "cat\n" << longWord << "\n";
    }
    SetWindowTextW(Form->InputFileField, list.c_str());
    SetWindowTextW(Form->OutputFileField, (folder + L"\\words.DAW").c_str());
    SendMessageW(Form->Button1, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Form->SummaryLabels.empty(); }));
    ASSERT_EQ(Form->SummaryLabels.size(), 4u);
    ASSERT_NE(Form->SummaryTips, nullptr);
    const std::wstring warning =
        common::WideFromUtf8("Warning: 1 word holds bytes outside \"a\"-\"z\"; the first is line 2: \"" + longWord + "\"");
    EXPECT_EQ(TextOf(Form->SummaryLabels[2]), warning);
    const auto tipOf = [&](HWND label) -> std::optional<std::wstring> {
        std::vector<wchar_t> text(4096, L'\0');
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Form->Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(label);
        tool.lpszText = text.data();
        if (!SendMessageW(Form->SummaryTips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return std::nullopt;
        SendMessageW(Form->SummaryTips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
        return std::wstring(text.data());
    };
    EXPECT_EQ(tipOf(Form->SummaryLabels[2]), warning);
    EXPECT_EQ(tipOf(Form->SummaryLabels[1]), std::nullopt);  // shown whole

    std::wstring item;
    CurrentMenuItem = &item;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ReadMenu);
    RECT place{};
    GetWindowRect(Form->SummaryLabels[2], &place);
    SendMessageW(Form->SummaryLabels[2], WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form->SummaryLabels[2]),
                 MAKELPARAM(place.left + 5, place.top + 5));
    KillTimer(nullptr, timer);
    CurrentMenuItem = nullptr;
    EXPECT_EQ(item, L"&Copy");
    SendMessageW(Form->Handle(), WM_COMMAND, TForm1::CopySummaryCommand, 0);
    std::wstring lines;
    for (HWND label : Form->SummaryLabels) lines += (lines.empty() ? L"" : L"\r\n") + TextOf(label);
    EXPECT_EQ(ClipboardText(), lines);
    EXPECT_EQ(Form->SummaryText(), lines);

    SetWindowTextW(Form->OutputFileField, (folder + L"\\other.DAW").c_str());
    EXPECT_TRUE(Form->SummaryLabels.empty());
    DeleteFileW((folder + L"\\words.DAW").c_str());
    DeleteFileW(list.c_str());
}

// From the press of Convert until the first percentage, while the list is
// read, the bar moves to and fro; at the end it is hidden, back to its
// percentages.
TEST_F(TWin32ViewTest, BusyBarWhileTheListIsRead) {
    Form->Show(SW_SHOWNORMAL);
    const std::wstring folder = MakeFolder(L"Win32ViewTest-busy");
    const std::wstring list = folder + L"\\words.txt";
    std::ofstream(list.c_str(), std::ios::binary) << "cat\ndog\n";
    SetWindowTextW(Form->InputFileField, list.c_str());
    SetWindowTextW(Form->OutputFileField, (folder + L"\\words.DAW").c_str());
    const auto marquee = [&] { return (GetWindowLongPtrW(Form->ProgressBar1, GWL_STYLE) & PBS_MARQUEE) != 0; };
    SendMessageW(Form->Button1, BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowVisible(Form->ProgressBar1));
    EXPECT_TRUE(marquee());
    ASSERT_TRUE(PumpUntil([&] { return !Form->SummaryLabels.empty(); }));
    EXPECT_FALSE(IsWindowVisible(Form->ProgressBar1));
    EXPECT_FALSE(marquee());
    DeleteFileW((folder + L"\\words.DAW").c_str());
    DeleteFileW(list.c_str());
}

// The help box lays its options out as a table: what each does starts at
// one place for every row, past the longest names; "/?" is among them.
TEST_F(TWin32ViewTest, HelpBoxShowsTheOptionsAsATable) {
    bool seen = false;
    std::vector<RECT> names;
    std::vector<RECT> meanings;
    std::wstring firstNames;
    std::wstring paragraphs;
    const auto read = [&](HWND box) {
        seen = IsWindowVisible(box) != 0;
        for (int row = 0; GetDlgItem(box, HelpBoxNames + row) != nullptr; ++row) {
            for (auto& [id, places] : {std::pair{HelpBoxNames + row, &names}, std::pair{HelpBoxMeanings + row, &meanings}}) {
                RECT place{};
                GetWindowRect(GetDlgItem(box, id), &place);
                places->push_back(place);
            }
        }
        firstNames = TextOf(GetDlgItem(box, HelpBoxNames));
        for (int id = HelpBoxParagraphs; GetDlgItem(box, id) != nullptr; ++id) paragraphs += TextOf(GetDlgItem(box, id)) + L"\n";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
    ShowHelpBox(Form->Handle(), "Dictionary Converter", WindowArguments::HelpParts(), "The last paragraph.", read);
    ASSERT_TRUE(seen);
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(meanings.size(), 2u);
    EXPECT_EQ(firstNames, L"-h, --help, /?");
    EXPECT_EQ(meanings[0].left, meanings[1].left);
    for (const RECT& name : names) EXPECT_LT(name.right, meanings[0].left);
    EXPECT_GT(names[1].top, names[0].top);
    EXPECT_EQ(paragraphs.rfind(L"Usage: dictconv [OPTION]... [WORDLIST]\n", 0), 0u);
    EXPECT_NE(paragraphs.find(L"The last paragraph.\nExit status: "), std::wstring::npos);
}

// How a run ends while the stop question is open, and what the window does.
struct TEndCase {
    const char* Name;
    const char* LastLine;  // after a long list of words
    bool Fails;
};

void PrintTo(const TEndCase& end, std::ostream* out) { *out << end.Name; }

// What the boxes did while the test waited: the stop question (owned by the
// window) and the "Application Error" box (owned by none).
struct TBoxWatch {
    HWND Owner = nullptr;
    // Set once the question shows: the run may end from then on.
    std::atomic<bool>* Release = nullptr;
    bool QuestionSeen = false;
    bool ErrorSeen = false;
    bool BothAtOnce = false;
    bool QuestionLeftOpen = false;
    int Ticks = 0;
};
TBoxWatch* CurrentWatch = nullptr;

std::wstring CaptionOf(HWND window) {
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    return caption;
}

// Runs inside the boxes' modal loops every 10 ms. A question still open
// after 20 s is answered No, as the user would, so that the test goes on.
void CALLBACK WatchBoxes(HWND, UINT, UINT_PTR, DWORD) {
    TBoxWatch& watch = *CurrentWatch;
    TOwnedDialog question{watch.Owner};
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&question));
    TOwnedDialog error{nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&error));
    if (error.Found != nullptr && CaptionOf(error.Found) != L"Application Error") error.Found = nullptr;
    watch.QuestionSeen = watch.QuestionSeen || question.Found != nullptr;
    if (question.Found != nullptr) *watch.Release = true;
    watch.ErrorSeen = watch.ErrorSeen || error.Found != nullptr;
    watch.BothAtOnce = watch.BothAtOnce || (question.Found != nullptr && error.Found != nullptr);
    if (question.Found != nullptr && ++watch.Ticks > 2000) {
        watch.QuestionLeftOpen = true;
        PostMessageW(question.Found, WM_COMMAND, IDNO, 0);
    }
    if (error.Found != nullptr) PostMessageW(error.Found, WM_COMMAND, IDOK, 0);
}

// A worker that holds its conversion at the first line it shows, once
// queued, until Release is set or a stop is asked (a minute at most, so that
// a failing test still ends).
class THeldWorker : public TConvertWorker {
public:
    THeldWorker(TConverterCore& core, const std::atomic<bool>& release) : TConvertWorker(core), Release_(release) {}

protected:
    void StatusQueued(const std::string& /*text*/) override {
        if (std::exchange(Held_, true)) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Release_ && !StopRequested() && std::chrono::steady_clock::now() < deadline) Sleep(1);
    }

private:
    const std::atomic<bool>& Release_;
    bool Held_ = false;
};

// The window with a held worker.
class THeldForm : public TForm1 {
public:
    using TForm1::TForm1;
    std::atomic<bool> Release{false};

    std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& core) override {
        return std::make_unique<THeldWorker>(core, Release);
    }
};

class TEndDuringQuestionTest : public TWin32ViewTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(TEndDuringQuestionTest, TheRunsEndClosesTheStopQuestion) {
    const TEndCase& end = GetParam();
    // The run is held at its first line until the question shows, so that
    // it is running when the window is asked to close and ends while the
    // question is open.
    auto held = std::make_unique<THeldForm>(GetModuleHandleW(nullptr));
    std::atomic<bool>& release = held->Release;
    Replace(std::move(held));
    Form->Show(SW_SHOWNORMAL);
    const std::wstring folder = MakeFolder(L"Win32ViewTest-question");
    const std::wstring list = folder + L"\\long.txt";
    const std::wstring dictionary = folder + L"\\long.DAW";
    {
        std::ofstream out(list.c_str(), std::ios::binary);
        for (int word = 0; word < 1000; ++word) out << 'w' << word << '\n';
        out << end.LastLine << '\n';
    }
    SetWindowTextW(Form->InputFileField, list.c_str());
    SetWindowTextW(Form->OutputFileField, dictionary.c_str());
    TBoxWatch watch;
    watch.Owner = Form->Handle();
    watch.Release = &release;
    CurrentWatch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &WatchBoxes);
    SendMessageW(Form->Button1, BM_CLICK, 0, 0);
    // Alt+F4 while the conversion runs: the question, until the run's end.
    SendMessageW(Form->Handle(), WM_CLOSE, 0, 0);
    if (end.Fails) EXPECT_TRUE(PumpUntil([&] { return Form->Handle() == nullptr; }));
    else EXPECT_TRUE(PumpUntil([&] { return !Form->SummaryLabels.empty(); }));
    KillTimer(nullptr, timer);
    CurrentWatch = nullptr;
    EXPECT_TRUE(watch.QuestionSeen);
    EXPECT_FALSE(watch.QuestionLeftOpen);
    EXPECT_FALSE(watch.BothAtOnce);
    EXPECT_EQ(watch.ErrorSeen, end.Fails);
    // Completed, the window stays, with the dictionary written; failed, the
    // error box alone ended it.
    if (!end.Fails) {
        EXPECT_TRUE(IsWindow(Form->Handle()));
        EXPECT_NE(GetFileAttributesW(dictionary.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    DeleteFileW(dictionary.c_str());
    DeleteFileW(list.c_str());
}

INSTANTIATE_TEST_SUITE_P(Win32StopQuestion, TEndDuringQuestionTest,
                         ::testing::Values(TEndCase{"Completes", "last", false},
                                           TEndCase{"Fails", "bad\x01line", true}),
                         [](const ::testing::TestParamInfo<TEndCase>& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace dictconv::window
