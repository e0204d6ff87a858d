// The Qt window's file dialogs.
#include "FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <string>

#include "QtText.h"
#include "WindowRules.h"

namespace dictconv::window {

void TFileDialog::done(int result) {
    for (QCompleter* completer : findChildren<QCompleter*>()) {
        QAbstractItemView* const list = completer->popup();
        if (list != nullptr && list->isVisible()) list->hide();
    }
    QFileDialog::done(result);
}

void TOpenDialog::accept() {
    // Qt's own dialog appends the default suffix to every typed name without
    // one, so a list named "polish" could not be opened: the suffix is left
    // off for this accept when the name exists as typed.
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString suffix = defaultSuffix();
    if (edit == nullptr || suffix.isEmpty() || edit->text().isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const QString typed = QDir(directory()).absoluteFilePath(edit->text());
    const std::string name = CoreName(QDir::toNativeSeparators(typed));
    if (TypedFileName(name, CoreName(suffix)) != name) {
        QFileDialog::accept();
        return;
    }
    // Off until the chosen name has been read: selectedFiles() applies it
    // too. TForm1::ExecuteFileDialog puts it back. The list's selection,
    // made while typing with the suffix on ("words" selects "words.TXT"),
    // would win over the typed name: it goes.
    setDefaultSuffix(QString());
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (view->selectionModel() != nullptr) view->selectionModel()->clearSelection();
    }
    TFileDialog::accept();
}

}  // namespace dictconv::window
