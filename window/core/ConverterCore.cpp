// The converter window's state and rules: the names, Convert and its stop,
// closing, and the turns that bring the worker's notifications to the view.
#include "ConverterCore.h"

#include <utility>

#include "OutputName.h"
#include "SystemPaths.h"
#include "WindowRules.h"
#include "WindowTexts.h"
#include "dictconv/Texts.h"

namespace dictconv::window {

TConverterCore::TConverterCore(IConverterView& view) : View_(view) {}

TConverterCore::~TConverterCore() {
    if (!Worker_) return;
    Worker_->RequestStop();
    Worker_->Join();
}

void TConverterCore::InputSelectButtonClick() {
    const std::optional<std::string> name = View_.ExecuteFileDialog(TNameField::WordList, WindowTexts::WordListExtension);
    if (!name) return;
    LastFolder_ = platform::FullPath(platform::FolderOf(*name));
    WordListChosen(*name);
}

void TConverterCore::OutputSelectButtonClick() {
    const std::optional<std::string> name =
        View_.ExecuteFileDialog(TNameField::Dictionary, WindowTexts::DictionaryExtension);
    if (!name) return;
    LastFolder_ = platform::FullPath(platform::FolderOf(*name));
    View_.SetFieldText(TNameField::Dictionary, *name);
}

std::string TConverterCore::DialogName(TNameField field) const {
    std::string name = View_.FieldText(field);
    if (!name.empty() || field != TNameField::Dictionary) return name;
    const std::string wordList = View_.FieldText(TNameField::WordList);
    return wordList.empty() ? std::string() : common::DefaultDictionaryName(wordList);
}

std::string TConverterCore::DialogFolder(TNameField field) const {
    const std::string name = DialogName(field);
    if (!name.empty()) {
        const std::string folder = platform::FolderOf(name);
        if (platform::IsExistingFolder(folder)) return platform::FullPath(folder);
    }
    if (!LastFolder_.empty() && platform::IsExistingFolder(LastFolder_)) return LastFolder_;
    return std::string();
}

void TConverterCore::WordListChosen(const std::string& name) {
    View_.SetFieldText(TNameField::WordList, name);
    if (View_.FieldText(TNameField::Dictionary).empty()) SetOutputFilename();
}

void TConverterCore::SetOutputFilename() {
    View_.SetFieldText(TNameField::Dictionary, common::DefaultDictionaryName(View_.FieldText(TNameField::WordList)));
}

void TConverterCore::DroppedFile(const std::string& name) {
    if (IsDictionaryName(name)) View_.SetFieldText(TNameField::Dictionary, name);
    else WordListChosen(name);
}

void TConverterCore::FieldChanged() {
    if (SummaryShown_ && (View_.FieldText(TNameField::WordList) != SummaryWordList_ ||
                          View_.FieldText(TNameField::Dictionary) != SummaryDictionary_))
        ClearSummary();
}

void TConverterCore::ClearSummary() {
    if (std::exchange(SummaryShown_, false)) View_.ShowSummary({});
}

void TConverterCore::StartedWith(const std::string& name) { WordListChosen(name); }

void TConverterCore::Button1Click() {
    if (Worker_ || Failed_) return;
    if (View_.FieldText(TNameField::WordList).empty()) {
        View_.ShowWarning(WindowTexts::EnterWordListName, TNameField::WordList);
        return;
    }
    if (View_.FieldText(TNameField::Dictionary).empty()) {
        View_.ShowWarning(WindowTexts::EnterDictionaryName, TNameField::Dictionary);
        return;
    }
    Worker_ = View_.NewWorker(*this);
    View_.SetConvertEnabled(false);
    // The last run's summary does not describe this one.
    ClearSummary();
    // Reading a large list takes a while before the builder's first
    // notification, and gives no percentage at all; the window says at once
    // what it is doing, and shows that it works until the first percentage.
    View_.ShowStartStatus(WindowTexts::ReadingWordList);
    StartStatusShown_ = true;
    View_.ShowBusy(true);
    BusyShown_ = true;
    try {
        Worker_->Start();
    } catch (...) {
        Worker_.reset();
        View_.SetConvertEnabled(true);
        throw;
    }
}

bool TConverterCore::CanClose() {
    if (!Worker_) return true;
    if (Worker_->HasEnded()) {
        // Ended, its end not handled yet: handled now, so that an error is
        // still reported.
        HandleEnd(Worker_->Queue(), false);
        return true;
    }
    QuestionOpen_ = true;
    const bool stop = View_.AskYesNo(WindowTexts::StopQuestion);
    QuestionOpen_ = false;
    // The run may have ended while the question was open: then its end has
    // closed the question, or the Yes came before that end was handled.
    if (!stop) return false;
    if (Worker_ && Worker_->HasEnded()) HandleEnd(Worker_->Queue(), false);
    Stop();
    return true;
}

void TConverterCore::Stop() {
    if (!Worker_) return;
    Worker_->RequestStop();
    Worker_->Join();
    Worker_.reset();
    WithdrawStartStatus();
    View_.SetConvertEnabled(!Failed_);
}

void TConverterCore::WithdrawStartStatus() {
    if (std::exchange(StartStatusShown_, false)) View_.ShowStartStatus(std::string());
    if (std::exchange(BusyShown_, false)) View_.ShowBusy(false);
}

bool TConverterCore::ApplyNotifications(TNotificationQueue& queue) {
    const auto deadline = std::chrono::steady_clock::now() + TurnDuration;
    if (!queue.TakeBatch()) return true;
    TNotification notification;
    while (queue.Take(notification)) {
        if (notification.IsStatus) {
            StartStatusShown_ = false;
            View_.ShowStatus(notification.Text);
        } else {
            if (std::exchange(BusyShown_, false)) View_.ShowBusy(false);
            View_.ShowProgress(notification.Percent);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return !queue.HasBatchInHand() && !queue.HasWaiting();
}

void TConverterCore::AskForTurn(const std::shared_ptr<TNotificationQueue>& queue) {
    View_.PostToUiThread([this, queue = std::weak_ptr<TNotificationQueue>(queue)] { ApplyTurn(queue); });
}

void TConverterCore::AskToHandleEnd(const std::shared_ptr<TNotificationQueue>& queue) {
    View_.PostToUiThread([this, queue = std::weak_ptr<TNotificationQueue>(queue)] { HandleEnd(queue.lock(), true); });
}

void TConverterCore::ApplyTurn(const std::weak_ptr<TNotificationQueue>& weakQueue) {
    const std::shared_ptr<TNotificationQueue> queue = weakQueue.lock();
    if (!queue) return;
    ApplyNotifications(*queue);
    // What came in meanwhile has its own turn asked for; only the rest of
    // this turn's batch is left to this one.
    if (queue->HasBatchInHand()) View_.PostToUiThread([this, weakQueue] { ApplyTurn(weakQueue); });
}

void TConverterCore::HandleEnd(const std::shared_ptr<TNotificationQueue>& queue, bool inTurns) {
    // Only the running worker's end counts: a stopped one is gone already.
    if (!queue || !Worker_ || Worker_->Queue() != queue) return;
    // Whatever is still waiting is shown before the end, in turns too.
    if (inTurns) {
        if (!ApplyNotifications(*queue)) {
            View_.PostToUiThread(
                [this, queue = std::weak_ptr<TNotificationQueue>(queue)] { HandleEnd(queue.lock(), true); });
            return;
        }
    } else {
        while (!ApplyNotifications(*queue)) {
        }
    }
    Worker_->Join();
    const std::unique_ptr<TConvertWorker> worker = std::move(Worker_);
    WithdrawStartStatus();
    // A stop is no longer to be had: the question whether to stop goes.
    if (std::exchange(QuestionOpen_, false)) View_.CloseQuestion();
    if (worker->End() == TConvertWorker::TEnd::Failed) {
        // Convert stays disabled: the program ends once the error is shown.
        Failed_ = true;
        ExitCode_ = FatalErrorExitCode;
        const std::exception_ptr error = worker->FatalException();
        View_.ShowFatalError(ErrorText(error, View_.ModuleName()), error);
        return;
    }
    if (worker->End() == TConvertWorker::TEnd::Completed) {
        View_.ShowSummary(SummaryLines(worker->Stats(), platform::FullPath(worker->DictionaryName())));
        SummaryShown_ = true;
        SummaryWordList_ = worker->WordListName();
        SummaryDictionary_ = worker->DictionaryName();
    }
    View_.SetConvertEnabled(true);
}

}  // namespace dictconv::window
