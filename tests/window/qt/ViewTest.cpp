// The Qt window as a view of the core: keys, names for a screen reader,
// resizing, the Open dialog's typed names, the reading status at once, and a
// stop during a long phase.
#include <QAccessible>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <optional>

#include "ConvertThread.h"
#include "FormHarness.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

constexpr int ConversionTimeout = 120000;

// The window with its real file dialogs, a name typed into the Open dialog
// and accepted as soon as it shows.
class TTypingForm : public TTestForm {
public:
    QString Typed;

protected:
    std::optional<QString> ExecuteDialog(QFileDialog& dialog) override {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit == nullptr) {
                dialog.reject();
                return;
            }
            // Typed as a user types, the focus in the field.
            QApplication::setActiveWindow(&dialog);
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, Typed);
            QTest::keyClick(edit, Qt::Key_Return);
            // A name the dialog refuses leaves it open: cancelled then.
            if (dialog.isVisible()) dialog.reject();
        });
        return TForm1::ExecuteDialog(dialog);
    }
};

// The window with its real file dialogs: a name's start typed into a dialog
// until its completion list shows, then Enter pressed there, as a user does.
class TCompletingForm : public TTestForm {
public:
    QString Typed;
    bool ListShown = false;
    // Qt's active popup once the dialog has closed.
    QWidget* PopupAfter = nullptr;

protected:
    std::optional<QString> ExecuteDialog(QFileDialog& dialog) override {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit == nullptr) {
                dialog.reject();
                return;
            }
            QApplication::setActiveWindow(&dialog);
            edit->setFocus();
            // The dialog lists its folder on a thread of its own; the
            // completion list offers only what is listed by the time a key
            // is typed, so the name is typed once the folder's file shows.
            auto* model = dialog.findChild<QFileSystemModel*>();
            auto* poll = new QTimer(&dialog);
            auto deadline = std::make_shared<QDeadlineTimer>(30000);
            auto typed = std::make_shared<bool>(false);
            connect(poll, &QTimer::timeout, &dialog, [this, &dialog, edit, poll, deadline, model, typed] {
                if (!*typed) {
                    const bool listed =
                        model != nullptr && model->rowCount(model->index(dialog.directory().absolutePath())) > 0;
                    if (!listed && !deadline->hasExpired()) return;
                    *typed = true;
                    *deadline = QDeadlineTimer(30000);
                    edit->clear();
                    QTest::keyClicks(edit, Typed);
                }
                QWidget* const popup = QApplication::activePopupWidget();
                if (popup == nullptr && !deadline->hasExpired()) return;
                poll->stop();
                ListShown = popup != nullptr;
                // The list has the keys while it is open, and passes Enter on.
                QTest::keyClick(popup != nullptr ? popup : static_cast<QWidget*>(edit), Qt::Key_Return);
                if (dialog.isVisible()) dialog.reject();
            });
            poll->start(10);
        });
        const std::optional<QString> chosen = TForm1::ExecuteDialog(dialog);
        PopupAfter = QApplication::activePopupWidget();
        return chosen;
    }
};

// The window whose worker, once it has queued the builder's first line,
// waits until a stop is asked of it (a minute at most, so that a failing
// test still ends) before the builder goes on.
class THeldAtTheFirstLineForm : public TTestForm {
public:
    // Set on the worker once it waits.
    std::atomic<bool> Held{false};

    std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& /*core*/) override {
        auto worker = std::make_unique<TConvertThread>(*this);
        TConvertThread* const thread = worker.get();
        connect(thread, &TConvertThread::StatusChanged, thread, [this, thread] {
            if (Held.exchange(true)) return;
            const QDeadlineTimer deadline(60000);
            while (!thread->StopRequested() && !deadline.hasExpired()) QThread::msleep(1);
        }, Qt::DirectConnection);
        return worker;
    }
};

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
}

}  // namespace

class TViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void Keys_data();
    void Keys();
    void AltMovesTheFocus();
    void AccessibleNames();
    void Resizing();
    void TypedNameInTheOpenDialog_data();
    void TypedNameInTheOpenDialog();
    void OpenIsEnabledForAnExistingName_data();
    void OpenIsEnabledForAnExistingName();
    void CompletionListGoesWithTheDialog_data();
    void CompletionListGoesWithTheDialog();
    void ReadingShownAtOnce();
    void BusyWhileTheListIsRead();
    void StopDuringALongPhase();

private:
    std::optional<QTemporaryDir> Dir_;
    QString Path(const QString& name) const { return Dir_->filePath(name); }
};

void TViewTest::init() {
    Dir_.emplace();
    QVERIFY(Dir_->isValid());
}

void TViewTest::Keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed");
    const int none = Qt::NoModifier;
    QTest::newRow("Enter on Convert") << "Button1" << int(Qt::Key_Return) << none << "Button1";
    QTest::newRow("keypad Enter on Convert") << "Button1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Button1";
    QTest::newRow("Space on Convert") << "Button1" << int(Qt::Key_Space) << none << "Button1";
    QTest::newRow("Enter on the word list's Select") << "InputSelectButton" << int(Qt::Key_Return) << none
                                                     << "InputSelectButton";
    QTest::newRow("Enter on the dictionary's Select") << "OutputSelectButton" << int(Qt::Key_Return) << none
                                                      << "OutputSelectButton";
    QTest::newRow("Enter in the word list field") << "InputFileField" << int(Qt::Key_Return) << none << "Button1";
    QTest::newRow("Enter in the dictionary field") << "OutputFileField" << int(Qt::Key_Return) << none << "Button1";
    QTest::newRow("Alt+C in a field") << "InputFileField" << int(Qt::Key_C) << int(Qt::AltModifier) << "Button1";
}

// Enter presses the focused button, and Convert when the focus is in a
// field, as in a Windows dialog; Space presses the focused button; Alt+C
// presses Convert. Exactly one button is pressed, once.
void TViewTest::Keys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    QVERIFY(WriteBytes(Path("words.txt"), "cat\r\ndog\r\n"));
    TTestForm form;
    form.InputFileField->setText(Path("words.txt"));
    form.OutputFileField->setText(Path("words.DAW"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QPushButton* const buttons[] = {form.InputSelectButton, form.OutputSelectButton, form.Button1};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QPushButton* button : buttons) spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    auto* focused = form.findChild<QWidget*>(focus);
    QVERIFY(focused != nullptr);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);

    QTest::keyClick(focused, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(spies.begin(), spies.end(), [](const auto& spy) { return !spy->isEmpty(); }),
                             ConversionTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
    // A second press would be a posted click, delivered before the marker,
    // or an animated one, which holds its button down until it comes.
    QVERIFY(DeliverPostedEvents());
    for (QPushButton* button : buttons) QVERIFY2(!button->isDown(), qPrintable(button->objectName()));
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        QCOMPARE(spies[i]->size(), buttons[i]->objectName() == pressed ? 1 : 0);
    if (pressed == QLatin1String("Button1")) {
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Conversion complete."));
    } else {
        QCOMPARE(form.Shown.size(), std::size_t{1});
        QCOMPARE(form.Shown[0].first, pressed == QLatin1String("InputSelectButton") ? form.OpenDialog1 : form.SaveDialog1);
    }
}

// Alt and the first letter of a label take the focus to its field.
void TViewTest::AltMovesTheFocus() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Button1->setFocus();
    QTest::keyClick(form.Button1, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), form.OutputFileField);
    QTest::keyClick(form.OutputFileField, Qt::Key_W, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), form.InputFileField);
    QVERIFY(form.Shown.empty());
    QVERIFY(!form.IsConverting());
}

