// The converter window in Qt: its controls and their layout, dropped files,
// keys, and the core's view calls.
#include "ConvertForm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <span>

#include "ConvertThread.h"
#include "FileDialogs.h"
#include "FormLayout.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {

using FormLayout::TRect;

// MS Sans Serif 8 pt is 11 pixels high at 96 dpi; the layout is measured in
// those pixels, so the font is too.
constexpr int FontPixelSize = 11;
constexpr int SmallestFontPixelSize = 8;
// The first one the system has is used; all are close to MS Sans Serif.
constexpr const char* FontFamilies[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial",
                                        "Liberation Sans", "Nimbus Sans", "Helvetica", "FreeSans", "DejaVu Sans"};

// The text a caption shows: its Alt letter's marker left out.
QString ShownCaption(const QString& caption) {
    QString text = caption;
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0) text.remove(at, 1);
    return text;
}

// Returns the window's font: MS Sans Serif where the system has it, else the
// closest family it has, at 11 pixels, or smaller until the caption of each
// of the labels fits its width (the widths are those of MS Sans Serif).
QFont FormFont(std::span<const QLabel* const> labels) {
    QFont font;
    const QStringList installed = QFontDatabase::families();
    // The database may add the foundry: "Nimbus Sans [urw]".
    const auto isInstalled = [&installed](const QString& family) {
        return std::any_of(installed.begin(), installed.end(), [&family](const QString& name) {
            return name.compare(family, Qt::CaseInsensitive) == 0 ||
                   name.startsWith(family + QStringLiteral(" ["), Qt::CaseInsensitive);
        });
    };
    const auto chosen = std::find_if(std::begin(FontFamilies), std::end(FontFamilies),
                                     [&](const char* family) { return isInstalled(QLatin1String(family)); });
    if (chosen != std::end(FontFamilies)) font.setFamily(QLatin1String(*chosen));
    font.setStyleHint(QFont::SansSerif);
    for (int size = FontPixelSize;; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        const bool fits = std::all_of(labels.begin(), labels.end(), [&](const QLabel* label) {
            return metrics.horizontalAdvance(ShownCaption(label->text())) <= label->width();
        });
        if (fits || size == SmallestFontPixelSize) return font;
    }
}

QRect ToQRect(const TRect& rect) { return QRect(rect.Left, rect.Top, rect.Width, rect.Height); }

// The design's places, where the window starts.
const FormLayout::TLayout Design = FormLayout::ForClientSize(FormLayout::FormClientWidth, FormLayout::FormClientHeight);

// Returns the first local file named by a drag, or nothing.
std::optional<QString> DraggedFileName(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return QDir::toNativeSeparators(url.toLocalFile());
    }
    return std::nullopt;
}

// Makes a label of the window at Geometry.
QLabel* NewLabel(QWidget* parent, const char* name, const TRect& geometry, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    // Status texts are lines of the word list: shown as they are, never
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(ToQRect(geometry));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Makes an edit field of the window at Geometry, named for a screen reader.
QLineEdit* NewEdit(QWidget* parent, const char* name, const TRect& geometry, const char* accessibleName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(ToQRect(geometry));
    edit->setAccessibleName(QString::fromUtf8(accessibleName));
    return edit;
}

// Makes a button of the window at Geometry. The window handles Enter itself
// (keyPressEvent); no button is a dialog's default.
QPushButton* NewButton(QWidget* parent, const char* name, const TRect& geometry, const QString& caption,
                       const char* accessibleName = nullptr) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(ToQRect(geometry));
    button->setAutoDefault(false);
    if (accessibleName != nullptr) button->setAccessibleName(QString::fromUtf8(accessibleName));
    return button;
}

// Makes a file dialog for opening or saving, with no filter and no initial folder.
template <class TDialog>
QFileDialog* NewFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new TDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return dialog;
}

QString FromUtf8(const char* text) { return QString::fromUtf8(text); }

// A caption with its Alt letter marked, which Qt underlines.
QString WithKey(const char* caption, char key) { return QString::fromStdString(WindowTexts::WithAccessKey(caption, key)); }

