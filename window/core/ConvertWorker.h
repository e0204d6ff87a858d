// The worker that runs one conversion of the converter window, on a thread
// of its own, and queues the builder's notifications for the view.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "NotificationQueue.h"
#include "dictconv/Build.h"

namespace dictconv::window {

class TConverterCore;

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
    // conversion instead (throws EStopped).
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
    const TBuildStats& Stats() const { return Stats_; }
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
    TBuildStats Stats_;
    std::atomic<bool> Ended_{false};
    std::thread Thread_;
    // Asks for the turns due later (TNotificationQueue::RunWaker); started
    // on the worker by the first, ended before Run returns.
    std::thread Waker_;
};

}  // namespace dictconv::window