// Every control has a name for a screen reader; the fields take their
// label's text, and the labels are tied to their fields.
void TViewTest::AccessibleNames() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(AccessibleName(form.InputFileField), ShownText(form.Label1->text()));
    QCOMPARE(AccessibleName(form.OutputFileField), ShownText(form.Label2->text()));
    QCOMPARE(AccessibleName(form.InputSelectButton), QStringLiteral("Select Word List Filename"));
    QCOMPARE(AccessibleName(form.OutputSelectButton), QStringLiteral("Select Dictionary Filename"));
    QCOMPARE(AccessibleName(form.Button1), QStringLiteral("Convert"));
    QCOMPARE(AccessibleName(form.Label1), QStringLiteral("Word List Filename:"));
    QCOMPARE(AccessibleName(form.ProgressBar1), QStringLiteral("Progress"));
    QCOMPARE(AccessibleName(form.StatusBar1), QStringLiteral("Status"));
    QCOMPARE(form.Label1->buddy(), form.InputFileField);
    QCOMPARE(form.Label2->buddy(), form.OutputFileField);
    // The captions stay what they were.
    QCOMPARE(form.InputSelectButton->text(), QStringLiteral("Select"));
    QCOMPARE(ShownText(form.Label1->text()), QStringLiteral("Word List Filename:"));
}

// The design's size is the smallest; wider, the fields, the progress bar and
// the status bar follow the width and the Select buttons the right edge;
// taller, the status bar keeps to the bottom.
void TViewTest::Resizing() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.minimumSize(), QSize(423, 212));
    form.resize(200, 100);
    QCOMPARE(form.size(), QSize(423, 212));
    form.resize(623, 312);
    QTRY_COMPARE(form.size(), QSize(623, 312));
    QCOMPARE(form.InputFileField->geometry(), QRect(120, 24, 393, 21));
    QCOMPARE(form.OutputFileField->geometry(), QRect(120, 56, 393, 21));
    QCOMPARE(form.InputSelectButton->geometry(), QRect(520, 26, 57, 17));
    QCOMPARE(form.OutputSelectButton->geometry(), QRect(520, 56, 57, 17));
    // Convert keeps to the middle of the progress bar.
    QCOMPARE(form.Button1->geometry(), QRect(260, 160, 89, 25));
    QCOMPARE(form.ProgressBar1->geometry(), QRect(80, 136, 449, 17));
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, 295, 623, 17));
    QCOMPARE(form.StatusPanel1->geometry(), QRect(0, 0, 623, 17));
    QCOMPARE(form.Label1->geometry(), QRect(24, 27, 93, std::max(13, QFontMetrics(form.font()).height())));
    form.resize(423, 212);
    QTRY_COMPARE(form.size(), QSize(423, 212));
    QCOMPARE(form.InputSelectButton->geometry(), QRect(320, 26, 57, 17));
    QCOMPARE(form.Button1->geometry(), QRect(160, 160, 89, 25));
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, 195, 423, 17));
}

void TViewTest::TypedNameInTheOpenDialog_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken");
    QTest::newRow("exists without extension") << QStringList{"polish"} << "polish" << "polish";
    QTest::newRow("default extension added") << QStringList{"words.TXT"} << "words" << "words.TXT";
    QTest::newRow("both exist") << QStringList{"words", "words.TXT"} << "words" << "words";
    QTest::newRow("own extension") << QStringList{"list.lst"} << "list.lst" << "list.lst";
    // Names tell cases apart here: "words" finds the one words.txt.
    QTest::newRow("extension in lower case") << QStringList{"words.txt"} << "words" << "words.txt";
    QTest::newRow("beside another list") << QStringList{"words.txt", "other.TXT"} << "words" << "words.txt";
}

