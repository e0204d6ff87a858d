// The converter window's state and rules, its worker and the notification
// queue between them.
#include "ConverterCore.h"

#include <utility>

#include "OutputName.h"
#include "SummaryTexts.h"
#include "SystemFile.h"
#include "Text.h"
#include "WindowTexts.h"

namespace dictconv::window {

std::unique_ptr<TConvertWorker> IConverterView::NewWorker(TConverterCore& core) {
    return std::make_unique<TConvertWorker>(core);
}

TNotificationQueue::TAsk TNotificationQueue::PutStatus(std::string_view text, bool replaces) {
    TAsk ask;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        if (replaces && !Waiting_.empty() && Waiting_.back().IsStatus) Waiting_.back().Text.assign(text);
        else Waiting_.push_back(TNotification{true, std::string(text), 0});
        ask = AskAfterPut();
    }
    if (ask == TAsk::Later) WakerWakes_.notify_one();
    return ask;
}

TNotificationQueue::TAsk TNotificationQueue::PutProgress(std::int32_t percent) {
    TAsk ask;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        if (!Waiting_.empty() && !Waiting_.back().IsStatus) Waiting_.back().Percent = percent;
        else Waiting_.push_back(TNotification{false, std::string(), percent});
        ask = AskAfterPut();
    }
    if (ask == TAsk::Later) WakerWakes_.notify_one();
    return ask;
}

TNotificationQueue::TAsk TNotificationQueue::AskAfterPut() {
    if (TurnPending_ || AskLater_) return TAsk::Nothing;
    const auto now = std::chrono::steady_clock::now();
    if (now - LastAsked_ >= AskInterval) {
        TurnPending_ = true;
        LastAsked_ = now;
        return TAsk::Now;
    }
    AskLater_ = true;
    return TAsk::Later;
}

void TNotificationQueue::RunWaker(const std::function<void()>& ask) {
    std::unique_lock<std::mutex> lock(Lock_);
    for (;;) {
        WakerWakes_.wait(lock, [this] { return QuitWaker_ || AskLater_; });
        if (WakerWakes_.wait_until(lock, LastAsked_ + AskInterval, [this] { return QuitWaker_; })) return;
        AskLater_ = false;
        TurnPending_ = true;
        LastAsked_ = std::chrono::steady_clock::now();
        lock.unlock();
        ask();
        lock.lock();
    }
}

void TNotificationQueue::QuitWaker() {
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        QuitWaker_ = true;
    }
    WakerWakes_.notify_all();
}

bool TNotificationQueue::TakeBatch() {
    if (HasBatchInHand()) return true;
    // The batch used up goes back to the worker's side, which fills it
    // without allocating anew.
    Batch_.clear();
    Next_ = 0;
    const std::lock_guard<std::mutex> guard(Lock_);
    TurnPending_ = false;
    Batch_.swap(Waiting_);
    return !Batch_.empty();
}

bool TNotificationQueue::Take(TNotification& notification) {
    while (Next_ < Batch_.size()) {
        TNotification& next = Batch_[Next_++];
        if (!next.IsStatus) {
            // A value that replaced others may equal the one shown before them.
            if (next.Percent == LastPercent_) continue;
            LastPercent_ = next.Percent;
        }
        notification = std::move(next);
        return true;
    }
    return false;
}

bool TNotificationQueue::HasWaiting() {
    const std::lock_guard<std::mutex> guard(Lock_);
    return !Waiting_.empty();
}

TConvertWorker::TConvertWorker(TConverterCore& core)
    : Core_(core),
      DictionaryName_(core.View().FieldText(TNameField::Dictionary)),
      WordListName_(core.View().FieldText(TNameField::WordList)) {}

TConvertWorker::~TConvertWorker() {
    if (Thread_.joinable()) {
        Stop_.store(true);
        Thread_.join();
    }
    StopWaker();
}

void TConvertWorker::Start() {
    Thread_ = std::thread([this] { Run(); });
}

void TConvertWorker::Join() {
    if (Thread_.joinable()) Thread_.join();
}

void TConvertWorker::Run() {
    builder::TConvertOptions options;
    options.StopRequested = &Stop_;
    try {
        Stats_ = builder::ConvertWordList(
            WordListName_, DictionaryName_, [this](const std::string& text) { ShowStatus(text); },
            [this](std::int32_t percent) { ShowProgress(percent); }, options);
        End_ = TEnd::Completed;
    } catch (const builder::EConversionStopped&) {
        End_ = TEnd::Stopped;
    } catch (...) {
        // Once the user has asked to stop, whatever ends the conversion is
        // part of stopping it: the builder leaves no file either way.
        if (StopRequested()) {
            End_ = TEnd::Stopped;
        } else {
            End_ = TEnd::Failed;
            FatalException_ = std::current_exception();
        }
    }
    // Nothing is asked for after the end: its turn applies all that waits.
    StopWaker();
    Ended_.store(true, std::memory_order_release);
    Core_.AskToHandleEnd(Queue_);
}

