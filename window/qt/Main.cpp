// Starts the program: the command line, the application object, the window
// and the message loop, and the handler that reports an unhandled error and
// ends the program.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ConvertForm.h"
#include "WindowArguments.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

// The paragraph of the help on the options Qt takes.
constexpr char QtOptions[] = "The options every Qt program takes (-platform NAME, -style NAME, ...) are taken too.";

// Answers --help and --version before anything needs a display: the
// arguments up to "--" are looked at as they are, Qt's own among them.
// Returns the exit code, or -1 to go on.
int AnswerWithoutDisplay(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    switch (WindowArguments::AnswerFor(args)) {
    case WindowArguments::TAnswer::Help:
        std::fputs(WindowArguments::HelpText(QtOptions).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case WindowArguments::TAnswer::Version:
        std::fputs(WindowArguments::VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case WindowArguments::TAnswer::None:
        break;
    }
    return -1;
}

// The options Qt's application object takes out of the command line (those
// of QGuiApplication, QApplication and the X11 platform), which it accepts
// with one dash or two.
constexpr std::string_view QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "qmljsdebugger", "session", "style", "stylesheet", "display", "geometry", "name",
    "title", "visual", "ncols", "cmap", "im", "inputstyle"};
constexpr std::string_view QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The report of a window that cannot be shown, with what names the display.
std::string NoWindowText() {
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string(variable) + (value == nullptr ? " is not set" : std::string(" is \"") + value + "\"");
    };
    return "dictconv: the window cannot be shown: no display could be opened (" + named("DISPLAY") + ", " +
           named("WAYLAND_DISPLAY") + ")\n";
}

// Qt ends the program (qFatal, then abort) when it finds no display to show
// the window on, with a core dump and a hint to reinstall it: while the
// application object starts, the program says what went wrong in its own
// words instead, and ends with exit code 1. Qt's other messages (the one
// naming the display it tried among them) are written as Qt writes them.
void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
        return;
    }
    std::fputs(NoWindowText().c_str(), stderr);
    std::fflush(stderr);
    // Qt's state is past use: nothing of it is torn down.
    std::_Exit(TConverterCore::FatalErrorExitCode);
}

int UsageError(const std::string& message) {
    std::fputs(WindowArguments::UsageErrorText(message).c_str(), stderr);
    return WindowArguments::UsageExitCode;
}

// The application object, with the program's handler for unhandled errors.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // Delivers an event; an error that escapes its handler is reported.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            HandleException(std::current_exception());
            return false;
        }
    }

    // Shows the error box for Error, without owner window so the window stays
    // usable; once the box is closed the program ends with exit code 1. Only
    // the first error is shown.
    void HandleException(const std::exception_ptr& error) {
        if (ErrorBox_) return;
        const std::string module = CoreName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        ErrorBox_ = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromUtf8(WindowTexts::ErrorBoxTitle),
                                                  FromCoreName(ErrorText(error, module)), QMessageBox::Ok);
        ErrorBox_->setObjectName(QStringLiteral("ApplicationErrorBox"));
        ErrorBox_->setWindowModality(Qt::NonModal);
        // The box alone decides when the program ends, and with which code.
        setQuitOnLastWindowClosed(false);
        QObject::connect(ErrorBox_.get(), &QDialog::finished, this,
                         [] { QCoreApplication::exit(TConverterCore::FatalErrorExitCode); });
        ErrorBox_->show();
    }

private:
    std::unique_ptr<QMessageBox> ErrorBox_;
};

}  // namespace

int Main(int argc, char* argv[]) {
#ifdef SIGXFSZ
    // A write beyond the file size limit then fails as "Disk full" instead
    // of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const int answered = AnswerWithoutDisplay(argc, argv);
    if (answered >= 0) return answered;
    // Refused before Qt starts, which without a display ends the program
    // before a word of the reason could be given.
    try {
        const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
        WindowArguments::CheckBeforeToolkit(given, {QtOptionsWithValue, QtFlags});
    } catch (const common::EUsageError& error) {
        return UsageError(error.what());
    }
    const QtMessageHandler previousHandler = qInstallMessageHandler(StartupMessage);
    TApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    QGuiApplication::setDesktopFileName(QStringLiteral("dictconv"));
    // What Qt has left of the command line, its own options taken out.
    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(CoreName(arguments.at(i)));
    std::optional<std::string> wordList;
    try {
        wordList = WindowArguments::WordList(args);
    } catch (const common::EUsageError& error) {
        return UsageError(error.what());
    }
    TForm1 Form1;
    if (wordList) Form1.StartWith(FromCoreName(*wordList));
    QObject::connect(&Form1, &TForm1::ConversionFailed, &application,
                     [&application](std::exception_ptr error) { application.HandleException(error); });
    Form1.show();
    return application.exec();
}

}  // namespace dictconv::window

int main(int argc, char* argv[]) {
    return dictconv::window::Main(argc, argv);
}
