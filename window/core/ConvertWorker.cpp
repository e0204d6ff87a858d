// The worker of one conversion: the builder run on its own thread, its
// notifications queued, a stop honoured at the next one.
#include "ConvertWorker.h"

#include "ConverterCore.h"
#include "Text.h"

namespace dictconv::window {

std::unique_ptr<TConvertWorker> IConverterView::NewWorker(TConverterCore& core) {
    return std::make_unique<TConvertWorker>(core);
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
    TBuildOptions options;
    options.StopRequested = &Stop_;
    options.Status = [this](const std::string& text) { ShowStatus(text); };
    options.Progress = [this](std::int32_t percent) { ShowProgress(percent); };
    try {
        Stats_ = ConvertWordList(TWordListSource::File(WordListName_), TDictionaryTarget::File(DictionaryName_), options);
        End_ = TEnd::Completed;
    } catch (const EStopped&) {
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

void TConvertWorker::ThrowStopped() const { throw EStopped("Conversion stopped", DictionaryName_); }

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

}  // namespace dictconv::window
