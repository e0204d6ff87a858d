// The conversion's progress display for makedawg.
#include "ConsoleProgress.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "dictconv/Texts.h"

namespace dictconv::cli {

namespace {

// Turns the builder's statuses and percentages into a redrawn terminal line or plain phase lines.
// Status and Progress store the new state and call Changed, which writes just the phase changes
// when the output is no terminal, and otherwise calls Draw, at most once per RedrawInterval within
// a phase. An update held back stays marked in Stale_ until the next Draw, so Finish is needed to
// show the last one.
constexpr std::size_t BarWidth = 30;
constexpr std::size_t ReadingWidth = 40;

}  // namespace

TConsoleProgress::TConsoleProgress(TWriter writer, bool terminal, TClock clock)
    : Writer_(std::move(writer)), Terminal_(terminal), Clock_(std::move(clock)) {}

std::string TConsoleProgress::Line(std::string_view phase, std::string_view reading, std::int32_t percent) {
    std::string line(phase);
    if (!reading.empty()) {
        line += ": ";
        // Shows only printable ASCII, so the line keeps its width on any terminal.
        for (const char ch : reading.substr(0, ReadingWidth)) {
            const auto c = static_cast<unsigned char>(ch);
            line += (c >= 32 && c < 127) ? ch : '?';
        }
        return line;
    }
    // A negative percentage has to leave here, before the cast to an unsigned type.
    if (percent < 0) return line;
    const auto shown = static_cast<std::size_t>(std::min<std::int32_t>(percent, 100));
    line.resize(std::max<std::size_t>(line.size(), 20), ' ');
    // Rounds down, so the bar is full only at 100: 99 gives 99 * 30 / 100 = 29 marks and one dash.
    const std::size_t filled = shown * BarWidth / 100;
    line += " [" + std::string(filled, '#') + std::string(BarWidth - filled, '-') + "] ";
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", static_cast<int>(shown));
    line += number;
    return line;
}

void TConsoleProgress::Start() { Started_ = true; }

void TConsoleProgress::Status(const std::string& text) {
    const bool isPhase = std::find(PhaseTexts::InOrder.begin(), PhaseTexts::InOrder.end(), text) !=
                         PhaseTexts::InOrder.end();
    // The builder says nothing before the word list is open, so a list that
    // cannot be opened shows no phase at all.
    if (Started_) {
        Started_ = false;
        Phase_ = ReadingPhase;
        Reading_ = isPhase ? std::string() : text;
        Changed(true);
        // A first status that is already a phase goes on from here, to be shown after the reading
        // phase.
        if (!isPhase) return;
    }
    if (!isPhase) {
        const bool phaseChanged = Phase_ != ReadingPhase;
        Phase_ = ReadingPhase;
        Reading_ = text;
        Changed(phaseChanged);
        return;
    }
    if (text == Phase_) return;
    Phase_ = text;
    Reading_.clear();
    Changed(true);
}

void TConsoleProgress::Progress(std::int32_t percent) {
    if (percent == Percent_) return;
    Percent_ = percent;
    // Before the first phase the percentage is only kept, for a later Draw.
    if (!Phase_.empty()) Changed(false);
}

void TConsoleProgress::Changed(bool phaseChanged) {
    if (!Terminal_) {
        if (phaseChanged) Writer_(Phase_ + "\n");
        return;
    }
    Stale_ = true;
    const auto now = Clock_();
    if (phaseChanged || !Drawn_ || now - LastDraw_ >= RedrawInterval) {
        LastDraw_ = now;
        Draw();
    }
}

void TConsoleProgress::Draw() {
    const std::string line = Line(Phase_, Phase_ == ReadingPhase ? std::string_view(Reading_) : std::string_view(),
                                  Phase_ == ReadingPhase ? -1 : Percent_);
    // After a line of 50 characters, one of 42 gets 8 blanks and is then written again, which puts
    // the cursor back at its end.
    std::string text = "\r" + line;
    // Blanks out what is left of a longer line drawn before.
    if (LastLength_ > line.size()) text += std::string(LastLength_ - line.size(), ' ') + "\r" + line;
    LastLength_ = line.size();
    Writer_(text);
    Drawn_ = true;
    Stale_ = false;
    LineOpen_ = true;
}

void TConsoleProgress::Finish() {
    if (!Terminal_) return;
    if (Stale_) Draw();
    Interrupt();
}

void TConsoleProgress::Interrupt() {
    if (!LineOpen_) return;
    Writer_("\n");
    LineOpen_ = false;
    // The next line starts on a fresh row, with nothing to blank out.
    LastLength_ = 0;
}

}  // namespace dictconv::cli
