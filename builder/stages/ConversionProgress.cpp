// The notifications of one conversion and the caller's stop.
#include "ConversionProgress.h"

#include <utility>

namespace dictconv::builder {

// Passes status texts and percentages to the caller's routines, skipping an empty one, and turns
// the steps of counted phases into percentages.
TConversionProgress::TConversionProgress(TStatusProc status, TProgressProc progress,
                                         const std::atomic<bool>* stopRequested, std::string wordListName)
    : Status_(std::move(status)),
      Progress_(std::move(progress)),
      StopRequested_(stopRequested),
      WordListName_(std::move(wordListName)) {}

void TConversionProgress::ShowStatus(const std::string& text, TStop stop) {
    if (stop == TStop::Polled) StopIfRequested();
    if (Status_) Status_(text);
}

void TConversionProgress::ShowProgress(std::int32_t percent) {
    StopIfRequested();
    if (Progress_) Progress_(percent);
}

void TConversionProgress::StartTicks() {
    ProgressCount = 0;
    ShowProgress(0);
}

void TConversionProgress::ProgressTick() {
    ++ProgressCount;
    // NodeCount must not be zero here. The division rounds down: of 300 nodes, tick 2 shows 0 and
    // tick 3 shows 1.
    ShowProgress(static_cast<std::int32_t>(ProgressCount * 100 / NodeCount));
}

// A count already reached does nothing, so callers can pass running totals; going from 5 to 8
// shows progress three times.
void TConversionProgress::ProgressTicksUpTo(std::int64_t count) {
    while (ProgressCount < count) ProgressTick();
}

// TBlockReader::Read rethrows this type without finishing its pending blocks.
void TConversionProgress::Stop() const { throw EStopped("Conversion stopped", WordListName_); }

}  // namespace dictconv::builder