// The program's icon, in the sizes drawn for it.
QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/dictconv-%1.png").arg(size), QSize(size, size));
    return icon;
}

// The window is a window to a screen reader, not a plain pane (what Qt
// makes of a QWidget).
QAccessibleInterface* AccessibleForm(const QString& /*className*/, QObject* object) {
    auto* form = qobject_cast<TForm1*>(object);
    // Qt's cache of interfaces owns what a factory makes.
    if (form != nullptr && form->isWindow()) return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Label1(NewLabel(this, "Label1", Design.Label1, WithKey(WindowTexts::WordListLabel, WindowTexts::WordListKey))),
      Label2(NewLabel(this, "Label2", Design.Label2,
                      WithKey(WindowTexts::DictionaryLabel, WindowTexts::DictionaryKey))),
      ProgressLabel(NewLabel(this, "ProgressLabel", Design.ProgressLabel, QString())),
      InputFileField(NewEdit(this, "InputFileField", Design.InputFileField, WindowTexts::WordListFieldName)),
      InputSelectButton(NewButton(this, "InputSelectButton", Design.InputSelectButton,
                                  FromUtf8(WindowTexts::SelectCaption), WindowTexts::WordListSelectName)),
      OutputFileField(NewEdit(this, "OutputFileField", Design.OutputFileField, WindowTexts::DictionaryFieldName)),
      OutputSelectButton(NewButton(this, "OutputSelectButton", Design.OutputSelectButton,
                                   FromUtf8(WindowTexts::SelectCaption), WindowTexts::DictionarySelectName)),
      Button1(NewButton(this, "Button1", Design.Button1, WithKey(WindowTexts::ConvertCaption, WindowTexts::ConvertKey))),
      StatusBar1(new QStatusBar(this)),
      StatusPanel1(new QLabel(StatusBar1)),
      ProgressBar1(new QProgressBar(this)),
      SummaryLabel(NewLabel(this, "SummaryLabel", TRect{}, QString())),
      OpenDialog1(NewFileDialog<TOpenDialog>(this, "OpenDialog1", QFileDialog::AcceptOpen)),
      SaveDialog1(NewFileDialog<TFileDialog>(this, "SaveDialog1", QFileDialog::AcceptSave)) {
    static std::once_flag accessibleFactory;
    std::call_once(accessibleFactory, [] { QAccessible::installFactory(AccessibleForm); });
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(FromUtf8(WindowTexts::Caption));
    setWindowIcon(ProgramIcon());
    const QLabel* const captions[] = {Label1, Label2};
    setFont(FormFont(captions));
    // A label is as tall as a line of its text, as the design's labels are
    // for theirs: a font with a deeper descent would lose the bottom of "y"
    // and the Alt letter's underline.
    for (QLabel* label : {Label1, Label2, ProgressLabel}) label->resize(label->width(), LabelHeight());
    // The design's size is the smallest that shows every control whole.
    setMinimumSize(FormLayout::FormClientWidth, FormLayout::FormClientHeight);
    resize(FormLayout::FormClientWidth, FormLayout::FormClientHeight);
    PlaceOnScreen();

    // The labels name their fields to a screen reader, and their Alt
    // letters take the focus there.
    Label1->setBuddy(InputFileField);
    Label2->setBuddy(OutputFileField);
    ProgressLabel->setAlignment(Qt::AlignCenter);

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAccessibleName(FromUtf8(WindowTexts::StatusBarName));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(ToQRect(Design.StatusBar1));
    // Placed by hand over the whole bar rather than through the bar's own
    // layout, whose margins would leave the text too little height; a long
    // text is cut at the bar's end.
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setTextFormat(Qt::PlainText);
    StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusPanel1->setIndent(2);
    StatusPanel1->setGeometry(0, 0, Design.StatusBar1.Width, Design.StatusBar1.Height);

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(FromUtf8(WindowTexts::ProgressBarName));
    ProgressBar1->setGeometry(ToQRect(Design.ProgressBar1));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    SummaryLabel->hide();

    setTabOrder(InputFileField, InputSelectButton);
    setTabOrder(InputSelectButton, OutputFileField);
    setTabOrder(OutputFileField, OutputSelectButton);
    setTabOrder(OutputSelectButton, Button1);

    connect(InputSelectButton, &QPushButton::clicked, this, &TForm1::InputSelectButtonClick);
    connect(OutputSelectButton, &QPushButton::clicked, this, &TForm1::OutputSelectButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(InputFileField, &QLineEdit::textChanged, this, [this] { Core_.FieldChanged(); });
    connect(OutputFileField, &QLineEdit::textChanged, this, [this] { Core_.FieldChanged(); });

    setAcceptDrops(true);
    InputFileField->installEventFilter(this);
    OutputFileField->installEventFilter(this);
}

TForm1::~TForm1() { Core_.Stop(); }

QLineEdit* TForm1::Field(TNameField field) const {
    return field == TNameField::WordList ? InputFileField : OutputFileField;
}

std::string TForm1::FieldText(TNameField field) const { return CoreName(this->Field(field)->text()); }

// The cursor goes to the end of the name: a long one shows its end, the file
// name, rather than its folders.
void TForm1::SetFieldText(TNameField field, const std::string& name) {
    this->Field(field)->setText(FromCoreName(name));
}

std::optional<std::string> TForm1::ExecuteFileDialog(TNameField field, std::string_view defaultExtension) {
    QFileDialog& dialog = field == TNameField::WordList ? *OpenDialog1 : *SaveDialog1;
    const QString suffix = QString::fromUtf8(defaultExtension.data(), static_cast<qsizetype>(defaultExtension.size()));
    dialog.setDefaultSuffix(suffix);
    // Opens where the user is: the folder of the name in the field, else the
    // last one chosen; the field's file name is offered again (for an empty
    // dictionary field, the one derived from the word list), and never a
    // name left from the dialog's last use.
    const std::string folder = Core_.DialogFolder(field);
    QString offered;
    if (!folder.empty()) {
        dialog.setDirectory(FromCoreName(folder));
        const QString name = FromCoreName(Core_.DialogName(field));
        const QString inFolder = QFileInfo(name).fileName();
        if (!inFolder.isEmpty() && QFileInfo(name).absoluteDir() == QDir(FromCoreName(folder))) offered = inFolder;
    }
    if (!offered.isEmpty()) dialog.selectFile(offered);
    else if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->clear();
    const std::optional<QString> fileName = ExecuteDialog(dialog);
    // TOpenDialog leaves it off for a name taken as typed.
    dialog.setDefaultSuffix(suffix);
    if (!fileName) return std::nullopt;
    return CoreName(*fileName);
}

void TForm1::ShowWarning(const std::string& text, TNameField field) {
    QMessageBox::warning(this, windowTitle(), FromCoreName(text));
    this->Field(field)->setFocus();
}

bool TForm1::AskYesNo(const std::string& text) {
    QMessageBox box(QMessageBox::Question, windowTitle(), FromCoreName(text), QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("StopQuestionBox"));
    box.setDefaultButton(QMessageBox::No);
    StopQuestion_ = &box;
    const int answer = box.exec();
    StopQuestion_ = nullptr;
    return answer == QMessageBox::Yes;
}

void TForm1::CloseQuestion() {
    if (StopQuestion_) StopQuestion_->done(QMessageBox::No);
}

void TForm1::ShowSummary(const std::vector<std::string>& lines) {
    Summary_.clear();
    // The first line names the dictionary; the warning's holds a line of
    // the word list as read.
    for (const std::string& line : lines)
        Summary_.push_back(Summary_.empty() ? FromCoreName(line) : FromStatusText(line));
    if (!Summary_.empty() && static_cast<int>(Summary_.size()) != SummaryRows_) {
        // The window grows (or shrinks) by the strip's change; the controls
        // above stay where they are.
        const int lineHeight = SummaryLineHeight();
        const int change = FormLayout::SummaryHeight(static_cast<int>(Summary_.size()), lineHeight) -
                           FormLayout::SummaryHeight(SummaryRows_, lineHeight);
        const int newHeight = height() + change;
        SummaryRows_ = static_cast<int>(Summary_.size());
        // A larger minimum already makes the window as tall as that.
        setMinimumSize(FormLayout::FormClientWidth,
                       FormLayout::FormClientHeight + FormLayout::SummaryHeight(SummaryRows_, lineHeight));
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) resize(width(), newHeight);
        LayOut();
    }
    DrawSummary();
    // Gone with a run's start, the strip stays for that run's summary, so
    // that the window does not jump at each conversion; gone because a name
    // changed, it goes too: the window shrinks back by its height and the
    // status bar keeps to the bottom again, with no empty strip under it.
    if (Summary_.empty() && SummaryRows_ > 0 && !Core_.IsConverting()) {
        const int strip = FormLayout::SummaryHeight(SummaryRows_, SummaryLineHeight());
        SummaryRows_ = 0;
        setMinimumSize(FormLayout::FormClientWidth, FormLayout::FormClientHeight);
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            resize(width(), std::max(height() - strip, FormLayout::FormClientHeight));
        LayOut();
    }
}

int TForm1::LabelHeight() const { return std::max(Design.Label1.Height, QFontMetrics(font()).height()); }

int TForm1::SummaryLineHeight() const {
    return std::max(FormLayout::SummaryLineHeight, QFontMetrics(SummaryLabel->font()).lineSpacing());
}

void TForm1::DrawSummary() {
    if (SummaryRows_ == 0) return;
    const QFontMetrics metrics(SummaryLabel->font());
    const int width = SummaryLabel->width();
    QStringList shown;
    for (std::size_t i = 0; i < Summary_.size(); ++i) {
        // The first line ends with the dictionary's file name: kept.
        shown << metrics.elidedText(Summary_[i], i == 0 ? Qt::ElideMiddle : Qt::ElideRight, width);
    }
    QStringList whole(Summary_.begin(), Summary_.end());
    SummaryLabel->setText(shown.join(QLatin1Char('\n')));
    // A screen reader, and the tip, have every line whole.
    SummaryLabel->setAccessibleName(whole.join(QLatin1Char('\n')));
    SummaryLabel->setToolTip(shown == whole ? QString() : whole.join(QLatin1Char('\n')));
    SummaryLabel->setVisible(!Summary_.empty());
}

void TForm1::ShowStatus(const std::string& text) { ApplyStatus(FromStatusText(text)); }

// The window's own text, not one of the builder's notifications: drawn as
// they are, without passing through ApplyStatus.
void TForm1::ShowStartStatus(const std::string& text) { SetStatusText(FromCoreName(text)); }

void TForm1::ShowProgress(std::int32_t percent) { ApplyProgress(percent); }

// A bar without range is Qt's busy indicator.
void TForm1::ShowBusy(bool busy) {
    ProgressBar1->setRange(0, busy ? 0 : 100);
    ProgressBar1->setVisible(busy);
}

void TForm1::SetConvertEnabled(bool enabled) {
    if (enabled) {
        Button1->setEnabled(true);
        if (std::exchange(ButtonHadFocus_, false)) Button1->setFocus();
        return;
    }
    // Disabling the focused button would move the focus on to the word list
    // field, selecting its text; the window keeps it instead, and the button
    // gets it back at the end.
    ButtonHadFocus_ = Button1->hasFocus();
    if (ButtonHadFocus_) setFocus(Qt::OtherFocusReason);
    Button1->setEnabled(false);
}

void TForm1::ShowFatalError(const std::string& /*text*/, const std::exception_ptr& error) {
    // The program's handler shows the box, with the same ErrorText, for this
    // error as for one escaping an event handler.
    emit ConversionFailed(error);
}

std::string TForm1::ModuleName() const {
    return CoreName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void TForm1::PostToUiThread(std::function<void()> call) {
    // Queued on the window: dropped when the window is gone.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

std::unique_ptr<TConvertWorker> TForm1::NewWorker(TConverterCore& /*core*/) {
    return std::make_unique<TConvertThread>(*this);
}

void TForm1::SetStatusText(const QString& text) {
    StatusPanel1->setText(text);
    ProgressLabel->setText(text);
    // Grows to the right: the left edge stays where it is.
    ProgressLabel->resize(text.isEmpty() ? FormLayout::EmptyLabelWidth : ProgressLabel->sizeHint().width(),
                          LabelHeight());
}

void TForm1::ApplyStatus(const QString& text) { SetStatusText(text); }

void TForm1::ApplyProgress(int percent) {
    if (percent < 0) {
        ProgressBar1->hide();
        return;
    }
    ProgressBar1->setValue(percent);
    ProgressBar1->show();
}

std::optional<QString> TForm1::ExecuteDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList fileNames = dialog.selectedFiles();
    if (fileNames.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(fileNames.first());
}

// Closes the window; during a conversion only once the user agrees to stop
// it. The builder writes through a temporary file, which it removes when it
// stops: no half-written dictionary stays.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!Core_.CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Enter, as in a Windows dialog whose default button is Convert: presses the
// focused button, and Convert when the focus is in a field (the fields leave
// Enter to the window). The press is posted, so that the key event has been
// delivered before a dialog or message box opens its own event loop.
void TForm1::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    QWidget* const focus = focusWidget();
    QPushButton* target = nullptr;
    if (focus == InputSelectButton || focus == OutputSelectButton || focus == Button1) {
        target = static_cast<QPushButton*>(focus);
    } else if (focus == InputFileField || focus == OutputFileField) {
        target = Button1;
    }
    if (target == nullptr) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    QMetaObject::invokeMethod(target, &QPushButton::click, Qt::QueuedConnection);
}

// Lays the controls out for the new size: the fields and the progress bar
// follow the width, the Select buttons the right edge, the status bar the
// bottom; ProgressLabel keeps the width of its text.
void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TForm1::PlaceOnScreen() {
    // The frame is not known before the window is shown: it is taken as
    // the design's, the outer size less the client size.
    constexpr int frameWidth = FormLayout::FormOuterWidth - FormLayout::FormClientWidth;
    constexpr int frameHeight = FormLayout::FormOuterHeight - FormLayout::FormClientHeight;
    const QPoint asked(FormLayout::FormLeft, FormLayout::FormTop);
    QScreen* screen = QGuiApplication::screenAt(asked);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        move(asked);
        return;
    }
    const QRect work = screen->availableGeometry();
    const TRect placed = FormLayout::PlaceOnScreen(
        TRect{asked.x(), asked.y(), width() + frameWidth, height() + frameHeight},
        TRect{work.x(), work.y(), work.width(), work.height()});
    move(placed.Left, placed.Top);
}

void TForm1::LayOut() {
    const FormLayout::TLayout layout = FormLayout::ForClientSize(width(), height(), SummaryRows_, SummaryLineHeight());
    InputFileField->setGeometry(ToQRect(layout.InputFileField));
    InputSelectButton->setGeometry(ToQRect(layout.InputSelectButton));
    OutputFileField->setGeometry(ToQRect(layout.OutputFileField));
    OutputSelectButton->setGeometry(ToQRect(layout.OutputSelectButton));
    Button1->setGeometry(ToQRect(layout.Button1));
    ProgressBar1->setGeometry(ToQRect(layout.ProgressBar1));
    StatusBar1->setGeometry(ToQRect(layout.StatusBar1));
    StatusPanel1->setGeometry(0, 0, layout.StatusBar1.Width, layout.StatusBar1.Height);
    SummaryLabel->setGeometry(ToQRect(layout.Summary));
    DrawSummary();
}

// Accepts a drag that names a local file.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedFileName(event->mimeData())) event->acceptProposedAction();
}

// Takes a file dropped on the window as the word list, deriving the
// dictionary name as choosing it through the dialog does; a dictionary
// as the dictionary name.
void TForm1::dropEvent(QDropEvent* event) {
    const std::optional<QString> fileName = DraggedFileName(event->mimeData());
    if (!fileName) return;
    Core_.DroppedFile(CoreName(*fileName));
    event->acceptProposedAction();
}

// Takes files dragged onto the two fields as dropped on the window, where
// the file's name decides which field it fills. Other drags (plain text)
// keep the fields' own handling.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != InputFileField && watched != OutputFileField) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!DraggedFileName(drag->mimeData())) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QString> fileName = DraggedFileName(drop->mimeData());
            if (!fileName) return false;
            dropEvent(drop);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace dictconv::window
