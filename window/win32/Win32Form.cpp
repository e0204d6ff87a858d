// The Win32 window: controls, layout by DPI, dialogs, dropped files, keys,
// and the messages that bring the worker's calls onto the window's thread.
#include "Win32Form.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Text.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

constexpr wchar_t WindowClassName[] = L"TForm1";

// Control identifiers: none is IDOK or IDCANCEL, which the dialog keys send.
enum : int {
    IdLabel1 = 101,
    IdInputFileField,
    IdInputSelectButton,
    IdLabel2,
    IdOutputFileField,
    IdOutputSelectButton,
    IdButton1,
    IdProgressLabel,
    IdProgressBar1,
    IdStatusBar1,
    // The summary's menu item: its lines, whole, onto the clipboard.
    IdCopySummary = TForm1::CopySummaryCommand,
    IdFirstSummaryLabel = 201,
};

// Posted to the window: run the calls PostToUiThread queued; show the error box.
constexpr UINT WmRunPosted = WM_APP + 1;
constexpr UINT WmShowError = WM_APP + 2;
// The timer that runs posted calls once waiting input and painting are done.
constexpr UINT_PTR PostedTimer = 1;

// The design's font: 8 points of the dialog font ("MS Shell Dlg 2", which the
// system maps to its dialog face: Tahoma, or Segoe UI where so configured).
constexpr int FontPoints = 8;
constexpr wchar_t FontFace[] = L"MS Shell Dlg 2";

// The longest name the dialogs return: the longest path Windows takes.
constexpr DWORD LongestPath = 32768;

// The scaling functions of Windows 10 (1607 and later), looked up where the
// system has them; older systems scale to the system's DPI.
struct TDpiFunctions {
    UINT(WINAPI* GetDpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* AdjustWindowRectExForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename TFunction>
void LookUp(HMODULE module, const char* name, TFunction& function) {
    // The cast from FARPROC is the documented way to call what GetProcAddress finds.
#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
#endif
    function = reinterpret_cast<TFunction>(GetProcAddress(module, name));
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif
}

const TDpiFunctions& DpiFunctions() {
    static const TDpiFunctions functions = [] {
        TDpiFunctions found;
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
            LookUp(user32, "GetDpiForWindow", found.GetDpiForWindow);
            LookUp(user32, "AdjustWindowRectExForDpi", found.AdjustWindowRectExForDpi);
        }
        return found;
    }();
    return functions;
}

UINT WindowDpi(HWND window) {
    if (DpiFunctions().GetDpiForWindow) {
        if (const UINT dpi = DpiFunctions().GetDpiForWindow(window)) return dpi;
    }
    const TScreenDc dc(GetDC(nullptr));
    const int dpi = dc ? GetDeviceCaps(dc.Get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    RECT rect{0, 0, width, height};
    if (DpiFunctions().AdjustWindowRectExForDpi) DpiFunctions().AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
    else AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

// A search for the message box that Owner has on this thread.
struct TOwnedBox {
    HWND Owner = nullptr;
    HWND Found = nullptr;
};

BOOL CALLBACK FindOwnedBox(HWND window, LPARAM search) {
    auto& box = *reinterpret_cast<TOwnedBox*>(search);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (GetWindow(window, GW_OWNER) != box.Owner || std::wcscmp(className, L"#32770") != 0) return TRUE;
    box.Found = window;
    return FALSE;
}

// The file name of name, without its folder.
std::wstring FileNameOf(const std::wstring& name) {
    const std::size_t slash = name.find_last_of(L"\\/");
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

// A caption with its Alt key marked: "&Convert".
std::wstring WithKey(const char* caption, char key) { return common::WideFromUtf8(WindowTexts::WithAccessKey(caption, key)); }

// The filters of the file dialogs' "Files of type" box, each a name and a
// pattern, two nulls at the end.
constexpr wchar_t WordListFilter[] = L"Word lists (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
constexpr wchar_t DictionaryFilter[] = L"Dictionaries (*.DAW)\0*.DAW\0All files (*.*)\0*.*\0";

// True when name's extension is extension ("TXT"), in any case.
bool HasExtension(const std::wstring& name, std::string_view extension) {
    const std::wstring wanted = L"." + common::WideFromUtf8(extension);
    return name.size() >= wanted.size() &&
           CompareStringOrdinal(name.c_str() + (name.size() - wanted.size()), static_cast<int>(wanted.size()),
                                wanted.c_str(), static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

// Puts text on the clipboard as Unicode text; nothing happens when the
// clipboard cannot be had.
void CopyToClipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* copy = GlobalLock(memory)) {
            std::memcpy(copy, text.c_str(), bytes);
            GlobalUnlock(memory);
            // The clipboard owns it from here.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

}  // namespace

TForm1::TForm1(HINSTANCE instance) : Instance_(instance) {
    LargeIcon_.Reset(
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                      GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)));
    SmallIcon_.Reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                   LR_DEFAULTCOLOR)));
    // A dialog's window class, so that the dialog manager gives the window
    // the keys and focus handling of a dialog box.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TForm1::WindowProc;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = instance;
    windowClass.hIcon = LargeIcon_.Get();
    windowClass.hIconSm = SmallIcon_.Get();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClassName;
    RegisterClassExW(&windowClass);

    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
    const std::wstring caption = common::WideFromUtf8(WindowTexts::Caption);
    Handle_ = CreateWindowExW(exStyle, WindowClassName, caption.c_str(), style, FormLayout::FormLeft,
                              FormLayout::FormTop, FormLayout::FormClientWidth, FormLayout::FormClientHeight, nullptr,
                              nullptr, instance, this);
    if (Handle_ == nullptr) throw std::runtime_error("The window could not be created");
    try {
        {
            const std::lock_guard<std::mutex> guard(PostedLock_);
            PostTarget_ = Handle_;
        }
        Core_ = std::make_unique<TConverterCore>(*this);
        Dpi_ = WindowDpi(Handle_);
        CreateControls();
        ApplyFont();
        SizeToDesign(false);
    } catch (...) {
        // No destructor runs for a half-made form: the window, which points
        // at it, must not outlive it.
        DestroyWindow(Handle_);
        throw;
    }
}

