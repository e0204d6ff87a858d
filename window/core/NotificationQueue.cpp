// The queue of a conversion's notifications: putting in, asking for turns,
// taking out.
#include "NotificationQueue.h"

#include <utility>

namespace dictconv::window {

TNotificationQueue::TAsk TNotificationQueue::PutStatus(std::string_view text, bool replaces) {
    TAsk ask;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        // Only the last waiting entry may be replaced, so nothing changes places: a status, 10
        // percent and then a status with replaces stay three entries.
        if (replaces && !Waiting_.empty() && Waiting_.back().IsStatus) Waiting_.back().Text.assign(text);
        else Waiting_.push_back(TNotification{true, std::string(text), 0});
        ask = AskAfterPut();
    }
    // Notified after the lock is released, so the waker does not wake into a mutex still held;
    // AskLater_ was set under the lock, so the wake-up cannot be missed.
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
    // With either flag set a turn is still to come, and it will take this notification too, since
    // TakeBatch empties Waiting_.
    if (TurnPending_ || AskLater_) return TAsk::Nothing;
    const auto now = std::chrono::steady_clock::now();
    // A put 4 ms after the last ask returns Later, and the waker asks about 11 ms on.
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
        // Only QuitWaker_ ends this wait early; quitting drops a turn still due.
        if (WakerWakes_.wait_until(lock, LastAsked_ + AskInterval, [this] { return QuitWaker_; })) return;
        AskLater_ = false;
        TurnPending_ = true;
        LastAsked_ = std::chrono::steady_clock::now();
        // The flags are set before unlocking, so puts made during ask return Nothing, and ask may
        // itself use the queue without deadlock.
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
    // Cleared under the same lock as the swap: a later put finds no turn pending and asks anew, so
    // none is stranded.
    TurnPending_ = false;
    Batch_.swap(Waiting_);
    return !Batch_.empty();
}

bool TNotificationQueue::Take(TNotification& notification) {
    while (Next_ < Batch_.size()) {
        TNotification& next = Batch_[Next_++];
        // LastPercent_ outlives the batch: after 50 was taken, 51 and 50 merged into a waiting 50
        // are skipped.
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

}  // namespace dictconv::window
