// What makedawg shows of a conversion on stderr: on a terminal one line with
// the phase and a progress bar, redrawn in place at most about 20 times a
// second; elsewhere each phase once, on a line of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dictconv::cli {

class TConsoleProgress {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    using TWriter = std::function<void(std::string_view text)>;

    // The shortest time between two redraws of the terminal line, unless the
    // phase changes.
    static constexpr std::chrono::milliseconds RedrawInterval{50};
    // The phase shown before the builder names one.
    static constexpr std::string_view ReadingPhase = "Reading word list";

    TConsoleProgress(TWriter writer, bool terminal, TClock clock = std::chrono::steady_clock::now);

    // Shows the first phase with the builder's first status.
    void Start();
    // Takes a status from the builder: a phase text or a line being read.
    void Status(const std::string& text);
    // Takes a progress percentage from the builder; negative hides the bar.
    void Progress(std::int32_t percent);
    // Brings the terminal line up to date and ends it.
    void Finish();
    // Ends a terminal line that was drawn, so that an error starts on a line of its own.
    void Interrupt();

    // The terminal line for a phase, a line being read (may be empty) and a percentage.
    static std::string Line(std::string_view phase, std::string_view reading, std::int32_t percent);

private:
    void Changed(bool phaseChanged);
    void Draw();

    TWriter Writer_;
    bool Terminal_;
    TClock Clock_;
    bool Started_ = false;  // the first phase waits for the builder's first status
    std::string Phase_;
    std::string Reading_;  // the last line read, while reading
    std::int32_t Percent_ = -1;
    bool Drawn_ = false;   // something was drawn since the last redraw
    bool Stale_ = false;   // the state changed since the last redraw
    bool LineOpen_ = false;
    std::size_t LastLength_ = 0;
    std::chrono::steady_clock::time_point LastDraw_{};
};

}  // namespace dictconv::cli
