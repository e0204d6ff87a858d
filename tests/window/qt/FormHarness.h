// The window under test: file dialogs that answer from a script, a record of
// every notification applied, and a helper that answers message boxes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ConvertForm.h"

namespace dictconv::window {

// What the window showed right after one notification was applied.
struct TSnapshot {
    char Kind;  // 'S' status, 'P' progress
    QString Text;
    int Percent;
    QString PanelText;
    QString LabelText;
    QRect LabelGeometry;
    bool BarVisible;
    int BarValue;
    bool BarBusy;  // a bar without range: Qt's busy indicator
    bool ButtonEnabled;
};

class TTestForm : public TForm1 {
public:
    // The next dialogs' answers, in turn; a null text stands for Cancel.
    std::deque<QString> Answers;
    // The dialogs shown, each with the default suffix it had when shown.
    std::vector<std::pair<QFileDialog*, QString>> Shown;
    // The folder each dialog showed, and the file name it offered.
    std::vector<std::pair<QString, QString>> ShownAt;
    std::vector<TSnapshot> Snapshots;

    void ApplyStatus(const QString& text) override {
        TForm1::ApplyStatus(text);
        Snapshots.push_back(Snapshot('S', text, 0));
    }
    void ApplyProgress(int percent) override {
        TForm1::ApplyProgress(percent);
        Snapshots.push_back(Snapshot('P', QString(), percent));
    }

protected:
    std::optional<QString> ExecuteDialog(QFileDialog& dialog) override {
        Shown.emplace_back(&dialog, dialog.defaultSuffix());
        // The name field as the user would see it; without one, the name
        // the dialog would give.
        const QStringList offered = dialog.selectedFiles();
        const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ShownAt.emplace_back(QDir::cleanPath(dialog.directory().absolutePath()),
                             edit != nullptr        ? edit->text()
                             : offered.isEmpty() ? QString()
                                                 : QFileInfo(offered.first()).fileName());
        if (Answers.empty()) return std::nullopt;
        const QString answer = Answers.front();
        Answers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }

private:
    TSnapshot Snapshot(char kind, const QString& text, int percent) const {
        return TSnapshot{kind,
                         text,
                         percent,
                         StatusPanel1->text(),
                         ProgressLabel->text(),
                         ProgressLabel->geometry(),
                         ProgressBar1->isVisible(),
                         ProgressBar1->value(),
                         ProgressBar1->maximum() == 0,
                         Button1->isEnabled()};
    }
};

// Presses Button on the next message box that appears, after calling
// BeforeAnswer; keeps the box's caption and text.
class TBoxAnswerer : public QObject {
public:
    explicit TBoxAnswerer(QMessageBox::StandardButton button, std::function<void()> beforeAnswer = {})
        : Button_(button), BeforeAnswer_(std::move(beforeAnswer)) {
        Timer_.setInterval(5);
        connect(&Timer_, &QTimer::timeout, this, &TBoxAnswerer::Poll);
        Timer_.start();
    }

    bool Answered = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;

private:
    void Poll() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            Timer_.stop();
            Answered = true;
            Title = box->windowTitle();
            Text = box->text();
            Icon = box->icon();
            if (BeforeAnswer_) BeforeAnswer_();
            box->button(Button_)->click();
            return;
        }
    }

    QMessageBox::StandardButton Button_;
    std::function<void()> BeforeAnswer_;
    QTimer Timer_;
};

// The text a caption shows: its Alt letter's marker left out.
inline QString ShownText(const QString& caption) {
    QString text = caption;
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0) text.remove(at, 1);
    return text;
}

// Waits until every event posted to the window's thread before the call has
// been delivered: a marker posted behind them has run. What such an event
// would have done is then done, so that its absence is certain without
// waiting for time to pass.
inline bool DeliverPostedEvents(int timeout = 60000) {
    const auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(qApp, [delivered] { *delivered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *delivered; }, timeout);
}

// Writes bytes to the file name.
inline bool WriteBytes(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray ReadBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of the entries of the folder Path, hidden ones included, sorted.
inline QStringList Entries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace dictconv::window
