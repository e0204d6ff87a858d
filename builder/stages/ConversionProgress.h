// The notifications of one conversion as its stages see them: the status and
// progress routines, the tick rule of the counted phases, and the caller's
// stop, polled by every long loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dictconv/Build.h"

namespace dictconv::builder {

class TConversionProgress {
public:
    TConversionProgress(TStatusProc status, TProgressProc progress, const std::atomic<bool>* stopRequested,
                        std::string wordListName);

    // Whether a notification first ends the run if the caller has asked it
    // to stop: always, but for the last one, which comes when the dictionary
    // is in place.
    enum class TStop { Polled, Ignored };

    // Both end the run first if the caller has asked it to stop. Calling
    // thread only.
    void ShowStatus(const std::string& text, TStop stop = TStop::Polled);
    void ShowProgress(std::int32_t percent);

    // Starts a counted phase at 0 percent.
    void StartTicks();
    // Counts one step of a counted phase and shows ProgressCount * 100 /
    // NodeCount (in 64 bits: the product passes 2^31 on large tries).
    void ProgressTick();
    void ProgressTicksUpTo(std::int64_t count);

    // Throws EStopped once the caller has asked the run to stop.
    // Any thread may call it.
    void StopIfRequested() const {
        if (StopRequested_ != nullptr && StopRequested_->load(std::memory_order_relaxed)) Stop();
    }

    // The trie's node count, the counted phases' 100 percent.
    std::int64_t NodeCount = 0;
    // The steps of the counted phase under way.
    std::int64_t ProgressCount = 0;

private:
    [[noreturn]] void Stop() const;

    TStatusProc Status_;
    TProgressProc Progress_;
    const std::atomic<bool>* StopRequested_;
    std::string WordListName_;
};

// Polls the caller's stop once every Interval steps of a loop that shows
// nothing, so that a stop ends even the longest phase within a few
// milliseconds. One a thread.
class TStopPoll {
public:
    static constexpr std::uint32_t Interval = 4096;

    explicit TStopPoll(const TConversionProgress& progress) : Progress_(progress) {}

    void Step() {
        if (--Left_ == 0) Check();
    }
    // Polls now, for a loop that counts its steps itself.
    void Check() {
        Left_ = Interval;
        Progress_.StopIfRequested();
    }

private:
    const TConversionProgress& Progress_;
    std::uint32_t Left_ = Interval;
};

}  // namespace dictconv::builder
