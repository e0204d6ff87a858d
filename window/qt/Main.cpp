// Starts the program: the application object, the window and the message
// loop, and the handler that reports an unhandled error and ends the program.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <csignal>
#include <exception>
#include <memory>
#include <new>

#include "ConvertForm.h"
#include "WindowTexts.h"

namespace {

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
    TApplication application(argc, argv);
    TForm1 Form1;
    QObject::connect(&Form1, &TForm1::ConversionFailed, &application,
                     [&application](std::exception_ptr error) { application.HandleException(error); });
    Form1.show();
    return application.exec();
}
