// Times a conversion through the window's worker, its notification queue and
// a view thread that applies what reaches it, against the builder alone with
// notifications that do nothing: the same word list, in interleaved rounds,
// medians. Pinned to one core (taskset -c N), the two share it as they would
// on a busy machine, so the ratio is what the window costs a conversion.
// Then it stops conversions at each tenth of their time: how long the
// window's Stop takes, and that no file is left.
//   WindowWorkerBench [WORDLIST [ROUNDS [MICROSECONDS]]]
// WORDLIST defaults to american-english-insane, ROUNDS to 7; MICROSECONDS
// (default 20, about what a Qt label takes for a new text and its size) is
// spent on the view thread for each status text it applies.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConverterCore.h"
#include "dictconv/Build.h"

namespace dictconv::bench {

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// A view whose thread is the one that makes it: the calls posted to it run
// there in order, as a window's message loop runs them, waiting for more
// while none is there. Applying a status text takes StatusCost of that
// thread's time; a progress value is only noted.
class TDrainingView : public window::IConverterView {
public:
    std::map<window::TNameField, std::string> Fields;
    std::chrono::microseconds StatusCost{0};
    std::string Status;
    std::int32_t Percent = -1;
    std::int64_t Statuses = 0;
    std::int64_t Progresses = 0;
    std::int64_t Turns = 0;  // posted calls run
    std::optional<std::string> Failure;

    std::string FieldText(window::TNameField field) const override { return Fields.at(field); }
    void SetFieldText(window::TNameField field, const std::string& name) override { Fields[field] = name; }
    std::optional<std::string> ExecuteFileDialog(window::TNameField, std::string_view) override { return std::nullopt; }
    void ShowWarning(const std::string& text, window::TNameField) override { Failure = text; }
    bool AskYesNo(const std::string&) override { return false; }
    void ShowStatus(const std::string& text) override {
        Status = text;
        ++Statuses;
        const auto until = TClock::now() + StatusCost;
        while (TClock::now() < until) {
        }
    }
    void ShowStartStatus(const std::string& text) override { Status = text; }
    void ShowProgress(std::int32_t value) override {
        Percent = value;
        ++Progresses;
    }
    void SetConvertEnabled(bool) override {}
    void ShowFatalError(const std::string& text, const std::exception_ptr&) override { Failure = text; }
    std::string ModuleName() const override { return "WindowWorkerBench"; }
    void PostToUiThread(std::function<void()> call) override {
        {
            const std::lock_guard<std::mutex> guard(Lock_);
            Posted_.push_back(std::move(call));
        }
        Changed_.notify_one();
    }

    // Runs the posted calls until Done() holds, asking it after each call
    // and every millisecond while none comes.
    void RunUntil(const std::function<bool()>& done) {
        while (!done()) {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(Lock_);
                if (!Changed_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !Posted_.empty(); }))
                    continue;
                call = std::move(Posted_.front());
                Posted_.pop_front();
            }
            ++Turns;
            call();
        }
    }

private:
    std::mutex Lock_;
    std::condition_variable Changed_;
    std::deque<std::function<void()>> Posted_;
};

struct TWindowRun {
    double Seconds = 0;
    std::int64_t Statuses = 0;
    std::int64_t Progresses = 0;
    std::int64_t Turns = 0;
    std::string LastStatus;
};

double BuilderAlone(const std::string& wordList, const std::string& dictionary) {
    const auto start = TClock::now();
    TBuildOptions options;
    options.Status = [](const std::string&) {};
    options.Progress = [](std::int32_t) {};
    ConvertFile(wordList, dictionary, options);
    return SecondsSince(start);
}

// From the press of Convert until the view has handled the end.
TWindowRun ThroughTheWindow(const std::string& wordList, const std::string& dictionary,
                            std::chrono::microseconds statusCost) {
    TDrainingView view;
    view.Fields[window::TNameField::WordList] = wordList;
    view.Fields[window::TNameField::Dictionary] = dictionary;
    view.StatusCost = statusCost;
    window::TConverterCore core(view);
    const auto start = TClock::now();
    core.Button1Click();
    view.RunUntil([&] { return !core.IsConverting(); });
    TWindowRun run{SecondsSince(start), view.Statuses, view.Progresses, view.Turns, view.Status};
    if (view.Failure) {
        std::fprintf(stderr, "WindowWorkerBench: %s\n", view.Failure->c_str());
        std::exit(1);
    }
    return run;
}

