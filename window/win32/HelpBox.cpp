// The help box: a dialog made from a template in memory, its controls laid
// out by the width of their texts in the dialog's font.
#include "HelpBox.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormLayout.h"
#include "Text.h"

namespace dictconv::window {

namespace {

// Posted to the box once it is made: it shows by the time it is handled.
constexpr UINT WmShown = WM_APP + 1;

// Sizes in dialog units, which follow the dialog's font and the DPI.
constexpr int Margin = 7;
constexpr int TextWidth = 280;
constexpr int ParagraphGap = 6;
constexpr int RowGap = 2;
constexpr int TableIndent = 8;
constexpr int ColumnGap = 10;
constexpr int ButtonWidth = 50;
constexpr int ButtonHeight = 14;

// What the dialog's procedure needs, given through DialogBoxIndirectParam.
struct THelpBoxState {
    const WindowArguments::THelp* Help = nullptr;
    std::string_view ExtraParagraph;
    const std::function<void(HWND)>* WhenShown = nullptr;
    HWND Owner = nullptr;
};

// An option's names as the box shows them: "-h, --help, /?".
std::string OptionNames(const WindowArguments::THelpOption& option) {
    std::string names;
    for (const std::string_view name : {option.Short, option.Long, option.WindowsAlias}) {
        if (name.empty()) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names;
}

// The template of an empty dialog captioned caption in the shell's font
// ("MS Shell Dlg 2", 8 points); its controls come with WM_INITDIALOG.
std::vector<WORD> DialogTemplate(std::string_view caption) {
    std::vector<WORD> words;
    const auto add = [&words](const void* data, std::size_t bytes) {
        const auto* from = static_cast<const WORD*>(data);
        words.insert(words.end(), from, from + bytes / sizeof(WORD));
    };
    DLGTEMPLATE dialog{};
    // Visible as soon as it is laid out, so that it shows by the time WmShown comes.
    dialog.style = DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    dialog.cx = Margin * 2 + TextWidth;
    dialog.cy = 60;
    add(&dialog, sizeof dialog);
    words.push_back(0);  // no menu
    words.push_back(0);  // the dialog's own class
    const std::wstring title = common::WideFromUtf8(caption);
    add(title.c_str(), (title.size() + 1) * sizeof(wchar_t));
    words.push_back(8);  // points
    const std::wstring face = L"MS Shell Dlg 2";
    add(face.c_str(), (face.size() + 1) * sizeof(wchar_t));
    return words;
}

// The layout of the box, made in WM_INITDIALOG.
class THelpBoxLayout {
public:
    THelpBoxLayout(HWND dialog, const THelpBoxState& state)
        : Dialog_(dialog), Font_(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0))) {
        const WindowArguments::THelp& help = *state.Help;
        Left_ = Units(Margin, 0).cx * 2 + GetSystemMetrics(SM_CXICON);
        Width_ = Units(TextWidth, 0).cx;
        Top_ = Units(0, Margin).cy;
        MakeIcon();
        int paragraph = HelpBoxParagraphs;
        Paragraph(paragraph++, help.Usage);
        Paragraph(paragraph++, help.Description);
        Table(help.Options);
        if (!state.ExtraParagraph.empty()) Paragraph(paragraph++, state.ExtraParagraph);
        Paragraph(paragraph++, help.ExitStatus);
        FinishWithButton(state.Owner);
    }

private:
    SIZE Units(int x, int y) const {
        RECT rect{0, 0, x, y};
        MapDialogRect(Dialog_, &rect);
        return {rect.right, rect.bottom};
    }

