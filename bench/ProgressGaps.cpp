// Times every notification of one conversion from the call's start and
// reports, for each phase, its length and the longest gap between two
// notifications within it (the phase's start and end counted as
// notifications), as a share of the phase: how long a window or a terminal
// would show nothing new.
//
//   ProgressGaps WORDLIST [THREADS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dictconv/Build.h"
#include "dictconv/Texts.h"

namespace {

using TClock = std::chrono::steady_clock;

bool IsPhaseText(const std::string& text) {
    const auto& phases = dictconv::PhaseTexts::InOrder;
    return std::find(phases.begin(), phases.end(), text) != phases.end();
}

struct TPhase {
    std::string Name;
    double Start = 0;
    double End = 0;
    double LongestGap = 0;
    double GapAt = 0;  // where the longest gap ends, from the call's start
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORDLIST [THREADS]\n", argv[0]);
        return 2;
    }
    dictconv::TBuildOptions options;
    options.Threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    const std::string output = (std::filesystem::temp_directory_path() / "progress-gaps.DAW").string();
    std::vector<TPhase> phases{TPhase{"reading"}};
    double last = 0;
    const auto start = TClock::now();
    const auto note = [&](bool phaseText, const std::string& text) {
        const double now = std::chrono::duration<double>(TClock::now() - start).count();
        TPhase& phase = phases.back();
        if (now - last > phase.LongestGap) {
            phase.LongestGap = now - last;
            phase.GapAt = now;
        }
        last = now;
        if (phaseText) {
            phase.End = now;
            phases.push_back(TPhase{text, now, now});
        }
    };
    options.Status = [&](const std::string& text) { note(IsPhaseText(text), text); };
    options.Progress = [&](std::int32_t) { note(false, std::string()); };
    dictconv::ConvertFile(argv[1], output, options);
    std::filesystem::remove(output);
    phases.pop_back();  // "Conversion complete." ends the last phase
    std::printf("| phase | from s | length s | longest gap s | gap / phase | gap ends at s |\n|---|---:|---:|---:|---:|---:|\n");
    for (const TPhase& phase : phases) {
        const double length = phase.End - phase.Start;
        std::printf("| %s | %.3f | %.3f | %.3f | %.0f %% | %.3f |\n", phase.Name.c_str(), phase.Start, length,
                    phase.LongestGap, length > 0 ? 100 * phase.LongestGap / length : 0.0, phase.GapAt);
    }
    return 0;
}
