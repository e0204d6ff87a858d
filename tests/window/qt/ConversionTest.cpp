// Conversions started with the Convert button: what the window shows while
// one runs, the file it leaves, empty names, and closing the window midway.
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "ConvertThread.h"
#include "FormHarness.h"
#include "FormLayout.h"
#include "dictconv/Build.h"

namespace dictconv::window {

namespace {

constexpr int ConversionTimeout = 60000;

// A notification as the builder makes it, in the form of a snapshot.
struct TNotice {
    char Kind;
    QString Text;
    int Percent;
    friend bool operator==(const TNotice&, const TNotice&) = default;
};

// Converts with the builder itself, outside the window; returns the
// notifications, repeated progress values left out, and the file's bytes.
std::pair<QList<TNotice>, QByteArray> ConvertDirectly(const QString& wordList, const QString& dictionary) {
    QList<TNotice> notices;
    std::optional<int> lastPercent;
    dictconv::TBuildOptions options;
    options.Status = [&](const std::string& text) { notices.append({'S', QString::fromStdString(text), 0}); };
    options.Progress = [&](std::int32_t percent) {
        if (percent != lastPercent) notices.append({'P', QString(), percent});
        lastPercent = percent;
    };
    dictconv::ConvertFile(QFile::encodeName(wordList).toStdString(), QFile::encodeName(dictionary).toStdString(),
                          options);
    return {notices, ReadBytes(dictionary)};
}

QList<TNotice> Notices(const std::vector<TSnapshot>& snapshots) {
    QList<TNotice> notices;
    for (const TSnapshot& snapshot : snapshots)
        notices.append({snapshot.Kind, snapshot.Kind == 'S' ? snapshot.Text : QString(), snapshot.Percent});
    return notices;
}

// What the window shows after each notice: the status text and the bar.
QStringList ShownAfterEach(const QList<TNotice>& notices) {
    QStringList shown;
    QString status;
    QString bar = QStringLiteral("hidden");
    for (const TNotice& notice : notices) {
        if (notice.Kind == 'S') status = notice.Text;
        else bar = notice.Percent < 0 ? QStringLiteral("hidden") : QString::number(notice.Percent);
        shown.append(status + QStringLiteral(" | ") + bar);
    }
    return shown;
}

// The status texts after the first progress value: the phase texts.
QStringList PhaseTexts(const QList<TNotice>& notices) {
    QStringList texts;
    bool counted = false;
    for (const TNotice& notice : notices) {
        counted = counted || notice.Kind == 'P';
        if (counted && notice.Kind == 'S') texts.append(notice.Text);
    }
    return texts;
}

// Empty when Applied, as seen by a user, is Made with only notices left out
// that the next one overdraws: the window passes through states that Made
// passes through, in order, ends in Made's last, and shows every phase text;
// else what differs.
QString Overdrawn(const QList<TNotice>& applied, const QList<TNotice>& made) {
    const QStringList shown = ShownAfterEach(applied);
    const QStringList states = ShownAfterEach(made);
    qsizetype next = 0;
    for (const QString& state : shown) {
        next = states.indexOf(state, next);
        if (next < 0) return QStringLiteral("\"%1\" out of order or never made").arg(state);
        ++next;
    }
    if (shown.isEmpty() || states.isEmpty() || shown.last() != states.last()) return QStringLiteral("ends otherwise");
    if (PhaseTexts(applied) != PhaseTexts(made)) return QStringLiteral("a phase text is missing");
    return QString();
}

#ifdef Q_OS_UNIX
// A word list that arrives through a named pipe: the first line at once, the
// rest once released, or once a stop has been asked of the worker Watched,
// so a conversion can be held in its reading phase.
class TPipedWordList {
public:
    TPipedWordList(const QString& name, QByteArray first, QByteArray rest)
        : Name_(QFile::encodeName(name).toStdString()), First_(std::move(first)), Rest_(std::move(rest)) {
        Ok_ = ::mkfifo(Name_.c_str(), 0600) == 0;
        if (Ok_) Writer_ = std::thread([this] { Write(); });
    }
    ~TPipedWordList() {
        Release();
        if (Writer_.joinable()) Writer_.join();
    }
    bool Ok() const { return Ok_; }
    void Release() { Released_ = true; }
    void ReleaseOnStopOf(const QThread* worker) { Watched_ = worker; }

private:
    bool Released() const {
        const QThread* worker = Watched_;
        return Released_ || (worker != nullptr && worker->isInterruptionRequested());
    }
    void Write() {
        // Bounded waits, so a test that fails first still ends.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            fd = ::open(Name_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        WriteAll(fd, First_);
        while (!Released() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        WriteAll(fd, Rest_);
        ::close(fd);
    }
    static void WriteAll(int fd, const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0) return;
            done += n;
        }
    }

