// The converter window in Qt: draws the controls and forwards the user's
// actions to the window core (ConverterCore.h), which holds the rules, the
// run/stop state and the worker.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConverterCore.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QStatusBar;

namespace dictconv::window {

class TForm1;

// Converts between the window's texts and the core's names: the platform's
// encoding for file names on POSIX, UTF-8 on Windows.
std::string CoreName(const QString& Text);
QString FromCoreName(const std::string& Name);
// Converts a status text, or a line of the summary that holds a line of the
// word list as read, for the window.
QString FromStatusText(const std::string& Text);

// Runs one conversion of the core on a QThread. The names are taken from the
// window when the object is made, so later edits of the fields do not reach
// it; each notification is also signalled on the worker as it is queued.
// requestInterruption() counts as a stop request.
class TConvertThread : public QThread, public TConvertWorker {
    Q_OBJECT

public:
    // Takes the dictionary name, then the word list name, from Form.
    explicit TConvertThread(TForm1& Form);
    // Stops a conversion still running and waits for it.
    ~TConvertThread() override;

    void Start() override { start(); }
    void Join() override { wait(); }
    void RequestStop() override;
    bool StopRequested() const override;

signals:
    // Made on the worker for each notification queued.
    void StatusChanged(const QString& Text);
    void ProgressChanged(int Percent);

protected:
    void run() override { Run(); }
    void StatusQueued(const std::string& Text) override;
    void ProgressQueued(std::int32_t Percent) override;
};

// The window's file dialogs. Enter in the file name field accepts the
// dialog while the field's completion list may still be open; the list is
// closed with the dialog, else it would stay Qt's active popup, and hold the
// keyboard and the first click.
class TFileDialog : public QFileDialog {
    Q_OBJECT

public:
    using QFileDialog::QFileDialog;
    void done(int result) override;
};

// The Open dialog: a typed name that exists as it is, is taken as it is; the
// default suffix is appended only to one that does not (see TypedFileName).
class TOpenDialog : public TFileDialog {
    Q_OBJECT

public:
    using TFileDialog::TFileDialog;
    void accept() override;
};

// The program's one window.
class TForm1 : public QWidget, public IConverterView {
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
    // The summary of the last completed conversion, under the status bar.
    QLabel* const SummaryLabel;
    QFileDialog* const OpenDialog1;
    QFileDialog* const SaveDialog1;

    TConverterCore& Core() { return Core_; }

    // Takes the word list from OpenDialog1; derives the dictionary name when
    // none is given yet.
    void InputSelectButtonClick() { Core_.InputSelectButtonClick(); }
    // Takes the dictionary name from SaveDialog1.
    void OutputSelectButtonClick() { Core_.OutputSelectButtonClick(); }
    // Puts the word list name, its extension replaced by "DAW", into
    // OutputFileField.
    void SetOutputFilename() { Core_.SetOutputFilename(); }
    // Starts a conversion on a worker, unless a name is missing.
    void Button1Click() { Core_.Button1Click(); }
    // Takes Name, from the command line, as the word list chosen in the Open
    // dialog.
    void StartWith(const QString& Name) { Core_.StartedWith(CoreName(Name)); }

    // True from the press of Convert until the worker's end is handled.
    bool IsConverting() const { return Core_.IsConverting(); }

    // Shows a status text of the builder on the status bar and on ProgressLabel.
    virtual void ApplyStatus(const QString& Text);
    // Shows the progress bar at Percent, or hides it for a negative value.
    virtual void ApplyProgress(int Percent);

    // The core's view.
    std::string FieldText(TNameField Field) const override;
    void SetFieldText(TNameField Field, const std::string& Name) override;
    std::optional<std::string> ExecuteFileDialog(TNameField Field, std::string_view DefaultExtension) override;
    void ShowWarning(const std::string& Text, TNameField Field) override;
    bool AskYesNo(const std::string& Text) override;
    void CloseQuestion() override;
    void ShowSummary(const std::vector<std::string>& Lines) override;
    void ShowStatus(const std::string& Text) override;
    void ShowStartStatus(const std::string& Text) override;
    void ShowProgress(std::int32_t Percent) override;
    void SetConvertEnabled(bool Enabled) override;
    void ShowFatalError(const std::string& Text, const std::exception_ptr& Error) override;
    std::string ModuleName() const override;
    void PostToUiThread(std::function<void()> Call) override;
    std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& Core) override;

signals:
    // A conversion ended with an error; the program's handler for unhandled
    // errors takes it from here.
    void ConversionFailed(std::exception_ptr Error);

protected:
    // Shows Dialog and returns the chosen file name, or nothing when the
    // user cancels. Tests put their choice here.
    virtual std::optional<QString> ExecuteDialog(QFileDialog& Dialog);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows Text on the status bar and on ProgressLabel.
    void SetStatusText(const QString& Text);
    QLineEdit* Field(TNameField Field) const;
    // Draws Summary_ into SummaryLabel, each line cut to its width.
    void DrawSummary();
    // Places the controls for the window's size and the summary's strip.
    void LayOut();
    // How far apart the summary's lines are in the window's font.
    int SummaryLineHeight() const;

    TConverterCore Core_{*this};
    bool ButtonHadFocus_ = false;
    // The stop question while it is open.
    QPointer<QMessageBox> StopQuestion_;
    // The summary's lines, and how many lines the strip under the status
    // bar holds: it keeps its height while the next conversion runs.
    std::vector<QString> Summary_;
    int SummaryRows_ = 0;
};

}  // namespace dictconv::window
