// Linked into a copy of the program beside its own start: once the window is
// up, enters the word list and dictionary names given in its environment
// (DRIVER_WORD_LIST, DRIVER_DICTIONARY), presses Convert, writes the error
// box that follows to standard output and closes it with OK. The program's own handler decides the exit code.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

#include "ConvertForm.h"

namespace dictconv::window {

namespace {

constexpr int DriverTimeout = 60000;

TForm1* FindForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TForm1*>(widget)) return form;
    }
    return nullptr;
}

QMessageBox* FindVisibleBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

void Print(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

// Writes what the box and the window show, one "key=value" per line; the
// box's text last, since it runs over several lines.
void Report(QMessageBox& box, TForm1& form) {
    Print("title", box.windowTitle());
    Print("icon", QString::number(box.icon()));
    Print("owner", box.parentWidget() == nullptr ? QStringLiteral("none") : box.parentWidget()->objectName());
    Print("modal", box.isModal() ? QStringLiteral("yes") : QStringLiteral("no"));
    Print("buttons", QString::number(box.standardButtons()));
    Print("status", form.StatusPanel1->text());
    Print("label", form.ProgressLabel->text());
    Print("bar", form.ProgressBar1->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    Print("window", form.isEnabled() ? QStringLiteral("usable") : QStringLiteral("disabled"));
    Print("convert", form.Button1->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    Print("desktop", QGuiApplication::desktopFileName());
    Print("text", box.text());
    std::fflush(stdout);
}

void Drive() {
    TForm1* form = FindForm();
    const QString words = qEnvironmentVariable("DRIVER_WORD_LIST");
    const QString dictionary = qEnvironmentVariable("DRIVER_DICTIONARY");
    if (form == nullptr || words.isEmpty() || dictionary.isEmpty()) {
        std::printf("driver=no window or no names\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
        return;
    }
    form->InputFileField->setText(words);
    form->OutputFileField->setText(dictionary);
    form->Button1->click();

    auto* poll = new QTimer(form);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, form, [form, poll] {
        QMessageBox* box = FindVisibleBox();
        if (box == nullptr) return;
        poll->stop();
        Report(*box, *form);
        box->button(QMessageBox::Ok)->click();
    });
    poll->start();
    QTimer::singleShot(DriverTimeout, form, [] {
        std::printf("driver=no error box\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
    });
}

void StartDriver() { QTimer::singleShot(0, &Drive); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

}  // namespace dictconv::window
