// Starts the Windows program: its command line, its working folder, the
// common controls, the window and the message loop; the exit code is the
// window's (1 after the error box), 0 after the help or the version, 2 for
// a command line it cannot use.
#include "Win32Form.h"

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
// Returns whether it did.
bool LeaveTheProgramFolder() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return false;
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::size_t slash = program.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    program.resize(slash + 1);
    const auto here = FolderIdentity(L".");
    if (!here || here != FolderIdentity(program.c_str())) return false;
    wchar_t* found = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &found);
    const std::unique_ptr<wchar_t, TFreeTaskMemory> documents(found);
    return SUCCEEDED(result) && documents && SetCurrentDirectoryW(documents.get());
}

// text, made for a console of 80 columns, for a message box, which breaks
// its lines itself where it is as wide as it gets: the lines of a paragraph
// are joined, the first line (the usage, the error) and the indented ones
// (the options) stay lines of their own, and the last line end, which would
// be a blank line at the box's foot, goes.
std::string BoxText(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const auto inParagraph = [](std::string_view line) { return !line.empty() && line.front() != ' '; };
    std::string result;
    std::string_view previous;
    for (std::size_t start = 0, lines = 0; start <= text.size(); ++lines) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (lines > 0) result += lines > 1 && inParagraph(previous) && inParagraph(line) ? ' ' : '\n';
        result += line;
        previous = line;
        start = end + 1;
    }
    return result;
}

// The program has no console as a rule: the help, the version and a usage
// error are shown in a message box, as Windows programs show them, captioned
// as the window is. Returns exitCode once the box is closed.
int ShowAnswer(std::string_view text, UINT icon, int exitCode) {
    MessageBoxW(nullptr, common::WideFromUtf8(BoxText(text)).c_str(), common::WideFromUtf8(WindowTexts::Caption).c_str(), MB_OK | icon);
    return exitCode;
}

}  // namespace

int Win32Main(HINSTANCE instance, int cmdShow) {
    // wWinMain has no argv: the arguments come from the wide command line.
    const std::vector<std::string> args = platform::CommandLineArguments(0, nullptr);
    switch (WindowArguments::AnswerFor(args)) {
    case WindowArguments::TAnswer::Help:
        return ShowAnswer(WindowArguments::HelpText(), MB_ICONINFORMATION, 0);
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
    // A word list named in the program's folder stays the one named there.
    const std::optional<std::string> fullWordList =
        wordList ? std::optional(platform::FullPath(*wordList)) : std::nullopt;
    if (LeaveTheProgramFolder()) wordList = fullWordList;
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