    std::string Name_;
    QByteArray First_;
    QByteArray Rest_;
    bool Ok_ = false;
    std::atomic<bool> Released_{false};
    std::atomic<const QThread*> Watched_{nullptr};
    std::thread Writer_;
};
#endif

}  // namespace

class TConversionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void WholeConversion();
    void EmptyName_data();
    void EmptyName();
    void StopMidway_data();
    void StopMidway();
    void CloseWhileConverting_data();
    void CloseWhileConverting();
    void CloseWhenIdle();
    void EndWhileTheQuestionIsOpen();
    void SummaryGoesWhenANameChanges();
    void EmptyListSaysSo();

private:
    std::optional<QTemporaryDir> Dir_;
    QString Path(const char* name) const { return Dir_->filePath(QLatin1String(name)); }
};

void TConversionTest::init() {
    Dir_.emplace();
    QVERIFY(Dir_->isValid());
}

// Each press of Convert runs one conversion on the worker: the builder's
// notifications reach both displays in order, but for those the next one of
// the same turn overdraws, the button is off meanwhile,
// and the file is the builder's own; a second press starts from nothing.
void TConversionTest::WholeConversion() {
    QVERIFY(WriteBytes(Path("words.txt"), "cat\r\ncats\r\ndog\r\ndogs\r\n"));
    QVERIFY(WriteBytes(Path("second.txt"), "Ab\r\nb\r\n"));
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    struct TRun {
        const char* WordList;
        QByteArray Expected;
    };
    const TRun runs[] = {
        {"words.txt", QByteArray::fromHex("00000300" "00000A61" "00000F74" "00000373"
                                          "0000166F" "00000F67" "00000463" "00001264")},
        {"second.txt", QByteArray::fromHex("00000300" "00001061" "00000362" "00001061" "00000362")},
    };
    for (const TRun& run : runs) {
        form.Snapshots.clear();
        form.InputFileField->setText(Path(run.WordList));
        form.OutputFileField->setText(Path("words.DAW"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.IsConverting());
        QVERIFY(!form.Button1->isEnabled());
        // The focus does not move on to a field, where typing would replace its text.
        QCOMPARE(QApplication::focusWidget(), &form);
        // Later edits do not reach the running conversion.
        form.OutputFileField->setText(Path("elsewhere.DAW"));
        QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(form.Button1->hasFocus());
        QVERIFY(!QFile::exists(Path("elsewhere.DAW")));

        const QByteArray bytes = ReadBytes(Path("words.DAW"));
        QCOMPARE(bytes.toHex(), run.Expected.toHex());
        const auto [notices, direct] = ConvertDirectly(Path(run.WordList), Path("direct.DAW"));
        QCOMPARE(bytes, direct);
        const QString differs = Overdrawn(Notices(form.Snapshots), notices);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));

        for (const TSnapshot& snapshot : form.Snapshots) {
            QVERIFY(!snapshot.ButtonEnabled);
            if (snapshot.Kind == 'S') {
                QCOMPARE(snapshot.PanelText, snapshot.Text);
                QCOMPARE(snapshot.LabelText, snapshot.Text);
                QCOMPARE(snapshot.LabelGeometry.topLeft(), QPoint(120, 104));
            } else {
                QCOMPARE(snapshot.BarVisible, snapshot.Percent >= 0);
                if (snapshot.Percent >= 0) QCOMPARE(snapshot.BarValue, snapshot.Percent);
            }
        }
        QCOMPARE(form.Snapshots.back().Text, QStringLiteral("Conversion complete."));
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Conversion complete."));
        QCOMPARE(form.ProgressLabel->text(), QStringLiteral("Conversion complete."));
        QVERIFY(!form.ProgressBar1->isVisible());
        QCOMPARE(Entries(Dir_->path()), QStringList({"direct.DAW", "second.txt", "words.DAW", "words.txt"}));
        QVERIFY(QFile::remove(Path("direct.DAW")));
    }
}

void TConversionTest::EmptyName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("field");
    QTest::newRow("word list") << "" << "words.DAW" << "Word List Filename";
    QTest::newRow("dictionary") << "words.txt" << "" << "Dictionary Filename";
    QTest::newRow("both") << "" << "" << "Word List Filename";
}

// Convert with an empty name starts nothing and says which name is missing.
void TConversionTest::EmptyName() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, field);
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!input.isEmpty()) {
        QVERIFY(WriteBytes(Dir_->filePath(input), "cat\r\n"));
        form.InputFileField->setText(Dir_->filePath(input));
    }
    if (!output.isEmpty()) form.OutputFileField->setText(Dir_->filePath(output));
    const QStringList before = Entries(Dir_->path());

    TBoxAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(answerer.Answered);
    QVERIFY2(answerer.Text.contains(field), qPrintable(answerer.Text));
    QCOMPARE(answerer.Title, QStringLiteral("Dictionary Converter"));
    QVERIFY(!form.IsConverting());
    QVERIFY(form.findChild<TConvertThread*>() == nullptr);
    QVERIFY(form.Button1->isEnabled());
    QCoreApplication::processEvents();
    QVERIFY(form.Snapshots.empty());
    QCOMPARE(form.StatusPanel1->text(), QString());
    QCOMPARE(Entries(Dir_->path()), before);
    QVERIFY(form.isVisible());
}

