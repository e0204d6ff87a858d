// What a view of the converter window does for its core: the calls the core
// makes to draw, ask and post, one interface for the Qt and the Win32 view.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::window {

class TConverterCore;
class TConvertWorker;

// The window's two name fields.
enum class TNameField {
    WordList,    // InputFileField, opened through OpenDialog1
    Dictionary,  // OutputFileField, saved through SaveDialog1
};

// What a view does for the core. All calls but PostToUiThread come on the
// view's thread, from inside a TConverterCore member the view called or a
// call it ran for PostToUiThread.
class IConverterView {
public:
    virtual ~IConverterView() = default;

    // The text of a name field as it is now.
    virtual std::string FieldText(TNameField field) const = 0;
    // Puts name into a name field. The core calls it only for names it sets
    // itself (a choice in a dialog, a dropped file, the derived dictionary
    // name); the view may report the edit back, which changes nothing.
    virtual void SetFieldText(TNameField field, const std::string& name) = 0;
    // Shows the file dialog of field, modal: for the word list an Open dialog
    // that takes an existing file only, for the dictionary a Save dialog.
    // defaultExtension ("TXT", "DAW", no dot) is what the dialog appends to a
    // typed name without one; in the Open dialog, a typed name goes through
    // TypedFileName (a name that exists as typed is taken as typed). The
    // dialog opens in TConverterCore::DialogFolder(field) when that is not
    // empty, offering the file name of TConverterCore::DialogName(field)
    // there, or none (the view asks for both here). Returns the chosen name,
    // or nothing when the user cancels.
    virtual std::optional<std::string> ExecuteFileDialog(TNameField field, std::string_view defaultExtension) = 0;
    // Shows text in a modal warning box captioned WindowTexts::Caption with
    // an OK button, then puts the focus into field.
    virtual void ShowWarning(const std::string& text, TNameField field) = 0;
    // Asks text in a modal box captioned WindowTexts::Caption with Yes and
    // No, No the default; true for Yes. The view's messages go on meanwhile,
    // so the core may call CloseQuestion from inside.
    virtual bool AskYesNo(const std::string& text) = 0;
    // Closes the box AskYesNo is showing as if No had been chosen, so that
    // AskYesNo returns false: the question has become moot (the run it
    // asked about has ended). Called only while AskYesNo is showing it.
    virtual void CloseQuestion() {}

    // Shows a status text of the conversion (on the status bar's one panel
    // and on ProgressLabel): the builder's notifications, in order, but for
    // the lines read and progress values that the next notification of the
    // same turn overdraws (see TNotificationQueue).
    virtual void ShowStatus(const std::string& text) = 0;
    // Shows the core's own status text when a conversion starts, before the
    // builder's first notification (WindowTexts::ReadingWordList). Shown like
    // ShowStatus unless the view tells the two apart. Called again with an
    // empty text when the conversion ends before the builder's first
    // notification, since the reading is over.
    virtual void ShowStartStatus(const std::string& text) { ShowStatus(text); }
    // Shows the progress bar at percent (0..100), or hides it for a negative
    // value. Equal values in a row have been dropped already.
    virtual void ShowProgress(std::int32_t percent) = 0;
    // With busy, shows on the progress bar that the conversion works without
    // a percentage (a bar that moves to and fro): the reading of the word
    // list, which gives none, from the press of Convert until the first
    // progress value. Without, the bar is hidden again and back to its
    // percentages, for ShowProgress to show.
    virtual void ShowBusy(bool busy) = 0;
    // Shows the summary of a completed conversion (SummaryLines: where the
    // dictionary went and what it holds), one line each, beside the status
    // text, which stays as it is; see FormLayout for where. Empty lines
    // takes it away: the core does so when the next conversion starts (the
    // window keeps the strip for that run's summary) and when a name
    // changes (IsConverting false: the strip goes with it). The
    // lines are in the encoding of names, except the warning's word, which
    // is a line of the word list as read (any bytes, as status texts).
    virtual void ShowSummary(const std::vector<std::string>& /*lines*/) {}
    // Enables or disables Convert (Button1). Disabled from the press that
    // starts a conversion until its end is handled; stays disabled after a
    // fatal error. A view keeps the focus off the fields while it is off.
    virtual void SetConvertEnabled(bool enabled) = 0;
    // A conversion failed: shows the "Application Error" box (WindowTexts::
    // ErrorBoxTitle, an error icon, OK, no owner window, so the window stays
    // as it is) with text, and once it is closed ends the program with exit
    // code 1 (TConverterCore::ExitCode() is 1 from this call on). error is
    // what was thrown, for views that report more. Called at most once per
    // core; Convert stays disabled.
    virtual void ShowFatalError(const std::string& text, const std::exception_ptr& error) = 0;
    // The program file's name without its folder ("dictconv",
    // "dictconv.exe"), which the error box's text names.
    virtual std::string ModuleName() const = 0;

    // Runs call on the view's thread soon, after the calls posted before it
    // (first in, first out), from the view's message loop. Called from any
    // thread, the worker's included; must not block. Calls still waiting
    // when the view (and its core) is destroyed must be dropped, not run.
    virtual void PostToUiThread(std::function<void()> call) = 0;

    // Makes the worker for the conversion Convert starts. The default runs it
    // on a std::thread of its own; a view that needs its own kind of thread
    // returns a subclass of TConvertWorker (see there).
    virtual std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& core);
};

}  // namespace dictconv::window
