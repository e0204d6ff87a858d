// The converter window in Qt: draws the controls and forwards the user's
// actions to the window core (ConverterCore.h), which holds the rules, the
// run/stop state and the worker; the worker's thread (ConvertThread.h) and
// the file dialogs (FileDialogs.h) beside it.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConverterCore.h"
#include "QtText.h"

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
    // Takes name, from the command line, as the word list chosen in the Open
    // dialog.
    void StartWith(const QString& name) { Core_.StartedWith(CoreName(name)); }

    // True from the press of Convert until the worker's end is handled.
    bool IsConverting() const { return Core_.IsConverting(); }

    // Shows a status text of the builder on the status bar and on ProgressLabel.
    virtual void ApplyStatus(const QString& text);
    // Shows the progress bar at percent, or hides it for a negative value.
    virtual void ApplyProgress(int percent);

    // The core's view.
    std::string FieldText(TNameField field) const override;
    void SetFieldText(TNameField field, const std::string& name) override;
    std::optional<std::string> ExecuteFileDialog(TNameField field, std::string_view defaultExtension) override;
    void ShowWarning(const std::string& text, TNameField field) override;
    bool AskYesNo(const std::string& text) override;
    void CloseQuestion() override;
    void ShowSummary(const std::vector<std::string>& lines) override;
    void ShowStatus(const std::string& text) override;
    void ShowStartStatus(const std::string& text) override;
    void ShowProgress(std::int32_t percent) override;
    void ShowBusy(bool busy) override;
    void SetConvertEnabled(bool enabled) override;
    void ShowFatalError(const std::string& text, const std::exception_ptr& error) override;
    std::string ModuleName() const override;
    void PostToUiThread(std::function<void()> call) override;
    std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& core) override;

signals:
    // A conversion ended with an error; the program's handler for unhandled
    // errors takes it from here.
    void ConversionFailed(std::exception_ptr error);

protected:
    // Shows dialog and returns the chosen file name, or nothing when the
    // user cancels. Tests put their choice here.
    virtual std::optional<QString> ExecuteDialog(QFileDialog& dialog);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows text on the status bar and on ProgressLabel.
    void SetStatusText(const QString& text);
    QLineEdit* Field(TNameField field) const;
    // Draws Summary_ into SummaryLabel, each line cut to its width.
    void DrawSummary();
    // Places the controls for the window's size and the summary's strip.
    void LayOut();
    // Puts the window at the design's place on the screen, or, where it
    // does not fit there, moved onto it.
    void PlaceOnScreen();
    // How far apart the summary's lines are in the window's font.
    int SummaryLineHeight() const;
    // The labels' height: the design's, or a line of the window's font.
    int LabelHeight() const;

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
