// The converter window: the two file names, their dialogs, the Convert
// button, and the worker thread that runs one conversion and reports back.
#pragma once

#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QStatusBar;
class TForm1;

// Runs one conversion on its own thread. The names are taken from the window
// when the object is made, so later edits of the fields do not reach it;
// notifications go to the window as queued signals, in the order made.
class TConvertThread : public QThread {
    Q_OBJECT

public:
    // Takes the dictionary name, then the word list name, from Form.
    explicit TConvertThread(TForm1& Form);
    // Stops a conversion still running and waits for it.
    ~TConvertThread() override;

    // Hands a status text on to the window. Called on the worker; once a
    // stop is asked for, ends the conversion instead.
    void ShowStatus(const std::string& Text);
    // Hands a progress value on to the window unless it repeats the last one
    // handed over. Called on the worker; once a stop is asked for, ends the
    // conversion instead.
    void ShowProgress(std::int32_t Percent);

    // The error that ended the conversion; empty after a finished or stopped
    // one. Read once the thread has finished.
    std::exception_ptr FatalException() const { return FatalException_; }

    // A status text or a progress value handed over to the window.
    struct TNotification {
        bool IsStatus = false;
        QString Text;
        int Percent = 0;
    };
    // Takes the oldest notification not yet taken; false when none is left,
    // and the next one handed over then asks the window for a turn again.
    bool TakeNotification(TNotification& Notification);

signals:
    // Made on the worker for each notification handed over.
    void StatusChanged(const QString& Text);
    void ProgressChanged(int Percent);
    // Notifications wait for the window; sent once until they are all taken.
    void NotificationsWaiting();

protected:
    // Runs the conversion; keeps the error that ends it.
    void run() override;

private:
    // Thrown out of the builder by the notifications once a stop is
    // requested; the builder removes its temporary file on the way out.
    struct TStopRequest {};

    // Throws TStopRequest once the window has asked the worker to stop.
    void StopIfRequested() const;

    // Taken in this order from the window's fields, in the platform's
    // encoding for file names.
    std::string DictionaryName_;
    std::string WordListName_;
    // Puts a notification in the queue for the window.
    void HandOver(TNotification Notification);

    // Set and read on the worker only.
    std::int32_t LastProgress_ = std::numeric_limits<std::int32_t>::min();
    // The notifications handed over and not yet taken by the window, in the
    // order made; Waiting_ is set while the window has been asked for a turn.
    std::mutex QueueLock_;
    std::deque<TNotification> Queue_;
    bool Waiting_ = false;
    std::exception_ptr FatalException_;
};

// The program's one window.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    // Stops a running conversion and waits for it, so no half-written
    // dictionary stays behind.
    ~TForm1() override;

    // Controls, owned by the window.
    QLabel* const Label1;
    QLabel* const Label2;
    QLabel* const ProgressLabel;
    QLineEdit* const InputFileField;
    QPushButton* const InputSelectButton;
    QLineEdit* const OutputFileField;
    QPushButton* const OutputSelectButton;
    QPushButton* const Button1;
    QStatusBar* const StatusBar1;
    // The status bar's one panel.
    QLabel* const StatusPanel1;
    QProgressBar* const ProgressBar1;
    QFileDialog* const OpenDialog1;
    QFileDialog* const SaveDialog1;

    // Takes the word list from OpenDialog1; derives the dictionary name when
    // none is given yet.
    void InputSelectButtonClick();
    // Takes the dictionary name from SaveDialog1.
    void OutputSelectButtonClick();
    // Puts the word list name, its extension replaced by "DAW", into
    // OutputFileField.
    void SetOutputFilename();
    // Starts a conversion on a worker, unless a name is missing.
    void Button1Click();

    // True from the press of Convert until the worker's end is handled.
    bool IsConverting() const { return Worker_ != nullptr; }

    // Shows a status text on the status bar and on ProgressLabel.
    virtual void ApplyStatus(const QString& Text);
    // Shows the progress bar at Percent, or hides it for a negative value.
    virtual void ApplyProgress(int Percent);
    // Applies the notifications Worker has handed over, in order, for about
    // 10 ms at most, so that a burst of status texts keeps the window
    // answering; true when none is left.
    bool ApplyNotifications(TConvertThread* Worker);

signals:
    // A conversion ended with an error; the program's handler for unhandled
    // errors takes it from here.
    void ConversionFailed(std::exception_ptr Error);

protected:
    // Shows Dialog and returns the chosen file name, or nothing when the
    // user cancels. Tests put their choice here.
    virtual std::optional<QString> ExecuteDialog(QFileDialog& Dialog);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Releases the finished worker; reports its error or enables Convert again.
    void ConversionEnded(TConvertThread* worker);
    // Asks the running worker to stop and waits until it has.
    void StopConversion();

    // The worker of the running conversion; a child of the window.
    TConvertThread* Worker_ = nullptr;
    bool ButtonHadFocus_ = false;
};
