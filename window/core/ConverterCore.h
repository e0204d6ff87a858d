// The converter window without a toolkit: the two file names and when they
// are taken, the derived dictionary name, the run/stop state of Convert, and
// the error box's text with the exit code that follows it (TConverterCore),
// beside the worker that runs one conversion (ConvertWorker.h) and the queue
// its notifications wait in (NotificationQueue.h). A view (the Qt window, the
// Win32 window) draws the controls, implements IConverterView
// (ConverterView.h) and forwards the user's actions to TConverterCore.
//
// Threads: every member of TConverterCore and every IConverterView call is
// made on the view's thread (the one that made the core), except
// IConverterView::PostToUiThread, which the worker and its waker call from
// their own.
//
// Names: file names are byte strings handed to the builder as they are: on
// POSIX what QFile::encodeName gives (UTF-8 on today's systems), on Windows
// UTF-8. Texts the core hands to the view are in the same encoding, except
// status texts, which may be a line of the word list as read (any bytes).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "ConvertWorker.h"
#include "ConverterView.h"
#include "NotificationQueue.h"

namespace dictconv::window {

// The window's state and rules, for one view.
class TConverterCore {
public:
    // The view must outlive the core; nothing is called on it here.
    explicit TConverterCore(IConverterView& view);
    // Stops a running conversion and waits for it, calling nothing on the
    // view but the ending worker's PostToUiThread. A view calls Stop() first
    // while its controls still exist.
    ~TConverterCore();
    TConverterCore(const TConverterCore&) = delete;
    TConverterCore& operator=(const TConverterCore&) = delete;

    IConverterView& View() const { return View_; }

    // InputSelectButton: the Open dialog (default extension "TXT"); a chosen
    // name becomes the word list, and the dictionary name is derived from it
    // while OutputFileField is empty.
    void InputSelectButtonClick();
    // OutputSelectButton: the Save dialog (default extension "DAW"); a
    // chosen name becomes the dictionary name.
    void OutputSelectButtonClick();
    // The name field's dialog offers: the name in field, or for an empty
    // dictionary field the name derived from the word list (as choosing it
    // would put there); empty when there is neither.
    std::string DialogName(TNameField field) const;
    // The folder field's dialog starts in, as a full path: the folder of
    // DialogName(field) when that folder exists (the current folder for a
    // name without one), else the folder of the last name chosen in either
    // dialog of this window, while it exists; else empty (the dialog's own
    // default, the current folder).
    std::string DialogFolder(TNameField field) const;
    // Puts the word list name, the extension after the last dot of its file
    // name replaced by "DAW" (or ".DAW" appended), into OutputFileField.
    void SetOutputFilename();
    // A file dropped anywhere on the window, its fields included: a
    // dictionary (IsDictionaryName) becomes the dictionary name, any other
    // file is taken as a word list chosen in the Open dialog.
    void DroppedFile(const std::string& name);
    // The text of a name field has changed, typed or set: the summary of the
    // last run goes once the fields no longer name its two files.
    void FieldChanged();
    // The program was started with name as its word list (on its command
    // line): taken as a word list chosen in the Open dialog.
    void StartedWith(const std::string& name);

    // Convert (Button1): with a name missing, warns (word list first) and
    // starts nothing; otherwise disables Convert, shows the reading status
    // and the busy bar at once and starts a worker on the two names as they
    // are now. Does nothing while a conversion runs or after a fatal error.
    void Button1Click();
    // True from the press of Convert until the worker's end is handled.
    bool IsConverting() const { return Worker_ != nullptr; }
    // Closing the window: true when it may close. While a conversion runs
    // asks WindowTexts::StopQuestion; on Yes stops the worker and waits for
    // it (no file is left behind), on No the window stays. When the run ends
    // while the question is open, its end closes the question
    // (IConverterView::CloseQuestion) and the window stays: a completed run
    // shows its summary, a failed one its error box alone. A Yes given to a
    // run that has ended by then closes the window, the end handled first.
    bool CanClose();
    // Stops a running conversion and waits for it; the conversion leaves no
    // file, its waiting notifications are dropped and Convert is enabled.
    void Stop();

    // The program's exit code: FatalErrorExitCode once a fatal error has
    // been shown, else 0 (a stopped conversion included).
    int ExitCode() const { return ExitCode_; }
    static constexpr int FatalErrorExitCode = 1;

    // Applies queue's notifications to the view in order, those in hand from
    // the last turn or else all that wait, for about TurnDuration at most, so
    // that a burst of status texts keeps the window answering; true when none
    // is left. The core asks for turns itself through PostToUiThread; views
    // need not call this.
    bool ApplyNotifications(TNotificationQueue& queue);

    // The longest a turn of ApplyNotifications goes on.
    static constexpr std::chrono::milliseconds TurnDuration{10};

private:
    friend class TConvertWorker;
    // Called on the worker: queue's first notification since it ran empty.
    void AskForTurn(const std::shared_ptr<TNotificationQueue>& queue);
    // Called on the worker: Worker's Run has returned.
    void AskToHandleEnd(const std::shared_ptr<TNotificationQueue>& queue);
    // A turn of ApplyNotifications for the queue of weakQueue while it is
    // there, asking for the next while notifications are left.
    void ApplyTurn(const std::weak_ptr<TNotificationQueue>& weakQueue);
    // Handles the end of the worker whose queue is queue, once its
    // notifications are applied (in turns, or all at once).
    void HandleEnd(const std::shared_ptr<TNotificationQueue>& queue, bool inTurns);
    void WordListChosen(const std::string& name);
    // Clears the reading status if no status text of the builder has
    // replaced it, and the busy bar if no progress value has.
    void WithdrawStartStatus();
    // Takes the summary away, if one is shown.
    void ClearSummary();

    IConverterView& View_;
    std::unique_ptr<TConvertWorker> Worker_;
    // The folder of the last name chosen in a dialog, full path; empty
    // before the first.
    std::string LastFolder_;
    // True while AskYesNo shows the stop question.
    bool QuestionOpen_ = false;
    bool SummaryShown_ = false;
    // The names of the run the summary is about, while it is shown.
    std::string SummaryWordList_;
    std::string SummaryDictionary_;
    // True while the busy bar stands, not yet replaced by a progress value.
    bool BusyShown_ = false;
    // True while the reading status stands, not yet replaced by a status
    // text of the builder.
    bool StartStatusShown_ = false;
    bool Failed_ = false;
    int ExitCode_ = 0;
};

}  // namespace dictconv::window
