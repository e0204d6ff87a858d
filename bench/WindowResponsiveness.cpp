// Measures how long the window's thread goes without turning its event loop
// while a worker converts a large word list: a precise 1 ms timer on that
// thread notes the gap between its firings from Convert to the end.
//   WindowResponsiveness [WORDLIST]   default: 5,000,000 made-up words
// Without DISPLAY or QT_QPA_PLATFORM it draws offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ConvertForm.h"

namespace dictconv::bench {

namespace {

constexpr int Words = 5'000'000;

// Writes the first Words five-letter words over the letters "a".."v" in a
// shuffled order: every conversion phase has millions of nodes to handle,
// and the dictionary stays small, so the run ends with "Conversion complete.".
void WriteWordList(const std::string& name) {
    std::vector<std::uint32_t> order(Words);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::string text;
    text.reserve(std::size_t{Words} * 7);
    for (std::uint32_t n : order) {
        char word[5];
        for (int i = 4; i >= 0; --i, n /= 22) word[i] = static_cast<char>('a' + n % 22);
        text.append(word, 5);
        text += "\r\n";
    }
    std::ofstream(name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The window, counting the notifications it applies and the time they take.
class TMeasuredForm : public window::TForm1 {
public:
    std::int64_t Statuses = 0;
    std::int64_t Progresses = 0;
    double ApplyingSeconds = 0;

    void ApplyStatus(const QString& text) override {
        QElapsedTimer clock;
        clock.start();
        window::TForm1::ApplyStatus(text);
        ApplyingSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        ++Statuses;
    }
    void ApplyProgress(int percent) override {
        QElapsedTimer clock;
        clock.start();
        window::TForm1::ApplyProgress(percent);
        ApplyingSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        ++Progresses;
    }
};

// The gap at a share of the sorted gaps.
double Percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())))];
}

}  // namespace

int WindowResponsivenessMain(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "window-responsiveness";
    std::filesystem::create_directories(folder);
    std::string wordList = argc > 1 ? argv[1] : (folder / "words.txt").string();
    if (argc <= 1) WriteWordList(wordList);
    const std::string dictionary = (folder / "words.DAW").string();

    TMeasuredForm form;
    form.InputFileField->setText(QString::fromStdString(wordList));
    form.OutputFileField->setText(QString::fromStdString(dictionary));
    form.show();

    QString failure;
    QObject::connect(&form, &window::TForm1::ConversionFailed, &application, [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        application.quit();
    });

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 started = 0;
    std::vector<double> gaps;  // milliseconds between firings while converting
    struct TLongGap {
        double Milliseconds;
        double EndedAt;  // seconds after Convert
        QString Status;  // the status panel when the gap ended
    };
    std::vector<TLongGap> longGaps;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &application, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(static_cast<double>(now - last) / 1e6);
        if (gaps.back() > 50)
            longGaps.push_back({gaps.back(), static_cast<double>(now - started) / 1e9, form.StatusPanel1->text()});
        last = now;
        if (!form.IsConverting()) application.quit();
    });
    QTimer::singleShot(0, &form, [&] {
        form.Button1Click();
        clock.start();
        started = last = clock.nsecsElapsed();
        timer.start();
    });
    application.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed() - started) / 1e9;

    std::sort(gaps.begin(), gaps.end());
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > 50; });
    std::printf("word list            %s\n", wordList.c_str());
    std::printf("outcome              %s\n", failure.isEmpty() ? qPrintable(form.StatusPanel1->text()) : qPrintable(failure));
    std::printf("conversion           %.2f s\n", seconds);
    std::printf("timer firings        %zu (one every 1 ms when idle)\n", gaps.size());
    std::printf("applied              %lld status texts, %lld progress values, %.2f s in all\n",
                static_cast<long long>(form.Statuses), static_cast<long long>(form.Progresses), form.ApplyingSeconds);
    std::printf("gap median           %.2f ms\n", Percentile(gaps, 0.5));
    std::printf("gap 99th percentile  %.2f ms\n", Percentile(gaps, 0.99));
    std::printf("gap 99.9th           %.2f ms\n", Percentile(gaps, 0.999));
    std::printf("longest gap          %.2f ms (target: at most 50 ms)\n", gaps.empty() ? 0.0 : gaps.back());
    std::printf("gaps over 50 ms      %td\n", over);
    for (const TLongGap& gap : longGaps)
        std::printf("  %8.2f ms, ended %.2f s after Convert, status then: %s\n", gap.Milliseconds, gap.EndedAt,
                    qPrintable(gap.Status.left(40)));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace dictconv::bench

int main(int argc, char* argv[]) {
    return dictconv::bench::WindowResponsivenessMain(argc, argv);
}