void TConvertWorker::RequestStop() { Stop_.store(true); }

bool TConvertWorker::StopRequested() const { return Stop_.load(); }

void TConvertWorker::ThrowIfStopRequested() const {
    if (StopRequested()) ThrowStopped();
}

void TConvertWorker::ThrowStopped() const { throw builder::EConversionStopped("Conversion stopped", DictionaryName_); }

void TConvertWorker::Ask(TNotificationQueue::TAsk what) {
    if (what == TNotificationQueue::TAsk::Now) Core_.AskForTurn(Queue_);
    else if (what == TNotificationQueue::TAsk::Later && !Waker_.joinable())
        Waker_ = std::thread([this] { Queue_->RunWaker([this] { Core_.AskForTurn(Queue_); }); });
}

void TConvertWorker::StopWaker() {
    if (!Waker_.joinable()) return;
    Queue_->QuitWaker();
    Waker_.join();
}

void TConvertWorker::ShowStatus(const std::string& text) {
    ThrowIfStopRequested();
    const std::size_t length = common::CutLength(text, LongestStatus);
    // Before the first progress value the builder shows the lines it reads.
    const bool replaces = LastProgress_ == std::numeric_limits<std::int32_t>::min();
    Ask(Queue_->PutStatus(std::string_view(text).substr(0, length), replaces));
    if (length == text.size()) StatusQueued(text);
    else StatusQueued(text.substr(0, length));
}

void TConvertWorker::ShowProgress(std::int32_t percent) {
    // A long phase repeats each percentage many times: one call a node. The
    // view only needs the changes.
    if (percent == LastProgress_) return;
    ThrowIfStopRequested();
    LastProgress_ = percent;
    Ask(Queue_->PutProgress(percent));
    ProgressQueued(percent);
}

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

std::string TConverterCore::DialogFolder(TNameField field) const {
    const std::string name = View_.FieldText(field);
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

void TConverterCore::DroppedFile(const std::string& name) { WordListChosen(name); }

void TConverterCore::DroppedDictionary(const std::string& name) { View_.SetFieldText(TNameField::Dictionary, name); }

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
    if (std::exchange(SummaryShown_, false)) View_.ShowSummary({});
    // Reading a large list takes a while before the builder's first
    // notification; the window says at once what it is doing.
    View_.ShowStartStatus(WindowTexts::ReadingWordList);
    StartStatusShown_ = true;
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
}

bool TConverterCore::ApplyNotifications(TNotificationQueue& queue) {
    const auto deadline = std::chrono::steady_clock::now() + TurnDuration;
    if (!queue.TakeBatch()) return true;
    TNotification notification;
    while (queue.Take(notification)) {
        if (notification.IsStatus) {
            StartStatusShown_ = false;
            View_.ShowStatus(notification.Text);
        } else View_.ShowProgress(notification.Percent);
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
    }
    View_.SetConvertEnabled(true);
}

std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists) {
    if (typed.empty() || (exists ? exists(typed) : FileExists(typed))) return typed;
    // The dot must be in the file name itself, not in a folder's.
    std::size_t i = typed.size();
    while (i > 0 && typed[i - 1] != '.' && typed[i - 1] != '\\' && typed[i - 1] != '/') --i;
    const bool hasExtension = i > 0 && typed[i - 1] == '.';
    const bool namesAFolder = i == typed.size() && !hasExtension;
    if (hasExtension || namesAFolder) return typed;
    std::string name = typed;
    name += '.';
    name += defaultExtension;
    return name;
}

bool FileExists(const std::string& name) { return platform::IsExistingFile(name); }

std::string CutText(const std::string& text, std::size_t longest) {
    return text.substr(0, common::CutLength(text, longest));
}

std::vector<std::string> SummaryLines(const builder::TConvertStats& stats, const std::string& dictionaryPath) {
    std::vector<std::string> lines;
    lines.push_back(std::string(common::SummaryTexts::Wrote) + ' ' + dictionaryPath);
    std::string figures;
    const auto figure = [&figures](const char* label, std::int64_t value) {
        if (!figures.empty()) figures += ", ";
        figures += label;
        figures += ' ';
        figures += std::to_string(value);
    };
    figure(common::SummaryTexts::Words, stats.WordsAdded - stats.DuplicateWords);
    figure(common::SummaryTexts::Duplicates, stats.DuplicateWords);
    figure(common::SummaryTexts::Records, stats.Records);
    figure(common::SummaryTexts::Bytes, stats.BytesWritten);
    lines.push_back(figures);
    if (stats.NonLetterWords > 0) {
        lines.push_back("Warning: " + common::SummaryTexts::NonLetterWarning(
                                          stats.NonLetterWords, stats.FirstNonLetterLine,
                                          CutText(stats.FirstNonLetterWord, TConvertWorker::LongestStatus)));
        lines.push_back(common::SummaryTexts::NonLetterHint);
    }
    return lines;
}

}  // namespace dictconv::window
