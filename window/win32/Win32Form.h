// The converter window drawn with the Windows API and common controls: the
// controls of the design at their places scaled to the monitor's DPI, the
// system's file dialogs, dropped files, the keyboard of a Windows dialog,
// and the worker's notifications brought onto the window's thread through
// its message queue. What the window does lives in TConverterCore; this
// class draws it and hands the user's actions on.
#pragma once

#include "Win32Handles.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConverterCore.h"
#include "FormLayout.h"

namespace dictconv::window {

// The program's one window. A test may make it with a worker of its own
// (NewWorker).
class TForm1 : public IConverterView {
public:
    // Makes the window and its controls, hidden; Show shows it.
    explicit TForm1(HINSTANCE instance);
    // Destroys the window, stopping a running conversion first.
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window as the program was asked to (nCmdShow), the focus in
    // InputFileField.
    void Show(int cmdShow);
    // Gives message to the window's keyboard handling (Tab, Enter, Space,
    // Alt+letter); true when it was handled there.
    bool PreTranslateMessage(MSG& message);
    // Starts with name as the word list, as the program's command line asks.
    void StartWith(const std::string& name) { Core_->StartedWith(name); }
    // The window, until it is destroyed.
    HWND Handle() const { return Handle_; }
    // value, in the design's pixels at 96 dpi, in the window's pixels.
    int Scale(int value) const;

    // The controls, children of the window, destroyed with it.
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND ProgressLabel = nullptr;
    HWND InputFileField = nullptr;
    HWND InputSelectButton = nullptr;
    HWND OutputFileField = nullptr;
    HWND OutputSelectButton = nullptr;
    HWND Button1 = nullptr;
    HWND StatusBar1 = nullptr;
    HWND ProgressBar1 = nullptr;
    // The summary of the last completed conversion under the status bar,
    // one label a line; none while there is no summary. A line cut to the
    // window's width shows itself whole in a tip (SummaryTips); a right
    // click on the summary offers to copy its lines, whole.
    std::vector<HWND> SummaryLabels;
    HWND SummaryTips = nullptr;
    // The summary's lines as shown, whole, one after the other, CR LF apart:
    // what its Copy puts on the clipboard.
    std::wstring SummaryText() const;
    // The summary's Copy item, as its menu sends it.
    static constexpr int CopySummaryCommand = 150;

    // IConverterView
    std::string FieldText(TNameField field) const override;
    void SetFieldText(TNameField field, const std::string& name) override;
    std::optional<std::string> ExecuteFileDialog(TNameField field, std::string_view defaultExtension) override;
    void ShowWarning(const std::string& text, TNameField field) override;
    bool AskYesNo(const std::string& text) override;
    void CloseQuestion() override;
    void ShowStatus(const std::string& text) override;
    void ShowProgress(std::int32_t percent) override;
    void ShowBusy(bool busy) override;
    void ShowSummary(const std::vector<std::string>& lines) override;
    void SetConvertEnabled(bool enabled) override;
    void ShowFatalError(const std::string& text, const std::exception_ptr& error) override;
    void PostToUiThread(std::function<void()> call) override;
    std::string ModuleName() const override;

    // Reports an error that escaped a message handler as a failed
    // conversion does: the error box, then the end with exit code 1.
    void HandleException(const std::exception_ptr& error);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code);

    void CreateControls();
    // Makes the font for the window's DPI and gives it to every control.
    void ApplyFont();
    // Puts every control at its place for the client size and the DPI.
    void Layout();
    // Makes Button the default (Enter presses it), Button1 when none.
    void SetDefaultButton(HWND button);
    int TextWidth(const std::wstring& text) const;
    // Sizes the window for the design's client area at the window's DPI.
    void SizeToDesign(bool keepPlace);
    // The outer size of the window for the smallest client area it takes:
    // the design's, and the summary's strip under it.
    SIZE SmallestWindowSize() const;
    // Puts the last status text into the status bar and ProgressLabel.
    void DrawStatus();
    // Gives each summary line that the window cuts a tip with its whole
    // text, and takes it from a line shown whole.
    void UpdateSummaryTips();
    // The summary's menu, at a point on the screen (-1, -1: from the keyboard).
    void ShowSummaryMenu(POINT at);
    // The exit code once the window is gone.
    int ExitCode() const;
    HWND FieldWindow(TNameField field) const;
    void FileDropped(HDROP drop);
    // Runs the calls posted from other threads, the ones waiting now; asks
    // for another round when more were posted meanwhile, after the input
    // and painting that wait, so the window keeps answering.
    void RunPostedCalls();
    void ShowErrorBox();

    HINSTANCE Instance_;
    HWND Handle_ = nullptr;
    UINT Dpi_ = USER_DEFAULT_SCREEN_DPI;
    TFontHandle Font_;
    TIconHandle LargeIcon_;
    TIconHandle SmallIcon_;
    // The summary's lines, whole.
    std::vector<std::wstring> Summary_;
    // The rows of the summary's strip: those of the summary shown, kept
    // while the run that took it away goes on.
    int SummaryRows_ = 0;
    // The status text, and whether the controls show it yet.
    std::wstring ProgressText_;
    bool StatusDrawn_ = true;
    // The question AskYesNo shows, while it does.
    bool QuestionShown_ = false;
    // Convert had the focus when it was disabled; the window holds it until
    // Convert is enabled again.
    bool ButtonHadFocus_ = false;
    // The error box's text, once a fatal error is to be shown.
    std::optional<std::wstring> FatalText_;

    // Calls posted by PostToUiThread and not run yet; RoundPending_ while a
    // message or a timer that runs them is on its way. PostTarget_ is the
    // window while it exists; read under PostedLock_ by other threads.
    std::mutex PostedLock_;
    std::deque<std::function<void()>> Posted_;
    bool RoundPending_ = false;
    HWND PostTarget_ = nullptr;

    // Made last, destroyed first: its worker posts to the members above.
    std::unique_ptr<TConverterCore> Core_;
};

}  // namespace dictconv::window
