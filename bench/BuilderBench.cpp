// Times the builder's phases on a large word list (default: Debian's
// american-english-insane; DAWG_BENCH_LIST names another). Each phase is
// timed from one status text to the next within whole conversions, five
// conversions a phase: the short phases would otherwise take thousands.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#ifdef __linux__
#include <sys/resource.h>
#endif

#include "dictconv/Build.h"
#include "TextReader.h"

namespace dictconv::bench {

namespace {

using TClock = std::chrono::steady_clock;

std::string WordList() {
    const char* name = std::getenv("DAWG_BENCH_LIST");
    return name != nullptr ? name : "/usr/share/dict/american-english-insane";
}

std::string Output() { return (std::filesystem::temp_directory_path() / "builder-bench.DAW").string(); }

// The phase that each status text starts.
const std::map<std::string, std::string> PhaseOf = {
    {"Updating counts", "heights"},   {"Combining nodes", "merging"}, {"Writing dictionary", "creating"},
    {"Computing offsets", "numbering"}, {"Writing nodes", "writing"}, {"Conversion complete.", "done"}};

// Runs one conversion and returns the seconds spent in each phase.
std::map<std::string, double> TimedConversion(TBuildStats& stats) {
    std::map<std::string, double> seconds;
    std::string phase = "trie";
    auto start = TClock::now();
    TBuildOptions options;
    options.Status = [&](const std::string& text) {
        const auto found = PhaseOf.find(text);
        if (found == PhaseOf.end()) return;  // a line of the word list
        const auto now = TClock::now();
        seconds[phase] += std::chrono::duration<double>(now - start).count();
        phase = found->second;
        start = now;
    };
    options.Progress = [](std::int32_t) {};
    stats = ConvertFile(WordList(), Output(), options);
    return seconds;
}

void SetCounters(benchmark::State& state, const TBuildStats& stats) {
    state.counters["nodes"] = static_cast<double>(stats.TrieNodes);
    state.counters["lists"] = static_cast<double>(stats.StoredLists);
    state.counters["records"] = static_cast<double>(stats.Records);
}

void Phase(benchmark::State& state, const std::string& phase) {
    if (!std::filesystem::exists(WordList())) {
        state.SkipWithError(("no word list at " + WordList()).c_str());
        return;
    }
    TBuildStats stats;
    for (auto _ : state) state.SetIterationTime(TimedConversion(stats)[phase]);
    SetCounters(state, stats);
}

// Reading alone: the file layer's line splitting, without the trie.
void ReadingLines(benchmark::State& state) {
    std::int64_t lines = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        builder::TTextReader reader;
        reader.Open(WordList());
        lines = bytes = 0;
        while (!reader.Eof()) {
            bytes += static_cast<std::int64_t>(reader.ReadLine().Text.size());
            ++lines;
        }
        reader.Close();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void WholeConversion(benchmark::State& state) {
    TBuildStats stats;
    for (auto _ : state) stats = ConvertFile(WordList(), Output());
    SetCounters(state, stats);
    state.counters["words/s"] =
        benchmark::Counter(static_cast<double>(stats.WordsAdded), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file bytes/node"] = static_cast<double>(stats.BytesWritten) / static_cast<double>(stats.TrieNodes);
#ifdef __linux__
    // The process's peak, so an upper bound for one conversion.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak bytes/node"] = usage.ru_maxrss * 1024.0 / static_cast<double>(stats.TrieNodes);
#endif
}

}  // namespace

BENCHMARK(ReadingLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Phase, BuildingTheTrie, std::string("trie"))->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Phase, HeightsAndClasses, std::string("heights"))->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Phase, Merging, std::string("merging"))->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Phase, Numbering, std::string("numbering"))->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Phase, Writing, std::string("writing"))->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeConversion)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace dictconv::bench

BENCHMARK_MAIN();
