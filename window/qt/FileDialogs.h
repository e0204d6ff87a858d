// The Qt window's Open and Save dialogs: Enter taken with the completion
// list open, and a typed name that exists taken as it is.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

namespace dictconv::window {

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

// The Open dialog: a typed name is taken by the window's rule (see
// TypedFileName): as it is when it exists so, else the one file named so
// with the default suffix in any case, else with the suffix appended. Open
// is enabled whenever that rule finds a file, which Qt's own check, the
// suffix appended to every name without one, does not see ("polish",
// "words" for "words.txt").
class TOpenDialog : public TFileDialog {
    Q_OBJECT

public:
    using TFileDialog::TFileDialog;
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The existing file the typed name stands for, or an empty text.
    QString ResolvedFile() const;
    // Enables Open when the typed name stands for an existing file.
    void EnableOpenForExistingFile();

    QPointer<QPushButton> OpenButton_;
};

}  // namespace dictconv::window