// Stops a conversion After its start and returns how long Stop took;
// nothing may be left in the folder. Nothing when it ended before.
std::optional<double> StopAfter(const std::string& wordList, const std::filesystem::path& folder, std::chrono::microseconds after) {
    TDrainingView view;
    view.Fields[window::TNameField::WordList] = wordList;
    view.Fields[window::TNameField::Dictionary] = (folder / "words.DAW").string();
    window::TConverterCore core(view);
    const auto start = TClock::now();
    core.Button1Click();
    view.RunUntil([&] { return TClock::now() - start >= after || !core.IsConverting(); });
    if (!core.IsConverting()) {
        std::filesystem::remove(folder / "words.DAW");
        return std::nullopt;
    }
    const auto stopping = TClock::now();
    core.Stop();
    const double seconds = SecondsSince(stopping);
    if (!std::filesystem::is_empty(folder)) {
        std::fprintf(stderr, "WindowWorkerBench: a stopped conversion left a file in %s\n", folder.string().c_str());
        std::exit(1);
    }
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int WindowWorkerBenchMain(int argc, char* argv[]) {
    const std::string wordList = argc > 1 ? argv[1] : "/usr/share/dict/american-english-insane";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::chrono::microseconds statusCost(argc > 3 ? std::atoi(argv[3]) : 20);
    if (!std::filesystem::exists(wordList)) {
        std::fprintf(stderr, "WindowWorkerBench: no word list at %s\n", wordList.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "window-worker-bench";
    std::filesystem::create_directories(folder);
    const std::string dictionary = (folder / "words.DAW").string();

    // A first conversion of each kind, untimed, brings the list into the cache.
    BuilderAlone(wordList, dictionary);
    ThroughTheWindow(wordList, dictionary, statusCost);
    std::vector<double> alone, window, ratios;
    TWindowRun last;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first alternates, so that neither always follows the other.
        if (round % 2 == 0) alone.push_back(BuilderAlone(wordList, dictionary));
        last = ThroughTheWindow(wordList, dictionary, statusCost);
        window.push_back(last.Seconds);
        if (round % 2 == 1) alone.push_back(BuilderAlone(wordList, dictionary));
        ratios.push_back(window.back() / alone.back());
        std::printf("round %d: builder alone %.3f s, through the window %.3f s\n", round + 1, alone.back(),
                    window.back());
    }
    std::printf("word list                %s\n", wordList.c_str());
    std::printf("rounds                   %d, %lld us a status text applied\n", rounds,
                static_cast<long long>(statusCost.count()));
    std::printf("builder alone            %.3f s (median)\n", Median(alone));
    std::printf("through the window       %.3f s (median)\n", Median(window));
    std::printf("window / alone           %.3f (of the medians), %.3f (median of the rounds' ratios)\n",
                Median(window) / Median(alone), Median(ratios));
    std::printf("the view applied         %lld status texts, %lld progress values in %lld turns (last round)\n",
                static_cast<long long>(last.Statuses), static_cast<long long>(last.Progresses),
                static_cast<long long>(last.Turns));
    std::printf("last status              %s\n", last.LastStatus.c_str());

    // Stops at a tenth, two tenths... of the conversion; every one leaves nothing.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    double longestStop = 0;
    int stops = 0;
    for (int tenth = 1; tenth < 10; ++tenth) {
        const auto after = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::duration<double>(Median(window) * tenth / 10));
        if (const std::optional<double> stop = StopAfter(wordList, folder, after)) {
            longestStop = std::max(longestStop, *stop);
            ++stops;
        }
    }
    std::printf("stop                     %.1f ms at most, of %d stops at tenths of the conversion; no file left\n",
                longestStop * 1000, stops);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace dictconv::bench

int main(int argc, char* argv[]) {
    return dictconv::bench::WindowWorkerBenchMain(argc, argv);
}