TForm1::~TForm1() {
    if (Handle_ != nullptr) DestroyWindow(Handle_);
    Core_.reset();
}

void TForm1::Show(int cmdShow) {
    ShowWindow(Handle_, cmdShow);
    UpdateWindow(Handle_);
    SetFocus(InputFileField);
}

bool TForm1::PreTranslateMessage(MSG& message) {
    return Handle_ != nullptr && IsDialogMessageW(Handle_, &message) != 0;
}

int TForm1::Scale(int value) const { return MulDiv(value, static_cast<int>(Dpi_), USER_DEFAULT_SCREEN_DPI); }

void TForm1::CreateControls() {
    const auto make = [this](DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, int id) {
        HWND control = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                       Handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance_, nullptr);
        if (control == nullptr) throw std::runtime_error("A control of the window could not be created");
        return control;
    };
    // Made in tab order; each label just before its field, so that its Alt
    // key and screen readers find the field. Only the tab stops 0-4 take the
    // focus by Tab.
    Label1 = make(0, WC_STATICW, WithKey(WindowTexts::WordListLabel, WindowTexts::WordListKey), SS_RIGHT, IdLabel1);
    InputFileField = make(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, IdInputFileField);
    InputSelectButton = make(0, WC_BUTTONW, common::WideFromUtf8(WindowTexts::SelectCaption),
                             WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, IdInputSelectButton);
    Label2 = make(0, WC_STATICW, WithKey(WindowTexts::DictionaryLabel, WindowTexts::DictionaryKey), SS_RIGHT, IdLabel2);
    OutputFileField = make(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, IdOutputFileField);
    OutputSelectButton = make(0, WC_BUTTONW, common::WideFromUtf8(WindowTexts::SelectCaption),
                              WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, IdOutputSelectButton);
    Button1 = make(0, WC_BUTTONW, WithKey(WindowTexts::ConvertCaption, WindowTexts::ConvertKey),
                   WS_TABSTOP | BS_DEFPUSHBUTTON | BS_NOTIFY, IdButton1);
    ProgressLabel = make(0, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, IdProgressLabel);
    ProgressBar1 = make(0, PROGRESS_CLASSW, L"", 0, IdProgressBar1);
    ShowWindow(ProgressBar1, SW_HIDE);
    SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
    SendMessageW(ProgressBar1, PBM_SETPOS, 0, 0);
    // Placed by the layout, not by the bar itself; one panel over its width.
    StatusBar1 = make(0, STATUSCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, IdStatusBar1);
    int panelRight = -1;
    SendMessageW(StatusBar1, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&panelRight));
    // The summary's lines show their whole text in a tip when cut.
    SummaryTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle_, nullptr,
                                  Instance_, nullptr);
    if (SummaryTips == nullptr) throw std::runtime_error("A control of the window could not be created");
    SendMessageW(InputFileField, EM_SETLIMITTEXT, LongestPath, 0);
    SendMessageW(OutputFileField, EM_SETLIMITTEXT, LongestPath, 0);
    SendMessageW(Handle_, DM_SETDEFID, IdButton1, 0);
}

