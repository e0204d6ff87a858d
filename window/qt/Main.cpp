// Starts the program: the command line, the application object, the window
// and the message loop, and the handler that reports an unhandled error and
// ends the program.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConvertForm.h"
#include "WindowTexts.h"

namespace {

constexpr char HelpText[] =
    "Usage: dictconv [OPTION]... [WORDLIST]\n"
    "Open the Dictionary Converter window, which converts a word list, a text file\n"
    "with one word per line, into a .DAW dictionary file. With WORDLIST the window\n"
    "starts with it as the word list and the dictionary name derived from it (the\n"
    "extension of its file name replaced by .DAW).\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The options every Qt program takes (-platform NAME, -style NAME, ...) are\n"
    "taken too.\n"
    "\n"
    "Exit status: 0 when the window is closed, 1 after a conversion failed and its\n"
    "error box was closed, 2 for a command line that cannot be used.\n";

constexpr TOptionRule Options[] = {{'h', "help", false}, {0, "version", false}};

// Answers --help and --version before anything needs a display: the
// arguments up to "--" are looked at as they are, Qt's own among them.
// Returns the exit code, or -1 to go on.
int AnswerWithoutDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("dictconv (Dictionary Converter) %s\n", DICTCONV_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "dictconv: %s\nTry 'dictconv --help' for more information.\n", message.c_str());
    return 2;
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

int main(int argc, char* argv[]) {
#ifdef SIGXFSZ
    // A write beyond the file size limit then fails as "Disk full" instead
    // of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const int answered = AnswerWithoutDisplay(argc, argv);
    if (answered >= 0) return answered;
    TApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("dictconv"));
    // What Qt has left of the command line, its own options taken out.
    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(CoreName(arguments.at(i)));
    TCommandLine commandLine;
    try {
        commandLine = ParseCommandLine(args, Options);
    } catch (const EUsageError& error) {
        return UsageError(error.what());
    }
    if (commandLine.Operands.size() > 1) return UsageError("extra operand '" + commandLine.Operands[1] + "'");
    TForm1 Form1;
    if (!commandLine.Operands.empty()) Form1.StartWith(FromCoreName(commandLine.Operands[0]));
    QObject::connect(&Form1, &TForm1::ConversionFailed, &application,
                     [&application](std::exception_ptr error) { application.HandleException(error); });
    Form1.show();
    return application.exec();
}
