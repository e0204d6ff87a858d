// Starts the Windows program: its command line, its working folder, the
// common controls, the window and the message loop; the exit code is the
// window's (1 after the error box), 0 after the help or the version, 2 for
// a command line it cannot use.
#include "Win32Form.h"
#include "HelpBox.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SystemArguments.h"
#include "SystemPaths.h"
#include "Text.h"
#include "WindowArguments.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

struct TCloseFile {
    void operator()(HANDLE file) const { CloseHandle(file); }
};
using TFileHandle = std::unique_ptr<void, TCloseFile>;

struct TFreeTaskMemory {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

// What tells a folder from every other: its volume and its number there,
// whatever name (short, long, through a link) it was opened by.
std::optional<std::pair<DWORD, ULONGLONG>> FolderIdentity(const wchar_t* name) {
    HANDLE opened = CreateFileW(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
    const TFileHandle folder(opened);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(folder.get(), &information)) return std::nullopt;
    return std::pair{information.dwVolumeSerialNumber,
                     (ULONGLONG{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// Started in the folder of its program file, as the Start menu, Explorer
// and the installer's last page start it, the window works in the user's
// Documents folder instead: a name typed without a folder goes where the
// user may write and will look, not among the installed programs.
void LeaveTheProgramFolder() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return;
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::size_t slash = program.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    program.resize(slash + 1);
    const auto here = FolderIdentity(L".");
    if (!here || here != FolderIdentity(program.c_str())) return;
    wchar_t* found = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &found);
    const std::unique_ptr<wchar_t, TFreeTaskMemory> documents(found);
    if (SUCCEEDED(result) && documents) SetCurrentDirectoryW(documents.get());
}

// The paragraph of the help on names without a folder, which the window and
// the command line take alike (LeaveTheProgramFolder).
constexpr char NamesParagraph[] =
    "A name without a folder, given here or typed in the window, is taken in the folder the program works in: the "
    "one it was started in, or your Documents folder when that is the program's own folder (as the Start menu, "
    "Explorer and the installer start it).";

// The program has no console as a rule: the version and a usage error are
// shown in a message box, as Windows programs show them, captioned as the
// window is, their lines as they are. Returns exitCode once the box is
// closed.
int ShowAnswer(std::string_view text, UINT icon, int exitCode) {
    // The last line end would be a blank line at the box's foot.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    MessageBoxW(nullptr, common::WideFromUtf8(text).c_str(), common::WideFromUtf8(WindowTexts::Caption).c_str(),
                MB_OK | icon);
    return exitCode;
}

}  // namespace

int Win32Main(HINSTANCE instance, int cmdShow) {
    // wWinMain has no argv: the arguments come from the wide command line.
    const std::vector<std::string> args = platform::CommandLineArguments(0, nullptr);
    switch (WindowArguments::AnswerFor(args)) {
    case WindowArguments::TAnswer::Help:
        // A box of its own, so that the options' lines form a table.
        ShowHelpBox(nullptr, WindowTexts::Caption, WindowArguments::HelpParts(), NamesParagraph);
        return 0;
    case WindowArguments::TAnswer::Version:
        return ShowAnswer(WindowArguments::VersionText(), MB_ICONINFORMATION, 0);
    case WindowArguments::TAnswer::None:
        break;
    }
    std::optional<std::string> wordList;
    try {
        wordList = WindowArguments::WordList(args);
    } catch (const common::EUsageError& error) {
        return ShowAnswer(WindowArguments::UsageErrorText(error.what()), MB_ICONERROR, WindowArguments::UsageExitCode);
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const TComApartment com;
    // One rule for a name without a folder, whether typed or given here: it
    // is in the folder the program works in, Documents when it was started
    // in its own. Shown in full, so that the user sees which file it is.
    LeaveTheProgramFolder();
    if (wordList) wordList = platform::FullPath(*wordList);
    try {
        TForm1 Form1(instance);
        if (wordList) Form1.StartWith(*wordList);
        Form1.Show(cmdShow);
        MSG message{};
        for (;;) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) return static_cast<int>(message.wParam);
            if (got < 0) return 1;
            if (Form1.PreTranslateMessage(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } catch (...) {
        // The window could not be made: the error box without it.
        MessageBoxW(nullptr, common::WideFromUtf8(ErrorText(std::current_exception(), "dictconv.exe")).c_str(),
                    common::WideFromUtf8(WindowTexts::ErrorBoxTitle).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}

}  // namespace dictconv::window

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int cmdShow) {
    return dictconv::window::Win32Main(instance, cmdShow);
}