// A name typed into the Open dialog that exists as it is, is taken as it is;
// the default extension is added only to one that does not.
void TViewTest::TypedNameInTheOpenDialog() {
    QFETCH(QStringList, files);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    for (const QString& file : files) QVERIFY(WriteBytes(Path(file), "cat\r\n"));
    TTypingForm form;
    form.OpenDialog1->setDirectory(Dir_->path());
    form.Typed = typed;
    // The dialog's own "file not found" box, should it refuse the name.
    TBoxAnswerer refused(QMessageBox::Ok);
    form.InputSelectButton->click();
    QVERIFY2(!refused.Answered, qPrintable(refused.Text));
    QCOMPARE(form.InputFileField->text(), QDir::toNativeSeparators(Path(taken)));
    QVERIFY(!form.OutputFileField->text().isEmpty());
    // The dialog's default extension is back for the next time.
    QCOMPARE(form.OpenDialog1->defaultSuffix(), QStringLiteral("TXT"));
}

void TViewTest::OpenIsEnabledForAnExistingName_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("field");  // the word list field's name, offered in the dialog
    QTest::addColumn<QString>("typed");  // then typed into the dialog; null: nothing typed
    QTest::addColumn<bool>("enabled");
    QTest::newRow("offered, no extension") << QStringList{"polish"} << "polish" << QString() << true;
    QTest::newRow("typed, no extension") << QStringList{"polish"} << "" << "polish" << true;
    QTest::newRow("typed, extension in lower case") << QStringList{"words.txt"} << "" << "words" << true;
    QTest::newRow("typed, default extension") << QStringList{"words.TXT"} << "" << "words" << true;
    QTest::newRow("typed, missing") << QStringList{"words.txt"} << "" << "nothing" << false;
}

// Open is enabled as soon as the name in the dialog stands for an existing
// file by the window's rule: one offered from the field, or typed.
void TViewTest::OpenIsEnabledForAnExistingName() {
    QFETCH(QStringList, files);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    for (const QString& file : files) QVERIFY(WriteBytes(Path(file), "cat\r\n"));
    struct TLookingForm : TTestForm {
        QString Typed;
        bool Seen = false;
        bool Enabled = false;
        bool Expected = false;

    protected:
        std::optional<QString> ExecuteDialog(QFileDialog& dialog) override {
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QPushButton* open = box != nullptr ? box->button(QDialogButtonBox::Open) : nullptr;
                if (open == nullptr || edit == nullptr) {
                    dialog.reject();
                    return;
                }
                if (!Typed.isNull()) {
                    edit->setFocus();
                    edit->clear();
                    QTest::keyClicks(edit, Typed);
                }
                // Qt's folder model loads on a thread of its own and sets the
                // button again as it comes: enabled must be what it settles at.
                Seen = true;
                if (Expected) (void)QTest::qWaitFor([open] { return open->isEnabled(); }, 20000);
                Enabled = open->isEnabled();
                dialog.reject();
            });
            return TForm1::ExecuteDialog(dialog);
        }
    } form;
    form.Typed = typed;
    form.Expected = enabled;
    form.OpenDialog1->setDirectory(Dir_->path());
    if (!field.isEmpty()) form.InputFileField->setText(Path(field));
    form.InputSelectButton->click();
    QVERIFY(form.Seen);
    QCOMPARE(form.Enabled, enabled);
}

void TViewTest::CompletionListGoesWithTheDialog_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("Open dialog") << true;
    QTest::newRow("Save dialog") << false;
}

// Enter in a file dialog while its name completion list is open takes the
// name, and the list goes with the dialog: left open, it would keep the keys
// and the first click from the window.
void TViewTest::CompletionListGoesWithTheDialog() {
    QFETCH(bool, open);
    QVERIFY(WriteBytes(Path("small.txt"), "cat\r\n"));
    TCompletingForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.InputFileField->setText(Path("x.txt"));
    form.OutputFileField->setText(Path("x.DAW"));
    form.Typed = open ? QStringLiteral("small.txt") : QStringLiteral("sm");
    (open ? form.InputSelectButton : form.OutputSelectButton)->click();
    if (!form.ListShown) QSKIP("the completion list does not show on this platform");
    QCOMPARE(form.PopupAfter, nullptr);
    QCOMPARE((open ? form.InputFileField : form.OutputFileField)->text(),
             QDir::toNativeSeparators(Path(open ? QStringLiteral("small.txt") : QStringLiteral("sm.DAW"))));
}