    // The height text takes when broken into lines of width pixels.
    int TextHeight(const std::wstring& text, int width) const {
        const TScreenDc dc(GetDC(nullptr));
        if (!dc) return 0;
        const TSelectedObject selected(dc.Get(), Font_);
        RECT rect{0, 0, width, 0};
        DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &rect,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        return rect.bottom;
    }
    int TextWidthOf(const std::wstring& text) const {
        const TScreenDc dc(GetDC(nullptr));
        if (!dc) return 0;
        const TSelectedObject selected(dc.Get(), Font_);
        SIZE size{};
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    HWND Make(const wchar_t* className, const std::wstring& text, DWORD style, int id, int x, int y, int width,
              int height) const {
        HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                       Dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Dialog_, GWLP_HINSTANCE)),
                                       nullptr);
        if (control == nullptr) throw std::runtime_error("A control of the help box could not be created");
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font_), FALSE);
        return control;
    }

    void MakeIcon() const {
        const SIZE margin = Units(Margin, Margin);
        HWND icon = Make(WC_STATICW, L"", SS_ICON, -1, margin.cx, margin.cy, GetSystemMetrics(SM_CXICON),
                         GetSystemMetrics(SM_CYICON));
        // A shared icon of the system's: not to be destroyed.
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
    }

    void Paragraph(int id, std::string_view text) {
        const std::wstring wide = common::WideFromUtf8(text);
        const int height = TextHeight(wide, Width_);
        Make(WC_STATICW, wide, SS_LEFT | SS_NOPREFIX, id, Left_, Top_, Width_, height);
        Top_ += height + Units(0, ParagraphGap).cy;
    }

    // The options: every name in the first column, what each does in the
    // second, which starts for all rows where the longest names end.
    void Table(std::span<const WindowArguments::THelpOption> options) {
        const int indent = Units(TableIndent, 0).cx;
        int namesWidth = 0;
        std::vector<std::wstring> names;
        for (const WindowArguments::THelpOption& option : options) {
            names.push_back(common::WideFromUtf8(OptionNames(option)));
            namesWidth = std::max(namesWidth, TextWidthOf(names.back()));
        }
        const int meaningLeft = Left_ + indent + namesWidth + Units(ColumnGap, 0).cx;
        const int meaningWidth = std::max<int>(Left_ + Width_ - meaningLeft, Units(40, 0).cx);
        for (std::size_t row = 0; row < options.size(); ++row) {
            const std::wstring meaning = common::WideFromUtf8(options[row].Meaning);
            const int height = std::max(TextHeight(names[row], namesWidth), TextHeight(meaning, meaningWidth));
            Make(WC_STATICW, names[row], SS_LEFT | SS_NOPREFIX, HelpBoxNames + static_cast<int>(row), Left_ + indent,
                 Top_, namesWidth, height);
            Make(WC_STATICW, meaning, SS_LEFT | SS_NOPREFIX, HelpBoxMeanings + static_cast<int>(row), meaningLeft,
                 Top_, meaningWidth, height);
            Top_ += height + Units(0, RowGap).cy;
        }
        Top_ += Units(0, ParagraphGap - RowGap).cy;
    }

    // OK under the text at its right edge; the box sized to hold it all and
    // centred on the owner's monitor, within its work area.
    void FinishWithButton(HWND owner) const {
        const SIZE button = Units(ButtonWidth, ButtonHeight);
        const SIZE margin = Units(Margin, Margin);
        HWND ok = Make(WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, Left_ + Width_ - button.cx, Top_,
                       button.cx, button.cy);
        SetFocus(ok);
        RECT outer{};
        RECT client{};
        GetWindowRect(Dialog_, &outer);
        GetClientRect(Dialog_, &client);
        const int width = Left_ + Width_ + margin.cx + (outer.right - outer.left) - client.right;
        const int height = Top_ + button.cy + margin.cy + (outer.bottom - outer.top) - client.bottom;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : Dialog_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        const FormLayout::TRect placed = FormLayout::PlaceOnScreen(
            {work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2, width,
             height},
            {work.left, work.top, work.right - work.left, work.bottom - work.top});
        SetWindowPos(Dialog_, nullptr, placed.Left, placed.Top, placed.Width, placed.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND Dialog_;
    HFONT Font_;
    int Left_ = 0;
    int Width_ = 0;
    int Top_ = 0;
};

INT_PTR CALLBACK HelpBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* state = reinterpret_cast<const THelpBoxState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
            try {
                [[maybe_unused]] const THelpBoxLayout layout(dialog, *state);
            } catch (const std::runtime_error&) {
                EndDialog(dialog, IDABORT);
                return FALSE;
            }
            PostMessageW(dialog, WmShown, 0, 0);
            return FALSE;  // the focus is on OK
        }
        case WmShown: {
            const auto* state = reinterpret_cast<const THelpBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
            if (state != nullptr && state->WhenShown != nullptr && *state->WhenShown) (*state->WhenShown)(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void ShowHelpBox(HWND owner, std::string_view caption, const WindowArguments::THelp& help,
                 std::string_view extraParagraph, const std::function<void(HWND)>& whenShown) {
    const std::vector<WORD> words = DialogTemplate(caption);
    THelpBoxState state{&help, extraParagraph, &whenShown, owner};
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                            &HelpBoxProc, reinterpret_cast<LPARAM>(&state));
}

}  // namespace dictconv::window