void TConversionTest::StopMidway_data() {
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QByteArray>("expected");  // the dictionary afterwards
    const QByteArray old("an older dictionary");
    QTest::newRow("reading") << "cat" << old;
    QTest::newRow("counting") << "Updating counts" << old;
    QTest::newRow("combining") << "Combining nodes" << old;
    // From here on the builder's temporary file exists.
    QTest::newRow("file created") << "Writing dictionary" << old;
    QTest::newRow("offsets") << "Computing offsets" << old;
    QTest::newRow("writing") << "Writing nodes" << old;
    // Too late: the dictionary is complete.
    QTest::newRow("complete") << "Conversion complete."
                              << QByteArray::fromHex("00000300" "00000A61" "00000F74" "00000373"
                                                     "0000166F" "00000F67" "00000463" "00001264");
}

// A stop asked for at any point of a conversion ends it at the next
// notification, leaving the dictionary as it was before and no temporary file.
void TConversionTest::StopMidway() {
    QFETCH(QString, stopAt);
    QFETCH(QByteArray, expected);
    QVERIFY(WriteBytes(Path("words.txt"), "cat\r\ncats\r\ndog\r\ndogs\r\n"));
    QVERIFY(WriteBytes(Path("words.DAW"), "an older dictionary"));
    TTestForm form;
    form.InputFileField->setText(Path("words.txt"));
    form.OutputFileField->setText(Path("words.DAW"));
    TConvertThread worker(form);
    QStringList seen;
    // Runs on the worker, before the notification returns to the builder.
    connect(&worker, &TConvertThread::StatusChanged, [&](const QString& text) {
        seen.append(text);
        if (text == stopAt) worker.requestInterruption();
    });
    worker.start();
    QVERIFY(worker.wait(ConversionTimeout));
    QVERIFY(!worker.FatalException());
    QCOMPARE(seen.last(), stopAt);
    QCOMPARE(ReadBytes(Path("words.DAW")).toHex(), expected.toHex());
    QCOMPARE(Entries(Dir_->path()), QStringList({"words.DAW", "words.txt"}));
}

void TConversionTest::CloseWhileConverting_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("stop") << true;
    QTest::newRow("go on") << false;
}