// The press of Convert shows at once that the word list is being read, in
// place of what the previous run left; it is the window's own text, not one
// of the builder's notifications.
void TViewTest::ReadingShownAtOnce() {
    QVERIFY(WriteBytes(Path("words.txt"), "cat\r\ndog\r\n"));
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.InputFileField->setText(Path("words.txt"));
    form.OutputFileField->setText(Path("words.DAW"));
    for (int run = 0; run < 2; ++run) {
        form.Snapshots.clear();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8(WindowTexts::ReadingWordList));
        QCOMPARE(form.ProgressLabel->text(), QString::fromUtf8(WindowTexts::ReadingWordList));
        QCOMPARE(form.ProgressLabel->geometry().topLeft(), QPoint(120, 104));
        QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
        QVERIFY(!form.Snapshots.empty());
        for (const TSnapshot& snapshot : form.Snapshots)
            QVERIFY(snapshot.Text != QString::fromUtf8(WindowTexts::ReadingWordList));
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Conversion complete."));
    }
}

// From the press of Convert until the first percentage, while the list is
// read, the bar shows that the conversion works; then it shows the
// percentages, and is hidden at the end.
void TViewTest::BusyWhileTheListIsRead() {
    QVERIFY(WriteBytes(Path("words.txt"), "cat\r\ndog\r\n"));
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.InputFileField->setText(Path("words.txt"));
    form.OutputFileField->setText(Path("words.DAW"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.ProgressBar1->isVisible());
    QCOMPARE(form.ProgressBar1->maximum(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
    const auto firstPercent = std::find_if(form.Snapshots.begin(), form.Snapshots.end(),
                                           [](const TSnapshot& snapshot) { return snapshot.Kind == 'P'; });
    QVERIFY(firstPercent != form.Snapshots.end());
    for (auto snapshot = form.Snapshots.begin(); snapshot != firstPercent; ++snapshot)
        QVERIFY(snapshot->BarVisible && snapshot->BarBusy);
    for (auto snapshot = firstPercent; snapshot != form.Snapshots.end(); ++snapshot) QVERIFY(!snapshot->BarBusy);
    QVERIFY(firstPercent->BarVisible);
    QVERIFY(!form.ProgressBar1->isVisible());
    QCOMPARE(form.ProgressBar1->maximum(), 100);
}

// Closing during a long phase without notifications (one line of four
// million letters, a word just short of the longest the format holds, so
// that it is built and not refused) and answering Yes stops the worker:
// the window closes, no error is reported, the exit code stays 0 and no
// file is left. The worker is held at the line, shown right before the
// word is built, until the stop is asked; the building's own polls see it.
void TViewTest::StopDuringALongPhase() {
    {
        QFile list(Path("long.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        QVERIFY(list.write(QByteArray(4'000'000, 'a') + "\r\n") > 0);
    }
    THeldAtTheFirstLineForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy failed(&form, &TForm1::ConversionFailed);
    form.InputFileField->setText(Path("long.txt"));
    form.OutputFileField->setText(Path("long.DAW"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.IsConverting());
    QTRY_VERIFY_WITH_TIMEOUT(form.Held, ConversionTimeout);
    TBoxAnswerer answerer(QMessageBox::Yes);
    QVERIFY(form.close());
    QVERIFY(answerer.Answered);
    QVERIFY(!form.IsConverting());
    QVERIFY(!form.isVisible());
    QVERIFY(DeliverPostedEvents());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(form.Core().ExitCode(), 0);
    QCOMPARE(Entries(Dir_->path()), QStringList{"long.txt"});
}

}  // namespace dictconv::window

QTEST_MAIN(dictconv::window::TViewTest)
#include "ViewTest.moc"
