// The notifications of one conversion on their way from the worker to the
// view, kept short and handed over in turns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::window {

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

}  // namespace dictconv::window
