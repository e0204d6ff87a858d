// The converter window without a toolkit: the two file names and when they
// are taken, the derived dictionary name, the run/stop state of Convert, the
// worker that runs one conversion, the queue its notifications wait in, and
// the error box's text with the exit code that follows it. A view (the Qt
// window, the Win32 window) draws the controls, implements IConverterView and
// forwards the user's actions to TConverterCore.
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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "MakeDawg.h"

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
    // empty (the view asks for it here). Returns the chosen name, or nothing
    // when the user cancels.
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
    // Shows the summary of a completed conversion (SummaryLines: where the
    // dictionary went and what it holds), one line each, beside the status
    // text, which stays as it is; see FormLayout for where. Empty lines
    // takes it away: the core does so when the next conversion starts. The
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

// A status text or a progress value made by the builder, waiting for the view.
struct TNotification {
    bool IsStatus = false;
    std::string Text;          // when IsStatus
    std::int32_t Percent = 0;  // when not
};

// The notifications of one worker on their way to the view, and when the
// view is asked for a turn to apply them. Shared between the worker and the
// turns posted to the view, so a turn that outlives its worker finds nothing
// to do.
//
// What waits is kept short, since the view shows only the latest of each
// kind: a progress value replaces one waiting right before it, and before
// the run's first progress value (while the builder shows the lines of the
// list as it reads them) a status text replaces one waiting right before it.
// The status texts after that (the phase texts) all wait, in order, with the
// latest progress value before each. So a run's tens of thousands of
// notifications cost the view a few dozen turns, and what a turn applies
// ends where the whole sequence would have.
//
// A turn takes all that waits at once. The view is asked for one when a
// notification comes while none is pending, at most once every AskInterval:
// sooner after the last, the waker (RunWaker, on a thread of its own) asks
// once the interval is over.
class TNotificationQueue {
public:
    // What the worker does after a Put.
    enum class TAsk {
        Nothing,  // a turn is pending, or the waker will ask for one
        Now,      // ask the view for a turn
        Later,    // the waker will ask; start it if it is not running
    };
    // The shortest time between two turns asked for.
    static constexpr std::chrono::milliseconds AskInterval{15};

    // The worker's side. With replaces, text replaces a status text waiting
    // right before it.
    TAsk PutStatus(std::string_view text, bool replaces);
    TAsk PutProgress(std::int32_t percent);
    // Asks through ask for each turn due later, when its time comes, until
    // QuitWaker is called.
    void RunWaker(const std::function<void()>& ask);
    void QuitWaker();

    // The view's side, on the view's thread only. Takes what waits as the
    // batch in hand, unless one is in hand still; false when none is.
    bool TakeBatch();
    // The next notification of the batch in hand, a progress value equal to
    // the last one taken left out; false when the batch is used up.
    bool Take(TNotification& notification);
    bool HasBatchInHand() const { return Next_ < Batch_.size(); }
    // True when notifications wait that no batch has taken.
    bool HasWaiting();

private:
    // What the worker does after a notification put in. Under Lock_.
    TAsk AskAfterPut();

    std::mutex Lock_;
    std::condition_variable WakerWakes_;
    std::vector<TNotification> Waiting_;
    // A turn has been asked for and has not taken its batch yet.
    bool TurnPending_ = false;
    // The waker is to ask for a turn once AskInterval has passed.
    bool AskLater_ = false;
    bool QuitWaker_ = false;
    std::chrono::steady_clock::time_point LastAsked_{};
    // The view's side.
    std::vector<TNotification> Batch_;
    std::size_t Next_ = 0;
    std::int32_t LastPercent_ = std::numeric_limits<std::int32_t>::min();
};

// Runs one conversion. The names are taken from the view when the worker is
// made, so later edits of the fields do not reach it. The builder's
// notifications are queued for the view (TNotificationQueue), equal progress
// values in a row dropped; a stop request ends the conversion within the
// builder's polling interval, and at the next notification at the latest.
//
// The conversion runs on the thread Start makes (a std::thread) by default.
// A view that runs it on a thread of its own kind derives from this class,
// overrides Start and Join, calls Run on that thread, and stops and joins
// that thread in its own destructor.
class TConvertWorker {
public:
    // How the conversion ended, once Run has returned.
    enum class TEnd {
        Running,    // not started, or still running
        Completed,  // the dictionary is written
        Stopped,    // a stop was requested; no file is left behind
        Failed,     // an error ended it: FatalException()
    };

    // Takes the dictionary name, then the word list name, from core's view.
    explicit TConvertWorker(TConverterCore& core);
    // Stops the conversion on the thread Start made and waits for it.
    virtual ~TConvertWorker();
    TConvertWorker(const TConvertWorker&) = delete;
    TConvertWorker& operator=(const TConvertWorker&) = delete;

    // Runs Run on a new thread.
    virtual void Start();
    // Waits until the thread Start made has ended.
    virtual void Join();
    // Runs the conversion on the calling thread and keeps how it ended; when
    // it has, asks Core for a turn that handles the end.
    void Run();

    // Asks the conversion to stop. Thread-safe; returns at once.
    virtual void RequestStop();
    // True once a stop has been requested. Read on the worker at each
    // notification.
    virtual bool StopRequested() const;

