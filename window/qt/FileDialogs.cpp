// The Qt window's file dialogs.
#include "FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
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

QString TOpenDialog::ResolvedFile() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString suffix = defaultSuffix();
    if (edit == nullptr || edit->text().isEmpty() || edit->text().contains(QLatin1Char('"'))) return QString();
    const QString typed = QDir(directory()).absoluteFilePath(edit->text());
    const std::string name = TypedFileName(CoreName(QDir::toNativeSeparators(typed)), CoreName(suffix));
    return FileExists(name) ? FromCoreName(name) : QString();
}

void TOpenDialog::accept() {
    // Qt's own dialog appends the default suffix to every typed name without
    // one, so that a list named "polish" could not be opened, nor "words.txt"
    // as "words": the name the window's rule finds is put in the field
    // instead, and the suffix left off for this accept.
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString resolved = ResolvedFile();
    if (edit == nullptr || resolved.isEmpty()) {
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
    const QString typed = edit->text();
    const QString found = QFileInfo(resolved).fileName();
    // Only the file name's case or its suffix may differ from what was typed.
    if (!typed.endsWith(found, Qt::CaseSensitive)) edit->setText(typed.left(typed.size() - QFileInfo(typed).fileName().size()) + found);
    TFileDialog::accept();
}

void TOpenDialog::showEvent(QShowEvent* event) {
    TFileDialog::showEvent(event);
    // The dialog's widgets exist once it shows. Qt enables and disables Open
    // as the name changes, the folder changes or the list loads; each time
    // it disables it, and after each change of the name or the folder, the
    // window's rule has the last word.
    if (OpenButton_ == nullptr) {
        if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) OpenButton_ = box->button(QDialogButtonBox::Open);
        if (OpenButton_ != nullptr) OpenButton_->installEventFilter(this);
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(edit, &QLineEdit::textChanged, this, &TOpenDialog::EnableOpenForExistingFile);
        connect(this, &QFileDialog::directoryEntered, this, &TOpenDialog::EnableOpenForExistingFile);
    }
    EnableOpenForExistingFile();
}

bool TOpenDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OpenButton_ && event->type() == QEvent::EnabledChange && !OpenButton_->isEnabled())
        EnableOpenForExistingFile();
    return TFileDialog::eventFilter(watched, event);
}

void TOpenDialog::EnableOpenForExistingFile() {
    if (OpenButton_ != nullptr && !OpenButton_->isEnabled() && !ResolvedFile().isEmpty()) OpenButton_->setEnabled(true);
}

}  // namespace dictconv::window
