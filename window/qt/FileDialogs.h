// The Qt window's Open and Save dialogs: Enter taken with the completion
// list open, and a typed name that exists taken as it is.
#pragma once

#include <QFileDialog>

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

// The Open dialog: a typed name that exists as it is, is taken as it is; the
// default suffix is appended only to one that does not (see TypedFileName).
class TOpenDialog : public TFileDialog {
    Q_OBJECT

public:
    using TFileDialog::TFileDialog;
    void accept() override;
};

}  // namespace dictconv::window
