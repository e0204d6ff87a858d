// Prints the texts of a top-level window whose caption starts with CAPTION
// and of its visible child windows,
// one a line in UTF-8, as another program (the installer) shows them: what
// the scripts that drive such a window by keyboard read to know where they
// are and what the user is shown.
//   ShowWindowTexts.exe CAPTION
// Exit code 0 when such a window is there, 1 when none is, 2 for a bad
// command line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Text.h"

namespace dictconv::window {

namespace {

// The window's text, asked for with a time limit: a window that does not
// answer gives none.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) || length == 0) return {};
    std::vector<wchar_t> text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return {};
    return std::wstring(text.data(), std::min<std::size_t>(copied, length));
}

void Print(HWND window) {
    const std::string text = common::Utf8FromWide(TextOf(window));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

BOOL CALLBACK PrintChild(HWND child, LPARAM /*unused*/) {
    if (IsWindowVisible(child)) Print(child);
    return TRUE;
}

struct TSearch {
    std::wstring Caption;
    HWND Found = nullptr;
};

BOOL CALLBACK FindByCaption(HWND window, LPARAM search) {
    auto& wanted = *reinterpret_cast<TSearch*>(search);
    if (!IsWindowVisible(window) || TextOf(window).rfind(wanted.Caption, 0) != 0) return TRUE;
    wanted.Found = window;
    return FALSE;
}

}  // namespace

int ShowWindowTextsMain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: ShowWindowTexts CAPTION\n", stderr);
        return 2;
    }
    TSearch search{argv[1]};
    EnumWindows(&FindByCaption, reinterpret_cast<LPARAM>(&search));
    if (search.Found == nullptr) return 1;
    Print(search.Found);
    EnumChildWindows(search.Found, &PrintChild, 0);
    return 0;
}

}  // namespace dictconv::window

int wmain(int argc, wchar_t** argv) {
    return dictconv::window::ShowWindowTextsMain(argc, argv);
}
