// Starts the program: the application object, the window and the message
// loop, and the handler that reports an unhandled error and ends the program.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <csignal>
#include <exception>
#include <memory>
#include <new>

#include "ConvertForm.h"
#include "MakeDawg.h"

namespace {

// Returns Text with a full stop at its end.
QString WithFullStop(QString text) {
    if (!text.endsWith(u'.')) text += u'.';
    return text;
}

// Returns the error box's text for Error: the kind of error, the program,
// the message, and the file it is about where the error names one.
QString ErrorText(const std::exception_ptr& error) {
    QString kind = QStringLiteral("Exception");
    QString message;
    std::string fileName;
    try {
        std::rethrow_exception(error);
    } catch (const EInOutError& e) {
        kind = QStringLiteral("EInOutError");
        message = QString::fromLocal8Bit(e.what());
        fileName = e.FileName;
    } catch (const EConvertError& e) {
        kind = QStringLiteral("EConvertError");
        message = QString::fromLocal8Bit(e.what());
        fileName = e.FileName;
    } catch (const std::bad_alloc&) {
        kind = QStringLiteral("EOutOfMemory");
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QString text = QStringLiteral("Exception %1 in module %2.\n%3").arg(kind, module, WithFullStop(message));
    if (!fileName.empty())
        text += QStringLiteral("\nFile: %1").arg(QFile::decodeName(QByteArray::fromStdString(fileName)));
    return text;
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
        ErrorBox_ = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Application Error"),
                                                  ErrorText(error), QMessageBox::Ok);
        ErrorBox_->setObjectName(QStringLiteral("ApplicationErrorBox"));
        ErrorBox_->setWindowModality(Qt::NonModal);
        // The box alone decides when the program ends, and with which code.
        setQuitOnLastWindowClosed(false);
        QObject::connect(ErrorBox_.get(), &QDialog::finished, this, [] { QCoreApplication::exit(1); });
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