// Closing during a conversion asks first. Agreeing stops the worker and
// closes the window with no dictionary left behind, temporary file included;
// declining keeps the window and lets the conversion finish.
void TConversionTest::CloseWhileConverting() {
#ifndef Q_OS_UNIX
    QSKIP("holds the conversion through a named pipe");
#else
    QFETCH(bool, stop);
    // Made before the word list, so that a failing test lets the worker go
    // before the window waits for it.
    TTestForm form;
    TPipedWordList wordList(Path("words.pipe"), "cat\r\n", "cats\r\ndog\r\ndogs\r\n");
    QVERIFY(wordList.Ok());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.InputFileField->setText(Path("words.pipe"));
    form.OutputFileField->setText(Path("words.DAW"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The first line is shown; the worker now waits for the rest of the list.
    QTRY_COMPARE_WITH_TIMEOUT(form.ProgressLabel->text(), QStringLiteral("cat"), ConversionTimeout);
    QVERIFY(form.IsConverting());

    // Stopping: the rest follows only once the stop is asked, so the worker
    // cannot finish first. Going on: the rest follows the answer.
    wordList.ReleaseOnStopOf(form.findChild<TConvertThread*>());
    TBoxAnswerer answerer(stop ? QMessageBox::Yes : QMessageBox::No, [&] {
        if (!stop) wordList.Release();
    });
    QCOMPARE(form.close(), stop);
    QVERIFY(answerer.Answered);
    QCOMPARE(answerer.Title, QStringLiteral("Dictionary Converter"));
    QCOMPARE(form.isVisible(), !stop);
    if (stop) {
        // The worker has ended before the window closed.
        auto* worker = form.findChild<TConvertThread*>();
        QVERIFY(worker == nullptr || worker->isFinished());
        QCOMPARE(Entries(Dir_->path()), QStringList{"words.pipe"});
        QVERIFY(DeliverPostedEvents());
        QCOMPARE(form.ProgressLabel->text(), QStringLiteral("cat"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Conversion complete."));
        QCOMPARE(ReadBytes(Path("words.DAW")).size(), 32);
        QCOMPARE(Entries(Dir_->path()), QStringList({"words.DAW", "words.pipe"}));
    }
#endif
}

void TConversionTest::CloseWhenIdle() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TBoxAnswerer answerer(QMessageBox::No);
    QVERIFY(form.close());
    QCoreApplication::processEvents();
    QVERIFY(!answerer.Answered);
    QVERIFY(!form.isVisible());
}

// A conversion that completes while the stop question is open takes the
// question away and the window stays, showing the summary under the status
// bar, which keeps its text; the window grows by the summary's strip and the
// controls above stay where they were.
void TConversionTest::EndWhileTheQuestionIsOpen() {
#ifndef Q_OS_UNIX
    QSKIP("holds the conversion through a named pipe");
#else
    TTestForm form;
    TPipedWordList wordList(Path("words.pipe"), "cat\r\n", "cats\r\ndog\r\n");
    QVERIFY(wordList.Ok());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.InputFileField->setText(Path("words.pipe"));
    form.OutputFileField->setText(Path("words.DAW"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form.ProgressLabel->text(), QStringLiteral("cat"), ConversionTimeout);

    // Released once the question shows; nobody answers it, but for Yes after
    // a long while, so that a question left standing fails the test.
    QPointer<QMessageBox> question;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            question = box;
            poll.stop();
            wordList.Release();
            QTimer::singleShot(ConversionTimeout, box, [box] { box->button(QMessageBox::Yes)->click(); });
        }
    });
    poll.start();
    const QRect convertBefore = form.Button1->geometry();
    const QRect barBefore = form.StatusBar1->geometry();
    QVERIFY(!form.close());
    QVERIFY(question.isNull());
    QVERIFY(form.isVisible());
    QVERIFY(!form.IsConverting());
    QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Conversion complete."));
    QVERIFY(form.SummaryLabel->isVisible());
    const QByteArray bytes = ReadBytes(Path("words.DAW"));
    QCOMPARE(bytes.size(), 32);
    const QString full = QFileInfo(Path("words.DAW")).absoluteFilePath();
    QCOMPARE(form.SummaryLabel->accessibleName(),
             QStringLiteral("Wrote %1\nWords: 3, Duplicates: 0, Records: 7, Bytes: 32").arg(full));
    const int lineHeight = std::max(FormLayout::SummaryLineHeight, form.SummaryLabel->fontMetrics().lineSpacing());
    QCOMPARE(form.height(), 212 + FormLayout::SummaryHeight(2, lineHeight));
    QCOMPARE(form.Button1->geometry(), convertBefore);
    QCOMPARE(form.StatusBar1->geometry(), barBefore);
    QVERIFY(form.SummaryLabel->geometry().top() >= barBefore.bottom());
    QVERIFY(form.SummaryLabel->geometry().bottom() < form.height());
#endif
}

// The summary describes the run of the two names in the fields: typing in
// either takes it away, and so does a new word list chosen or dropped.
void TConversionTest::SummaryGoesWhenANameChanges() {
    QVERIFY(WriteBytes(Path("words.txt"), "cat\r\ndog\r\n"));
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QLineEdit* field : {form.InputFileField, form.OutputFileField}) {
        form.InputFileField->setText(Path("words.txt"));
        form.OutputFileField->setText(Path("words.DAW"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
        QVERIFY(form.SummaryLabel->isVisible());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY2(!form.SummaryLabel->isVisible(), qPrintable(field->objectName()));
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Conversion complete."));
        // The summary's strip goes with it: the window is back at its
        // design size, the status bar at its bottom, no empty strip under it.
        QCOMPARE(form.size(), QSize(423, 212));
        QCOMPARE(form.StatusBar1->geometry(), QRect(0, 195, 423, 17));
        QCOMPARE(form.minimumSize(), QSize(423, 212));
    }
    form.InputFileField->setText(Path("words.txt"));
    form.OutputFileField->setText(Path("words.DAW"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
    QVERIFY(form.SummaryLabel->isVisible());
    form.Answers.push_back(Path("other.txt"));
    form.InputSelectButtonClick();
    QVERIFY(!form.SummaryLabel->isVisible());
}

// A list without a word converts, and the summary says that it held none.
void TConversionTest::EmptyListSaysSo() {
    QVERIFY(WriteBytes(Path("empty.txt"), "\r\n\r\n"));
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.InputFileField->setText(Path("empty.txt"));
    form.OutputFileField->setText(Path("empty.DAW"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
    QVERIFY(form.SummaryLabel->isVisible());
    const QStringList lines = form.SummaryLabel->accessibleName().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("Words: 0, Duplicates: 0, Records: 0, Bytes: 4"));
    QCOMPARE(lines[2], QStringLiteral("The word list holds no words."));
}

}  // namespace dictconv::window

QTEST_MAIN(dictconv::window::TConversionTest)
#include "ConversionTest.moc"
