// The converter window and its worker: layout, file selection, the default
// dictionary name, dropped files, and the hand-over of notifications.
#include "ConvertForm.h"


#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <span>

#include "MakeDawg.h"
#include "OutputName.h"

namespace {

constexpr int FormLeft = 292;
constexpr int FormTop = 134;
// The outer size 431 x 239 less a 4-pixel frame on each side and a 19-pixel caption.
constexpr int FormClientWidth = 423;
constexpr int FormClientHeight = 212;
constexpr int StatusBarHeight = 17;
constexpr int LabelHeight = 13;
constexpr int EmptyLabelWidth = 3;

// MS Sans Serif 8 pt is 11 pixels high at 96 dpi; the layout is measured in
// those pixels, so the font is too.
constexpr int FontPixelSize = 11;
constexpr int SmallestFontPixelSize = 8;
// The first one the system has is used; all are close to MS Sans Serif.
constexpr const char* FontFamilies[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial",
                                        "Liberation Sans", "Nimbus Sans", "Helvetica", "FreeSans", "DejaVu Sans"};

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
            return metrics.horizontalAdvance(label->text()) <= label->width();
        });
        if (fits || size == SmallestFontPixelSize) return font;
    }
}

// Returns Name in the platform's encoding for file names, as the builder takes it.
std::string LocalFileName(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Returns the first local file named by a drag, or nothing.
std::optional<QString> DraggedFileName(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return QDir::toNativeSeparators(url.toLocalFile());
    }
    return std::nullopt;
}

// Makes a label of the window at Geometry.
QLabel* NewLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Makes an edit field of the window at Geometry.
QLineEdit* NewEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

// Makes a button of the window at Geometry; Enter does not press it.
QPushButton* NewButton(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// Makes a file dialog for opening or saving, with no filter and no initial folder.
QFileDialog* NewFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return dialog;
}

// Applies a worker's notifications on the window in turns of about 10 ms,
// each turn asking the event loop for the next.
void ApplyInTurns(TForm1* form, QPointer<TConvertThread> worker) {
    if (!worker || form->ApplyNotifications(worker)) return;
    QMetaObject::invokeMethod(form, [form, worker] { ApplyInTurns(form, worker); }, Qt::QueuedConnection);
}

}  // namespace

TConvertThread::TConvertThread(TForm1& Form)
    : QThread(&Form),
      DictionaryName_(LocalFileName(Form.OutputFileField->text())),
      WordListName_(LocalFileName(Form.InputFileField->text())) {
    setObjectName(QStringLiteral("ConvertThread"));
    connect(this, &TConvertThread::NotificationsWaiting, &Form, [form = &Form, worker = QPointer<TConvertThread>(this)] {
        ApplyInTurns(form, worker);
    }, Qt::QueuedConnection);
}

void TConvertThread::HandOver(TNotification Notification) {
    bool ask = false;
    {
        const std::lock_guard<std::mutex> guard(QueueLock_);
        Queue_.push_back(std::move(Notification));
        ask = !std::exchange(Waiting_, true);
    }
    if (ask) emit NotificationsWaiting();
}

bool TConvertThread::TakeNotification(TNotification& Notification) {
    const std::lock_guard<std::mutex> guard(QueueLock_);
    if (Queue_.empty()) {
        Waiting_ = false;
        return false;
    }
    Notification = std::move(Queue_.front());
    Queue_.pop_front();
    return true;
}

TConvertThread::~TConvertThread() {
    requestInterruption();
    wait();
}

void TConvertThread::run() {
    try {
        ConvertWordList(
            WordListName_, DictionaryName_, [this](const std::string& text) { ShowStatus(text); },
            [this](std::int32_t percent) { ShowProgress(percent); });
    } catch (const TStopRequest&) {
        // Stopped because the window closes: nothing to report.
    } catch (...) {
        // Carried to the window's thread, where the program's handler for
        // unhandled errors reports it.
        FatalException_ = std::current_exception();
    }
}

void TConvertThread::StopIfRequested() const {
    if (isInterruptionRequested()) throw TStopRequest{};
}

void TConvertThread::ShowStatus(const std::string& Text) {
    StopIfRequested();
    const QString text = QString::fromLocal8Bit(Text.data(), static_cast<qsizetype>(Text.size()));
    HandOver(TNotification{true, text, 0});
    emit StatusChanged(text);
}