    // Queues a status text for the view, cut to LongestStatus bytes. Called
    // on the worker by the builder; once a stop is requested, ends the
    // conversion instead (throws EConversionStopped).
    void ShowStatus(const std::string& text);
    // The longest status text queued: a longer one (a line of the word list
    // of millions of letters) is cut there, before a UTF-8 sequence it would
    // split. The window shows no more of it, and laying the whole line out
    // would hold the window's thread for seconds.
    static constexpr std::size_t LongestStatus = 256;
    // Queues a progress value for the view unless it repeats the last one
    // made. Called on the worker, for most values a repeat, which returns at
    // once (the builder has polled the stop just before); once a stop is
    // requested, a new value ends the conversion instead.
    void ShowProgress(std::int32_t percent);

    // True once Run has returned. Thread-safe.
    bool HasEnded() const { return Ended_.load(std::memory_order_acquire); }
    // How the conversion ended; read once it has.
    TEnd End() const { return End_; }
    // The error that ended the conversion, when End() is Failed.
    std::exception_ptr FatalException() const { return FatalException_; }
    // The conversion's figures, when End() is Completed.
    const builder::TConvertStats& Stats() const { return Stats_; }
    const std::string& WordListName() const { return WordListName_; }
    const std::string& DictionaryName() const { return DictionaryName_; }
    // The notifications waiting for the view.
    const std::shared_ptr<TNotificationQueue>& Queue() const { return Queue_; }

protected:
    // Called on the worker after a status text or a progress value has been
    // queued; for views that also signal each notification as it is made.
    virtual void StatusQueued(const std::string& /*text*/) {}
    virtual void ProgressQueued(std::int32_t /*percent*/) {}

private:
    // Asks Core for a turn, or has the waker ask, as a Put says.
    void Ask(TNotificationQueue::TAsk what);
    // Ends the waker, if it runs, and waits for it.
    void StopWaker();
    void ThrowIfStopRequested() const;
    [[noreturn]] void ThrowStopped() const;

    TConverterCore& Core_;
    std::string DictionaryName_;
    std::string WordListName_;
    std::shared_ptr<TNotificationQueue> Queue_ = std::make_shared<TNotificationQueue>();
    std::atomic<bool> Stop_{false};
    // Set and read on the worker only.
    std::int32_t LastProgress_ = std::numeric_limits<std::int32_t>::min();
    TEnd End_ = TEnd::Running;
    std::exception_ptr FatalException_;
    builder::TConvertStats Stats_;
    std::atomic<bool> Ended_{false};
    std::thread Thread_;
    // Asks for the turns due later (TNotificationQueue::RunWaker); started
    // on the worker by the first, ended before Run returns.
    std::thread Waker_;
};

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
    // The folder field's dialog starts in, as a full path: the folder of the
    // name in field when that folder exists (the current folder for a name
    // without one), else the folder of the last name chosen in either
    // dialog of this window, while it exists; else empty (the dialog's own
    // default, the current folder).
    std::string DialogFolder(TNameField field) const;
    // Puts the word list name, the extension after the last dot of its file
    // name replaced by "DAW" (or ".DAW" appended), into OutputFileField.
    void SetOutputFilename();
    // A file dropped on the window or on InputFileField: taken as a word list
    // chosen in the Open dialog.
    void DroppedFile(const std::string& name);
    // A file dropped on OutputFileField: taken as the dictionary name.
    void DroppedDictionary(const std::string& name);
    // The program was started with name as its word list (on its command
    // line): taken as a word list chosen in the Open dialog.
    void StartedWith(const std::string& name);

    // Convert (Button1): with a name missing, warns (word list first) and
    // starts nothing; otherwise disables Convert, shows the reading status at
    // once and starts a worker on the two names as they are now. Does
    // nothing while a conversion runs or after a fatal error.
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
    // replaced it.
    void WithdrawStartStatus();

    IConverterView& View_;
    std::unique_ptr<TConvertWorker> Worker_;
    // The folder of the last name chosen in a dialog, full path; empty
    // before the first.
    std::string LastFolder_;
    // True while AskYesNo shows the stop question.
    bool QuestionOpen_ = false;
    bool SummaryShown_ = false;
    // True while the reading status stands, not yet replaced by a status
    // text of the builder.
    bool StartStatusShown_ = false;
    bool Failed_ = false;
    int ExitCode_ = 0;
};

// The name to take for typed, a name typed into a file dialog (its folder
// already joined): typed itself when a file of that name exists, or when its
// file name has a dot; otherwise typed with "." and defaultExtension
// appended. exists defaults to a check of the file system.
std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists = {});

// True when name names an existing file that is not a folder.
bool FileExists(const std::string& name);

// The summary of a completed conversion that wrote dictionaryPath (a full
// path) with stats, in makedawg's words (SummaryTexts): "Wrote PATH", then
// "Words: N, Duplicates: N, Records: N, Bytes: N", and when words hold bytes
// outside a-z the warning naming the first of them (its word cut to
// TConvertWorker::LongestStatus bytes) and the hint after it.
std::vector<std::string> SummaryLines(const builder::TConvertStats& stats, const std::string& dictionaryPath);

// text cut to at most longest bytes, before a UTF-8 sequence the cut would
// split.
std::string CutText(const std::string& text, std::size_t longest);

}  // namespace dictconv::window
