// Starts the Windows program: the common controls, the window and the
// message loop; the exit code is the window's (1 after the error box).
#include "Win32Form.h"

#include <commctrl.h>

#include <exception>

#include "WindowTexts.h"
#include "Win32Text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int cmdShow) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const TComApartment com;
    try {
        TForm1 Form1(instance);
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
        MessageBoxW(nullptr, WideFromUtf8(ErrorText(std::current_exception(), "dictconv.exe")).c_str(),
                    WideFromUtf8(WindowTexts::ErrorBoxTitle).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}