void TConvertThread::ShowProgress(std::int32_t Percent) {
    StopIfRequested();
    // A long phase repeats each percentage many times; the window only needs
    // the changes, and the event queue stays short.
    if (Percent == LastProgress_) return;
    LastProgress_ = Percent;
    HandOver(TNotification{false, QString(), Percent});
    emit ProgressChanged(Percent);
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Label1(NewLabel(this, "Label1", QRect(24, 27, 93, 13), QStringLiteral("Word List Filename:"))),
      Label2(NewLabel(this, "Label2", QRect(23, 61, 95, 13), QStringLiteral("Dictionary Filename:"))),
      ProgressLabel(NewLabel(this, "ProgressLabel", QRect(120, 104, EmptyLabelWidth, LabelHeight), QString())),
      InputFileField(NewEdit(this, "InputFileField", QRect(120, 24, 193, 21))),
      InputSelectButton(NewButton(this, "InputSelectButton", QRect(320, 26, 57, 17), QStringLiteral("Select"))),
      OutputFileField(NewEdit(this, "OutputFileField", QRect(120, 56, 193, 21))),
      OutputSelectButton(NewButton(this, "OutputSelectButton", QRect(320, 56, 57, 17), QStringLiteral("Select"))),
      Button1(NewButton(this, "Button1", QRect(160, 160, 89, 25), QStringLiteral("Convert"))),
      StatusBar1(new QStatusBar(this)),
      StatusPanel1(new QLabel(StatusBar1)),
      ProgressBar1(new QProgressBar(this)),
      OpenDialog1(NewFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen)),
      SaveDialog1(NewFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dictionary Converter"));
    const QLabel* const captions[] = {Label1, Label2};
    setFont(FormFont(captions));
    move(FormLeft, FormTop);
    resize(FormClientWidth, FormClientHeight);

    ProgressLabel->setAlignment(Qt::AlignCenter);

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, FormClientHeight - StatusBarHeight, FormClientWidth, StatusBarHeight);
    // Placed by hand over the whole bar rather than through the bar's own
    // layout, whose margins would leave the text too little height; a long
    // text is cut at the bar's end.
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusPanel1->setIndent(2);
    StatusPanel1->setGeometry(0, 0, FormClientWidth, StatusBarHeight);

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(80, 136, 249, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    setTabOrder(InputFileField, InputSelectButton);
    setTabOrder(InputSelectButton, OutputFileField);
    setTabOrder(OutputFileField, OutputSelectButton);
    setTabOrder(OutputSelectButton, Button1);

    connect(InputSelectButton, &QPushButton::clicked, this, &TForm1::InputSelectButtonClick);
    connect(OutputSelectButton, &QPushButton::clicked, this, &TForm1::OutputSelectButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    setAcceptDrops(true);
    InputFileField->installEventFilter(this);
    OutputFileField->installEventFilter(this);
}

TForm1::~TForm1() { StopConversion(); }

void TForm1::InputSelectButtonClick() {
    OpenDialog1->setDefaultSuffix(QStringLiteral(".TXT"));
    const std::optional<QString> fileName = ExecuteDialog(*OpenDialog1);
    if (!fileName) return;
    InputFileField->setText(*fileName);
    if (OutputFileField->text().isEmpty()) SetOutputFilename();
}

void TForm1::OutputSelectButtonClick() {
    SaveDialog1->setDefaultSuffix(QStringLiteral(".DAW"));
    const std::optional<QString> fileName = ExecuteDialog(*SaveDialog1);
    if (!fileName) return;
    OutputFileField->setText(*fileName);
}

// Derives the dictionary name from the word list name, as makedawg does: the
// extension after the last dot of the file name itself becomes "DAW", or
// ".DAW" is appended.
void TForm1::SetOutputFilename() {
    OutputFileField->setText(QString::fromStdString(DefaultDictionaryName(InputFileField->text().toStdString())));
}

void TForm1::Button1Click() {
    if (Worker_ != nullptr) return;
    if (InputFileField->text().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Please enter a Word List Filename."));
        InputFileField->setFocus();
        return;
    }
    if (OutputFileField->text().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Please enter a Dictionary Filename."));
        OutputFileField->setFocus();
        return;
    }
    TConvertThread* const worker = new TConvertThread(*this);
    Worker_ = worker;
    connect(worker, &QThread::finished, this, [this, worker] { ConversionEnded(worker); }, Qt::QueuedConnection);
    // Disabling the focused button would move the focus on to the word list
    // field, selecting its text; the window keeps it instead, and the button
    // gets it back at the end.
    ButtonHadFocus_ = Button1->hasFocus();
    if (ButtonHadFocus_) setFocus(Qt::OtherFocusReason);
    Button1->setEnabled(false);
    worker->start();
}

void TForm1::ApplyStatus(const QString& Text) {
    StatusPanel1->setText(Text);
    ProgressLabel->setText(Text);
    // Grows to the right: the left edge stays where it is.
    ProgressLabel->resize(Text.isEmpty() ? EmptyLabelWidth : ProgressLabel->sizeHint().width(), LabelHeight);
}

bool TForm1::ApplyNotifications(TConvertThread* Worker) {
    QElapsedTimer clock;
    clock.start();
    TConvertThread::TNotification notification;
    while (Worker->TakeNotification(notification)) {
        if (notification.IsStatus) ApplyStatus(notification.Text);
        else ApplyProgress(notification.Percent);
        if (clock.elapsed() >= 10) return false;
    }
    return true;
}

void TForm1::ApplyProgress(int Percent) {
    if (Percent < 0) {
        ProgressBar1->hide();
        return;
    }
    ProgressBar1->setValue(Percent);
    ProgressBar1->show();
}

std::optional<QString> TForm1::ExecuteDialog(QFileDialog& Dialog) {
    if (Dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList fileNames = Dialog.selectedFiles();
    if (fileNames.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(fileNames.first());
}

void TForm1::ConversionEnded(TConvertThread* worker) {
    if (worker != Worker_) return;
    worker->wait();
    // Whatever is still waiting is shown before the end, in turns too.
    if (!ApplyNotifications(worker)) {
        QMetaObject::invokeMethod(
            this, [this, later = QPointer<TConvertThread>(worker)] {
                if (later) ConversionEnded(later);
            },
            Qt::QueuedConnection);
        return;
    }
    Worker_ = nullptr;
    const std::exception_ptr error = worker->FatalException();
    worker->deleteLater();
    if (error) {
        // Convert stays disabled: the program ends once the error is reported.
        emit ConversionFailed(error);
        return;
    }
    Button1->setEnabled(true);
    if (ButtonHadFocus_) Button1->setFocus();
}

void TForm1::StopConversion() {
    if (Worker_ == nullptr) return;
    Worker_->requestInterruption();
    Worker_->wait();
}

// Closes the window; during a conversion only once the user agrees to stop it.
void TForm1::closeEvent(QCloseEvent* event) {
    if (Worker_ != nullptr && !Worker_->isFinished()) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(this, windowTitle(), QStringLiteral("A conversion is running. Stop it and quit?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // The builder writes through a temporary file, which it removes when
        // the stop passes through it: no half-written dictionary stays.
        StopConversion();
    }
    event->accept();
}

// Keeps the status bar and its panel along the bottom edge.
void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
    StatusPanel1->setGeometry(0, 0, width(), StatusBarHeight);
}

// Accepts a drag that names a local file.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedFileName(event->mimeData())) event->acceptProposedAction();
}

// Takes a file dropped on the window as the word list, deriving the
// dictionary name as choosing it through the dialog does.
void TForm1::dropEvent(QDropEvent* event) {
    const std::optional<QString> fileName = DraggedFileName(event->mimeData());
    if (!fileName) return;
    InputFileField->setText(*fileName);
    if (OutputFileField->text().isEmpty()) SetOutputFilename();
    event->acceptProposedAction();
}

// Routes files dragged onto the two fields: onto OutputFileField it names the
// dictionary, onto InputFileField it counts as dropped on the window. Other
// drags (plain text) keep the fields' own handling.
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
            if (watched == OutputFileField) {
                OutputFileField->setText(*fileName);
                drop->acceptProposedAction();
            } else {
                dropEvent(drop);
            }
            return true;
        }
        default:
            return false;
    }
}