void TForm1::ApplyFont() {
    TFontHandle font(CreateFontW(-MulDiv(FontPoints, static_cast<int>(Dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                 FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, FontFace));
    if (!font) return;
    for (HWND control : {Label1, Label2, ProgressLabel, InputFileField, InputSelectButton, OutputFileField,
                         OutputSelectButton, Button1, StatusBar1, ProgressBar1, SummaryTips})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    for (HWND label : SummaryLabels) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    // The controls hold the old font until they have the new one.
    Font_ = std::move(font);
}

int TForm1::TextWidth(const std::wstring& text) const {
    if (text.empty()) return 0;
    // The screen's, which its owner releases as it must.
    const TScreenDc dc(GetDC(nullptr));
    if (!dc) return 0;
    const TSelectedObject selected(dc.Get(), Font_.Get());
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void TForm1::Layout() {
    if (StatusBar1 == nullptr) return;
    RECT client{};
    GetClientRect(Handle_, &client);
    // The layout is in the design's pixels, at 96 dpi.
    const int summaryLines = SummaryRows_;
    const FormLayout::TLayout layout = FormLayout::ForClientSize(
        MulDiv(client.right, USER_DEFAULT_SCREEN_DPI, static_cast<int>(Dpi_)),
        MulDiv(client.bottom, USER_DEFAULT_SCREEN_DPI, static_cast<int>(Dpi_)), summaryLines);
    // Each control is drawn anew at its new place and size: none of them
    // redraws the whole of itself when it grows (the status bar keeps the
    // edge of its panel at its old width), and the bits the system would
    // copy along with a moved control are those of a window that is itself
    // being resized (a Select button comes out blank).
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    const auto place = [this](HDWP& positions, HWND control, const FormLayout::TRect& at, int width) {
        if (positions == nullptr) return;
        positions = DeferWindowPos(positions, control, nullptr, Scale(at.Left), Scale(at.Top), width,
                                   Scale(at.Height), flags);
    };
    // A label whose caption is wider in this font than in the design's
    // grows to the left: its right edge stays next to its field.
    const auto placeLabel = [&](HDWP& positions, HWND label, const FormLayout::TRect& at) {
        std::wstring caption = WindowText(label);
        caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
        const int width = std::max(Scale(at.Width), TextWidth(caption));
        const int right = Scale(at.Left + at.Width);
        if (positions == nullptr) return;
        positions = DeferWindowPos(positions, label, nullptr, std::max(right - width, 0), Scale(at.Top), width,
                                   Scale(at.Height), flags);
    };
    HDWP positions = BeginDeferWindowPos(10 + static_cast<int>(SummaryLabels.size()));
    placeLabel(positions, Label1, layout.Label1);
    placeLabel(positions, Label2, layout.Label2);
    // ProgressLabel's text starts at its left edge and may grow to the
    // client's right edge; the control spans that width from the start, so
    // that a new text never has to be drawn into a control being resized.
    place(positions, ProgressLabel, layout.ProgressLabel, std::max<int>(client.right - Scale(layout.ProgressLabel.Left), 0));
    for (const auto& [control, at] : {std::pair{InputFileField, layout.InputFileField},
                                      std::pair{InputSelectButton, layout.InputSelectButton},
                                      std::pair{OutputFileField, layout.OutputFileField},
                                      std::pair{OutputSelectButton, layout.OutputSelectButton},
                                      std::pair{Button1, layout.Button1}, std::pair{ProgressBar1, layout.ProgressBar1}})
        place(positions, control, at, Scale(at.Width));
    // The status bar takes the client's full width and keeps to its bottom,
    // or to the top of the summary's strip, whatever rounding the scaling
    // makes; the summary's lines keep to the bottom likewise.
    const int summaryTop = client.bottom - Scale(FormLayout::SummaryHeight(summaryLines));
    if (positions != nullptr)
        positions = DeferWindowPos(positions, StatusBar1, nullptr, 0, summaryTop - Scale(layout.StatusBar1.Height),
                                   client.right, Scale(layout.StatusBar1.Height), flags);
    for (int line = 0; line < static_cast<int>(SummaryLabels.size()); ++line) {
        if (positions == nullptr) break;
        const int top = summaryTop + Scale(layout.Summary.Top - (layout.StatusBar1.Top + layout.StatusBar1.Height) +
                                           line * FormLayout::SummaryLineHeight);
        positions = DeferWindowPos(positions, SummaryLabels[static_cast<std::size_t>(line)], nullptr,
                                   Scale(layout.Summary.Left), top,
                                   std::max<int>(client.right - 2 * Scale(layout.Summary.Left), 0),
                                   Scale(FormLayout::SummaryLineHeight), flags);
    }
    if (positions != nullptr) EndDeferWindowPos(positions);
    UpdateSummaryTips();
}

void TForm1::UpdateSummaryTips() {
    if (SummaryTips == nullptr) return;
    for (std::size_t line = 0; line < SummaryLabels.size(); ++line) {
        const HWND label = SummaryLabels[line];
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = Handle_;
        tool.uId = reinterpret_cast<UINT_PTR>(label);
        RECT place{};
        GetClientRect(label, &place);
        const bool cut = TextWidth(Summary_[line]) > place.right;
        const bool present = SendMessageW(SummaryTips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
        tool.lpszText = const_cast<wchar_t*>(Summary_[line].c_str());
        if (cut && !present) SendMessageW(SummaryTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        else if (cut) SendMessageW(SummaryTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        else if (present) SendMessageW(SummaryTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // A tip as wide as the screen's half, lines broken beyond.
    SendMessageW(SummaryTips, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
}

std::wstring TForm1::SummaryText() const {
    std::wstring text;
    for (const std::wstring& line : Summary_) {
        if (!text.empty()) text += L"\r\n";
        text += line;
    }
    return text;
}

void TForm1::ShowSummaryMenu(POINT at) {
    TMenuHandle menu(CreatePopupMenu());
    if (!menu) return;
    const std::wstring copy = common::WideFromUtf8(WindowTexts::WithAccessKey(WindowTexts::CopyCaption, WindowTexts::CopyKey));
    AppendMenuW(menu.Get(), MF_STRING, IdCopySummary, copy.c_str());
    // From the keyboard (Shift+F10) the menu opens under the summary's first line.
    if (at.x == -1 && at.y == -1 && !SummaryLabels.empty()) {
        RECT place{};
        GetWindowRect(SummaryLabels.front(), &place);
        at = {place.left, place.bottom};
    }
    TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle_, nullptr);
}

SIZE TForm1::SmallestWindowSize() const {
    const RECT frame = WindowRectForClient(
        Scale(FormLayout::FormClientWidth),
        Scale(FormLayout::FormClientHeight + FormLayout::SummaryHeight(SummaryRows_)),
        static_cast<DWORD>(GetWindowLongPtrW(Handle_, GWL_STYLE)),
        static_cast<DWORD>(GetWindowLongPtrW(Handle_, GWL_EXSTYLE)), Dpi_);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void TForm1::SizeToDesign(bool keepPlace) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Handle_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(Handle_, GWL_EXSTYLE));
    const RECT frame = WindowRectForClient(Scale(FormLayout::FormClientWidth), Scale(FormLayout::FormClientHeight),
                                           style, exStyle, Dpi_);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (keepPlace) flags |= SWP_NOMOVE;
    // The design's place, scaled, where the window fits on the monitor
    // there; else moved onto that monitor's work area.
    FormLayout::TRect place{Scale(FormLayout::FormLeft), Scale(FormLayout::FormTop), frame.right - frame.left,
                            frame.bottom - frame.top};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{place.Left, place.Top}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT& work = monitor.rcWork;
        place = FormLayout::PlaceOnScreen(place, {work.left, work.top, work.right - work.left, work.bottom - work.top});
    }
    SetWindowPos(Handle_, nullptr, place.Left, place.Top, place.Width, place.Height, flags);
    Layout();
}

HWND TForm1::FieldWindow(TNameField field) const {
    return field == TNameField::WordList ? InputFileField : OutputFileField;
}

std::string TForm1::FieldText(TNameField field) const { return common::Utf8FromWide(WindowText(FieldWindow(field))); }

void TForm1::SetFieldText(TNameField field, const std::string& name) {
    const HWND edit = FieldWindow(field);
    SetWindowTextW(edit, common::WideFromUtf8(name).c_str());
    // A name longer than the field shows its end, the file name, with the
    // caret after it, as when it has just been typed.
    const int length = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

std::optional<std::string> TForm1::ExecuteFileDialog(TNameField field, std::string_view defaultExtension) {
    const bool open = field == TNameField::WordList;
    const std::wstring extension = common::WideFromUtf8(defaultExtension);
    std::vector<wchar_t> name(LongestPath, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Handle_;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = LongestPath;
    dialog.lpstrDefExt = extension.c_str();
    // The dialog starts in the core's folder for the field, the field's file
    // name offered in it. A folder and name in lpstrFile is what the system
    // starts in before any folder it remembers of its own.
    const std::wstring folder = common::WideFromUtf8(Core_->DialogFolder(field));
    const std::wstring fileName = FileNameOf(common::WideFromUtf8(Core_->DialogName(field)));
    if (!folder.empty()) {
        std::wstring start = folder;
        if (start.back() != L'\\') start += L'\\';
        start += fileName;
        if (!fileName.empty() && start.size() < name.size()) std::copy(start.begin(), start.end(), name.begin());
        else dialog.lpstrInitialDir = folder.c_str();
    }
    // The dialog's own kind of file first; all files for a name of another
    // kind, which would be hidden else, as a word list may have any
    // extension or none.
    dialog.lpstrFilter = open ? WordListFilter : DictionaryFilter;
    dialog.nFilterIndex = fileName.empty() || HasExtension(fileName, defaultExtension) ? 1 : 2;
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_DONTADDTORECENT;
    dialog.Flags |= open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;
    const BOOL chosen = open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    return common::Utf8FromWide(name.data());
}

void TForm1::ShowWarning(const std::string& text, TNameField field) {
    MessageBoxW(Handle_, common::WideFromUtf8(text).c_str(), common::WideFromUtf8(WindowTexts::Caption).c_str(),
                MB_OK | MB_ICONWARNING);
    SendMessageW(Handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FieldWindow(field)), TRUE);
}

bool TForm1::AskYesNo(const std::string& text) {
    QuestionShown_ = true;
    const int answer = MessageBoxW(Handle_, common::WideFromUtf8(text).c_str(), common::WideFromUtf8(WindowTexts::Caption).c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    QuestionShown_ = false;
    return answer == IDYES;
}

void TForm1::CloseQuestion() {
    if (!QuestionShown_) return;
    TOwnedBox box{Handle_};
    EnumThreadWindows(GetCurrentThreadId(), &FindOwnedBox, reinterpret_cast<LPARAM>(&box));
    // As if No had been pressed: the box's MessageBoxW returns IDNO.
    if (box.Found != nullptr) EndDialog(box.Found, IDNO);
}

void TForm1::ShowStatus(const std::string& text) {
    // The screen shows only the last text of those applied between two
    // turns of the message loop: the controls get it once the message in
    // hand is handled (DrawStatus), so that a burst of texts costs no more
    // than one.
    ProgressText_ = common::WideFromUtf8(text);
    StatusDrawn_ = false;
}

void TForm1::DrawStatus() {
    if (StatusDrawn_ || StatusBar1 == nullptr) return;
    StatusDrawn_ = true;
    SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(ProgressText_.c_str()));
    SetWindowTextW(ProgressLabel, ProgressText_.c_str());
}

void TForm1::ShowProgress(std::int32_t percent) {
    if (percent < 0) {
        ShowWindow(ProgressBar1, SW_HIDE);
        return;
    }
    SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(std::min(percent, 100)), 0);
    ShowWindow(ProgressBar1, SW_SHOWNA);
}

void TForm1::ShowBusy(bool busy) {
    // A bar that moves to and fro: the marquee style, on only while busy.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(ProgressBar1, GWL_STYLE));
    if (busy) {
        SetWindowLongPtrW(ProgressBar1, GWL_STYLE, static_cast<LONG_PTR>(style | PBS_MARQUEE));
        SendMessageW(ProgressBar1, PBM_SETMARQUEE, TRUE, 0);
        ShowWindow(ProgressBar1, SW_SHOWNA);
        return;
    }
    ShowWindow(ProgressBar1, SW_HIDE);
    SendMessageW(ProgressBar1, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(ProgressBar1, GWL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(PBS_MARQUEE)));
    SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
}

void TForm1::ShowSummary(const std::vector<std::string>& lines) {
    // The smallest size with the summary's strip as it has been until now.
    const SIZE smallestBefore = SmallestWindowSize();
    const int rowsBefore = SummaryRows_;
    for (HWND label : SummaryLabels) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Handle_;
        tool.uId = reinterpret_cast<UINT_PTR>(label);
        if (SummaryTips != nullptr) SendMessageW(SummaryTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        DestroyWindow(label);
    }
    SummaryLabels.clear();
    Summary_.clear();
    int id = IdFirstSummaryLabel;
    for (const std::string& line : lines) {
        // The first line names the dictionary: too long for the window, it
        // keeps its file name and loses letters in the middle of the path.
        // SS_NOTIFY: the line takes the mouse, for its tip and its menu.
        const DWORD ellipsis = SummaryLabels.empty() ? SS_PATHELLIPSIS : SS_ENDELLIPSIS;
        Summary_.push_back(common::WideFromUtf8(line));
        HWND label = CreateWindowExW(0, WC_STATICW, Summary_.back().c_str(),
                                     WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_NOTIFY | ellipsis, 0, 0, 0, 0,
                                     Handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), Instance_, nullptr);
        if (label == nullptr) throw std::runtime_error("A control of the window could not be created");
        SummaryLabels.push_back(label);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(Font_.Get()), FALSE);
    }
    // The window grows when the summary needs more room than it has. Gone
    // as a run starts, the summary leaves its strip for that run's summary,
    // so that neither the window nor its status bar jumps at each
    // conversion; gone because a name changed, it takes its strip with it:
    // the window shrinks back by the strip's height, as far as its smallest
    // size, and the status bar keeps to its bottom.
    if (!lines.empty()) SummaryRows_ = static_cast<int>(lines.size());
    else if (!Core_->IsConverting()) SummaryRows_ = 0;
    RECT window{};
    GetWindowRect(Handle_, &window);
    const SIZE smallest = SmallestWindowSize();
    int height = window.bottom - window.top;
    if (rowsBefore > 0 && SummaryRows_ == 0) height -= smallestBefore.cy - smallest.cy;
    height = std::max<int>(height, smallest.cy);
    if (!IsZoomed(Handle_) && !IsIconic(Handle_) && height != window.bottom - window.top)
        SetWindowPos(Handle_, nullptr, 0, 0, window.right - window.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

void TForm1::SetConvertEnabled(bool enabled) {
    if (!enabled) {
        // A disabled button that keeps the focus takes the keys nowhere; the
        // window holds the focus instead, and the button gets it back.
        ButtonHadFocus_ = GetFocus() == Button1;
        EnableWindow(Button1, FALSE);
        if (ButtonHadFocus_) SetFocus(Handle_);
        return;
    }
    EnableWindow(Button1, TRUE);
    if (ButtonHadFocus_ && GetFocus() == Handle_) SendMessageW(Handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Button1), TRUE);
    ButtonHadFocus_ = false;
}

void TForm1::ShowFatalError(const std::string& text, const std::exception_ptr& /*error*/) {
    if (FatalText_) return;
    FatalText_ = common::WideFromUtf8(text);
    // Shown from the message loop, once the core's call has returned.
    PostMessageW(Handle_, WmShowError, 0, 0);
}

void TForm1::ShowErrorBox() {
    // No owner window: the window stays as it is, answering, behind the box.
    MessageBoxW(nullptr, FatalText_->c_str(), common::WideFromUtf8(WindowTexts::ErrorBoxTitle).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    // The box alone ends the program, and with the core's exit code.
    if (Handle_ != nullptr) DestroyWindow(Handle_);
    else PostQuitMessage(ExitCode());
}

int TForm1::ExitCode() const {
    // An error that escaped a message handler ends the program as a failed
    // conversion does, though the core did not see it.
    return FatalText_ ? std::max(Core_->ExitCode(), 1) : Core_->ExitCode();
}

void TForm1::HandleException(const std::exception_ptr& error) {
    if (FatalText_) return;
    ShowFatalError(ErrorText(error, ModuleName()), error);
}

std::string TForm1::ModuleName() const {
    std::vector<wchar_t> path(LongestPath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), LongestPath);
    std::wstring name(path.data(), std::min<DWORD>(length, LongestPath));
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    return common::Utf8FromWide(name);
}

void TForm1::PostToUiThread(std::function<void()> call) {
    const std::lock_guard<std::mutex> guard(PostedLock_);
    // Once the window is gone the calls are dropped, as the core expects.
    if (PostTarget_ == nullptr) return;
    Posted_.push_back(std::move(call));
    if (!std::exchange(RoundPending_, true)) PostMessageW(PostTarget_, WmRunPosted, 0, 0);
}

void TForm1::RunPostedCalls() {
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard<std::mutex> guard(PostedLock_);
        calls.swap(Posted_);
    }
    try {
        for (std::function<void()>& call : calls) {
            if (Handle_ == nullptr) break;
            call();
        }
    } catch (...) {
        // The error ends the program; the calls left are dropped.
        const std::lock_guard<std::mutex> guard(PostedLock_);
        RoundPending_ = false;
        throw;
    }
    const std::lock_guard<std::mutex> guard(PostedLock_);
    if (Posted_.empty() || PostTarget_ == nullptr) {
        RoundPending_ = false;
        return;
    }
    // Posted messages come before input and painting: with input or
    // painting waiting, the next round waits for a timer, which comes after them.
    if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) != 0) SetTimer(PostTarget_, PostedTimer, USER_TIMER_MINIMUM, nullptr);
    else PostMessageW(PostTarget_, WmRunPosted, 0, 0);
}

void TForm1::SetDefaultButton(HWND button) {
    SendMessageW(Handle_, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(button != nullptr ? button : Button1)), 0);
}

void TForm1::FileDropped(HDROP drop) {
    const TDropHandle owned(drop);
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return;
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    name.resize(DragQueryFileW(drop, 0, name.data(), length + 1));
    // Wherever it lands, its name says which field it fills.
    Core_->DroppedFile(common::Utf8FromWide(name));
}

void TForm1::Command(int id, int code) {
    switch (id) {
        case IdInputSelectButton:
        case IdOutputSelectButton:
        case IdButton1:
            if (code == BN_SETFOCUS) {
                // As in a dialog box: the focused button is the one Enter presses.
                SetDefaultButton(GetDlgItem(Handle_, id));
                return;
            }
            if (code == BN_KILLFOCUS) {
                SetDefaultButton(nullptr);
                return;
            }
            if (code != BN_CLICKED) return;
            if (id == IdInputSelectButton) Core_->InputSelectButtonClick();
            else if (id == IdOutputSelectButton) Core_->OutputSelectButtonClick();
            else if (IsWindowEnabled(Button1)) Core_->Button1Click();
            return;
        case IdInputFileField:
        case IdOutputFileField:
            if (code == EN_CHANGE) Core_->FieldChanged();
            return;
        case IdCopySummary:
            CopyToClipboard(Handle_, SummaryText());
            return;
        default:
            // Escape (IDCANCEL) and Enter without a default button (IDOK)
            // do nothing, as in the window of every other view.
            return;
    }
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr || form->Core_ == nullptr) return DefDlgProcW(window, message, wParam, lParam);
    // No exception may cross the system's code that called this.
    try {
        const LRESULT result = form->HandleMessage(message, wParam, lParam);
        form->DrawStatus();
        return result;
    } catch (...) {
        form->HandleException(std::current_exception());
        return 0;
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            // The design's client size, with the summary's strip, is the smallest.
            const SIZE smallest = SmallestWindowSize();
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {smallest.cx, smallest.cy};
            return 0;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another scale: the new font and places, in
            // the rectangle the system suggests.
            Dpi_ = HIWORD(wParam);
            ApplyFont();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(Handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
            return 0;
        }
        case WM_SETFOCUS:
            // While Convert is off after taking the focus from it, the window
            // itself keeps the focus; otherwise the dialog manager gives it
            // on to the control that had it.
            if (ButtonHadFocus_ && !IsWindowEnabled(Button1)) return 0;
            break;
        case WM_DROPFILES:
            FileDropped(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_CONTEXTMENU:
            // The summary's lines pass it on from their own window.
            if (std::find(SummaryLabels.begin(), SummaryLabels.end(), reinterpret_cast<HWND>(wParam)) !=
                SummaryLabels.end()) {
                ShowSummaryMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            }
            break;
        case WmRunPosted:
            RunPostedCalls();
            return 0;
        case WM_TIMER:
            if (wParam != PostedTimer) break;
            KillTimer(Handle_, PostedTimer);
            RunPostedCalls();
            return 0;
        case WmShowError:
            ShowErrorBox();
            return 0;
        case WM_CLOSE:
            // After a fatal error only the error box ends the program; until
            // then the window merely goes out of sight.
            if (FatalText_) ShowWindow(Handle_, SW_HIDE);
            else if (Core_->CanClose()) DestroyWindow(Handle_);
            return 0;
        case WM_DESTROY:
            // The controls still exist: the core may still show the end of the run.
            Core_->Stop();
            {
                const std::lock_guard<std::mutex> guard(PostedLock_);
                PostTarget_ = nullptr;
                Posted_.clear();
            }
            PostQuitMessage(ExitCode());
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(Handle_, GWLP_USERDATA, 0);
            Handle_ = nullptr;
            StatusBar1 = nullptr;
            break;
        default:
            break;
    }
    return DefDlgProcW(Handle_, message, wParam, lParam);
}

}  // namespace dictconv::window
