// The window without a conversion: its controls, the file selections and the
// derived dictionary name, dropped files, and the hand-over of notifications.
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "ConvertThread.h"
#include "FormHarness.h"

namespace dictconv::window {

// Each test builds its own form, so no state passes from one to the next. A slot whose name ends
// in _data fills a table, and Qt Test runs the slot of the same name without that ending once per
// row, where QFETCH reads the cells by column name. The tests act through clicks, keys, drag
// events or direct calls of the handlers, then read the widgets back. File dialogs take their
// results from Answers, filled before the dialog is opened, and leave their traces in Shown and
// ShownAt. The last test puts a worker in front of the form and follows its signals into
// Snapshots.
class TFormTest : public QObject {
    Q_OBJECT

private slots:
    void Window();
    void Controls_data();
    void Controls();
    void AltLettersAreUnderlined_data();
    void AltLettersAreUnderlined();
    void StatusBarHasOnePanel();
    void TabOrder();
    void Dialogs();
    void InputSelection_data();
    void InputSelection();
    void SecondChoiceKeepsDictionaryName();
    void TypingDerivesNothing();
    void OutputSelection_data();
    void OutputSelection();
    void DialogsOpenWhereTheNamesAre();
    void SaveDialogOffersTheNameOfTheWordList();
    void Drop_data();
    void Drop();
    void ProgressLabelGrowsToTheRight_data();
    void ProgressLabelGrowsToTheRight();
    void ProgressShowsAndHidesTheBar();
    void HandOver_data();
    void HandOver();
};

void TFormTest::Window() {
    TTestForm form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Dictionary Converter"));
    QCOMPARE(form.pos(), QPoint(292, 134));
    QCOMPARE(form.size(), QSize(423, 212));
    // The captions keep to their labels whatever font the system offers.
    const QFont font = form.font();
    // QFont::pixelSize() is -1 for a font whose size was set in points, so the lower bound also
    // demands a size given in pixels.
    QVERIFY(font.pixelSize() <= 11 && font.pixelSize() >= 8);
    for (const QLabel* label : {form.Label1, form.Label2}) {
        QCOMPARE(label->font(), font);
        // The width is measured on the words as shown, because the mark for the Alt letter is part
        // of text() but takes no room on the screen.
        QVERIFY2(QFontMetrics(font).horizontalAdvance(ShownText(label->text())) <= label->width(),
                 qPrintable(label->objectName()));
    }
}

// One row for each control. The geometry is in the window's coordinates, and for labels the height
// is a least value that Controls() may raise. The caption of the progress bar and the status bar
// is left empty and is not compared.
void TFormTest::Controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::newRow("Label1") << "Label1" << "QLabel" << QRect(24, 27, 93, 13) << "Word List Filename:" << true;
    QTest::newRow("Label2") << "Label2" << "QLabel" << QRect(23, 61, 95, 13) << "Dictionary Filename:" << true;
    QTest::newRow("ProgressLabel") << "ProgressLabel" << "QLabel" << QRect(120, 104, 3, 13) << "" << true;
    QTest::newRow("InputFileField") << "InputFileField" << "QLineEdit" << QRect(120, 24, 193, 21) << "" << true;
    QTest::newRow("InputSelectButton") << "InputSelectButton" << "QPushButton" << QRect(320, 26, 57, 17) << "Select"
                                       << true;
    QTest::newRow("OutputFileField") << "OutputFileField" << "QLineEdit" << QRect(120, 56, 193, 21) << "" << true;
    QTest::newRow("OutputSelectButton") << "OutputSelectButton" << "QPushButton" << QRect(320, 56, 57, 17) << "Select"
                                        << true;
    QTest::newRow("Button1") << "Button1" << "QPushButton" << QRect(160, 160, 89, 25) << "Convert" << true;
    QTest::newRow("StatusBar1") << "StatusBar1" << "QStatusBar" << QRect(0, 195, 423, 17) << "" << true;
    // The bar is the one control expected hidden: it appears when progress is reported, as
    // ProgressShowsAndHidesTheBar() checks.
    QTest::newRow("ProgressBar1") << "ProgressBar1" << "QProgressBar" << QRect(80, 136, 249, 17) << "" << false;
}

void TFormTest::Controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    TTestForm form;
    // isVisible() is false for a child of a window that is not shown, so the visible column means
    // something only once the form is up.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    // geometry() is relative to the parent, so the rectangles in the table hold only for direct
    // children of the form.
    QCOMPARE(widget->parentWidget(), &form);
    // The name is that of the exact class: a subclass with its own Q_OBJECT would report a
    // different one and fail here.
    QCOMPARE(widget->metaObject()->className(), className);
    // A label is as tall as a line of the font the system gave, at least.
    if (qobject_cast<QLabel*>(widget) != nullptr)
        geometry.setHeight(std::max(geometry.height(), QFontMetrics(form.font()).height()));
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->isVisible(), visible);
    // qobject_cast gives null for the wrong kind of widget, so each row runs just the check that
    // fits its control.
    if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(ShownText(label->text()), caption);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) QCOMPARE(ShownText(button->text()), caption);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) QCOMPARE(edit->text(), caption);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        // With the range 0 to 100 a percentage can be set as the bar's value without scaling.
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
    }
}

// The key is the shortcut in portable text, and an empty key states that the caption must have no
// Alt letter.
void TFormTest::AltLettersAreUnderlined_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("Label1") << "Label1" << "Alt+W";
    QTest::newRow("Label2") << "Label2" << "Alt+D";
    QTest::newRow("Button1") << "Button1" << "Alt+C";
    QTest::newRow("InputSelectButton") << "InputSelectButton" << "";
    QTest::newRow("OutputSelectButton") << "OutputSelectButton" << "";
}

// The captions mark their Alt letters, which Qt underlines, so that the
// keys can be found; the Select buttons have none, as in the design.
void TFormTest::AltLettersAreUnderlined() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    TTestForm form;
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QString text;
    // QLabel and QAbstractButton have no common base class that offers text(), hence one cast for
    // each. A widget of another kind would leave the text empty.
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    // mnemonic() returns an empty sequence for a caption without a mark, which turns into the
    // empty string of the Select rows. PortableText keeps the result the same on each platform and
    // in each language.
    QCOMPARE(QKeySequence::mnemonic(text).toString(QKeySequence::PortableText), key);
    if (key.isEmpty()) return;
    // Drawn: the caption differs from its words without the mark.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The first picture is taken with the mark, the second after the same words are set without
    // it. The letters are equal in both, so the pictures differ only if the underline is really
    // painted, which a style may decline to do even for a marked caption.
    const QImage marked = widget->grab().toImage();
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(ShownText(text));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(ShownText(text));
    QVERIFY(widget->grab().toImage() != marked);
}

void TFormTest::StatusBarHasOnePanel() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Direct children are asked for, so the comparison also rules out a size grip, which
    // QStatusBar would hold as a child beside the panel.
    const QList<QWidget*> panels = form.StatusBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(panels, QList<QWidget*>{form.StatusPanel1});
    QCOMPARE(form.StatusPanel1->objectName(), QStringLiteral("StatusPanel1"));
    QVERIFY(form.StatusPanel1->isVisible());
    QCOMPARE(form.StatusPanel1->geometry(), QRect(0, 0, 423, 17));
    // The bar stays at the bottom edge, spanning the window, when it is resized.
    form.resize(500, 300);
    // The bar keeps its height of 17, so in a window 300 high its top is at 300 - 17 = 283. The
    // panel's rectangle is relative to the bar and therefore still starts at 0, 0.
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, 283, 500, 17));
    QCOMPARE(form.StatusPanel1->geometry(), QRect(0, 0, 500, 17));
}

void TFormTest::TabOrder() {
    TTestForm form;
    form.show();
    // The window must be active, not merely exposed: until then QApplication::focusWidget() may be
    // null and the keys would have no receiver.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QList<QWidget*> expected{form.InputFileField, form.InputSelectButton, form.OutputFileField,
                                   form.OutputSelectButton, form.Button1};
    form.InputFileField->setFocus();
    QList<QWidget*> visited{QApplication::focusWidget()};
    // Five controls take five presses of Tab: four reach the remaining controls and the fifth must
    // wrap around to the first field. The visited list thus has six entries, the first field at
    // both ends.
    for (int i = 1; i < expected.size() + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected + QList<QWidget*>{form.InputFileField});
    // The bar is hidden here and Tab skips hidden widgets, so the walk above says nothing about
    // it. Its policy is checked apart, since it is visible during a conversion.
    QCOMPARE(form.ProgressBar1->focusPolicy(), Qt::NoFocus);
}

// Both dialogs belong to the form from the start and are configured before their first use, so
// they can be examined without being shown.
void TFormTest::Dialogs() {
    TTestForm form;
    QCOMPARE(form.OpenDialog1->objectName(), QStringLiteral("OpenDialog1"));
    QCOMPARE(form.SaveDialog1->objectName(), QStringLiteral("SaveDialog1"));
    QCOMPARE(form.OpenDialog1->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(form.OpenDialog1->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(form.SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
    for (const QFileDialog* dialog : {form.OpenDialog1, form.SaveDialog1}) {
        QVERIFY(!dialog->isVisible());
        // No filter: every file is offered.
        QVERIFY(dialog->nameFilters().isEmpty() || dialog->nameFilters() == QStringList{QStringLiteral("All Files (*)")});
    }
}

// The output column is what the dictionary field holds before the choice. The rows pin down what
// counts as an extension: the part from the last dot on, provided that dot comes after the last
// separator, be it a slash or a backslash, on whatever platform the test runs.
void TFormTest::InputSelection_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("chosen");  // null: cancelled
    QTest::addColumn<QString>("expectedOutput");
    // The result is not null even for an empty literal, which keeps a chosen name distinct from
    // the null QString() of the cancelled row.
    const auto chosen = [](const char* name) { return QString::fromUtf8(name); };
    QTest::newRow("extension replaced") << "" << chosen("C:\\Lists\\words.txt") << "C:\\Lists\\words.DAW";
    QTest::newRow("no extension") << "" << chosen("C:\\Lists\\words") << "C:\\Lists\\words.DAW";
    // The only dot stands before the last backslash and so belongs to the folder: nothing is cut
    // off and .DAW is appended.
    QTest::newRow("dot in folder name") << "" << chosen("C:\\Lists.old\\words") << "C:\\Lists.old\\words.DAW";
    QTest::newRow("last dot only") << "" << chosen("C:\\Lists\\words.big.txt") << "C:\\Lists\\words.big.DAW";
    // The final dot counts as an empty extension and is replaced with it, which gives words.DAW
    // and not words..DAW.
    QTest::newRow("ends in a dot") << "" << chosen("words.") << "words.DAW";
    QTest::newRow("bare name") << "" << chosen("words") << "words.DAW";
    // A leading dot is treated like any other: the whole name is the extension and nothing is left
    // before .DAW.
    QTest::newRow("only an extension") << "" << chosen(".txt") << ".DAW";
    // The file name after the last separator is empty, so the extension follows the backslash
    // directly.
    QTest::newRow("ends in a backslash") << "" << chosen("C:\\Lists\\") << "C:\\Lists\\.DAW";
    QTest::newRow("slash, dot in folder name") << "" << chosen("C:/Lists.old/words") << "C:/Lists.old/words.DAW";
    QTest::newRow("posix, dot in folder name") << "" << chosen("/home/me/lists.d/words") << "/home/me/lists.d/words.DAW";
    QTest::newRow("posix, extension") << "" << chosen("/home/me/words.txt") << "/home/me/words.DAW";
    // The last separator is the slash, although a backslash comes earlier. Looking for one kind
    // alone could take the dot in a.b for the start of an extension.
    QTest::newRow("mixed separators") << "" << chosen("C:\\a.b/c") << "C:\\a.b/c.DAW";
    QTest::newRow("capital extension") << "" << chosen("WORDS.TXT") << "WORDS.DAW";
    QTest::newRow("typed name kept") << "mine.daw" << chosen("C:\\Lists\\words.txt") << "mine.daw";
    QTest::newRow("cancelled") << "" << QString() << "";
}

// Choosing a word list fills InputFileField and, only while OutputFileField
// is empty, derives the dictionary name from it.
void TFormTest::InputSelection() {
    QFETCH(QString, output);
    QFETCH(QString, chosen);
    QFETCH(QString, expectedOutput);
    TTestForm form;
    // A name already in the field lets the cancelled row show that the old text is kept, and that
    // no dictionary name is derived from it.
    form.InputFileField->setText(QStringLiteral("before.txt"));
    form.OutputFileField->setText(output);
    // The answer has to be queued before the click, because the dialog is run inside the click's
    // handler and is over when mouseClick() returns.
    form.Answers.push_back(chosen);
    QTest::mouseClick(form.InputSelectButton, Qt::LeftButton);
    QCOMPARE(form.Shown.size(), std::size_t{1});
    QCOMPARE(form.Shown[0].first, form.OpenDialog1);
    QCOMPARE(form.Shown[0].second, QStringLiteral("TXT"));
    QCOMPARE(form.InputFileField->text(), chosen.isNull() ? QStringLiteral("before.txt") : chosen);
    QCOMPARE(form.OutputFileField->text(), expectedOutput);
}

// The first choice fills the empty dictionary field with /lists/first.DAW. From then on the field
// is not empty, and a derived name is kept just as a typed one would be, so the second choice
// changes the word list alone.
void TFormTest::SecondChoiceKeepsDictionaryName() {
    TTestForm form;
    form.Answers = {QStringLiteral("/lists/first.txt"), QStringLiteral("/lists/second.txt")};
    form.InputSelectButton->click();
    QCOMPARE(form.OutputFileField->text(), QStringLiteral("/lists/first.DAW"));
    form.InputSelectButton->click();
    QCOMPARE(form.InputFileField->text(), QStringLiteral("/lists/second.txt"));
    QCOMPARE(form.OutputFileField->text(), QStringLiteral("/lists/first.DAW"));
}

// The derivation belongs to choosing a file, not to changes of the field's text. Keys are sent one
// by one, and Return at the end, because setText() would not pass through the path that typing
// takes.
void TFormTest::TypingDerivesNothing() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.InputFileField, QStringLiteral("/lists/words.txt"));
    QTest::keyClick(form.InputFileField, Qt::Key_Return);
    QCOMPARE(form.InputFileField->text(), QStringLiteral("/lists/words.txt"));
    QCOMPARE(form.OutputFileField->text(), QString());
    // Return in the field must not press a Select button, which would have left an entry here.
    QVERIFY(form.Shown.empty());
}

// A chosen name replaces old.DAW, unlike a name derived from a word list, which gives way to what
// the field holds. Cancelling keeps the old name.
void TFormTest::OutputSelection_data() {
    QTest::addColumn<QString>("chosen");  // null: cancelled
    QTest::addColumn<QString>("expectedOutput");
    QTest::newRow("chosen") << QStringLiteral("/out/words.DAW") << "/out/words.DAW";
    QTest::newRow("cancelled") << QString() << "old.DAW";
}

void TFormTest::OutputSelection() {
    QFETCH(QString, chosen);
    QFETCH(QString, expectedOutput);
    TTestForm form;
    form.InputFileField->setText(QStringLiteral("/lists/words.txt"));
    form.OutputFileField->setText(QStringLiteral("old.DAW"));
    form.Answers.push_back(chosen);
    QTest::mouseClick(form.OutputSelectButton, Qt::LeftButton);
    QCOMPARE(form.Shown.size(), std::size_t{1});
    QCOMPARE(form.Shown[0].first, form.SaveDialog1);
    QCOMPARE(form.Shown[0].second, QStringLiteral("DAW"));
    // The influence goes one way: choosing a dictionary leaves the word list's name alone.
    QCOMPARE(form.InputFileField->text(), QStringLiteral("/lists/words.txt"));
    QCOMPARE(form.OutputFileField->text(), expectedOutput);
}

// A dialog opens in the folder of the name in its field, offering that file
// name; with nothing to go by, in the folder last chosen in either dialog.
void TFormTest::DialogsOpenWhereTheNamesAre() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folders must exist before their paths are made canonical below, as canonicalFilePath()
    // returns an empty string for a path that does not exist.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("lists")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
    // The temporary folder may be reached through a symbolic link. Resolving it gives one spelling
    // for the comparison with the folder in which the dialog was opened.
    const QString lists = QDir::cleanPath(QFileInfo(dir.filePath(QStringLiteral("lists"))).canonicalFilePath());
    const QString out = QDir::cleanPath(QFileInfo(dir.filePath(QStringLiteral("out"))).canonicalFilePath());
    TTestForm form;
    form.InputFileField->setText(dir.filePath(QStringLiteral("lists/words.txt")));
    // The answers are used in order: the Open dialog returns a file in the other folder, then the
    // null string cancels the Save dialog.
    form.Answers = {dir.filePath(QStringLiteral("out/words.DAW")), QString()};
    form.InputSelectButtonClick();
    // The choice just made has also derived a dictionary name into the empty field. Cleared again,
    // the field offers the Save dialog no name of its own.
    form.OutputFileField->clear();
    form.OutputSelectButtonClick();
    QCOMPARE(form.ShownAt.size(), std::size_t{2});
    QCOMPARE(form.ShownAt[0], std::make_pair(lists, QStringLiteral("words.txt")));
    // Only the folder is compared here. The name offered beside it is the subject of the next
    // test.
    QCOMPARE(form.ShownAt[1].first, out);
}

// With the dictionary field empty, the Save dialog offers the name derived
// from the word list in its folder, never the name of its last use.
void TFormTest::SaveDialogOffersTheNameOfTheWordList() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("b")));
    const QString a = QFileInfo(dir.filePath(QStringLiteral("a"))).canonicalFilePath();
    const QString b = QFileInfo(dir.filePath(QStringLiteral("b"))).canonicalFilePath();
    TTestForm form;
    // The field gets the name with the platform's separators, while the expected folder keeps the
    // forward slashes of QFileInfo, so the test also covers the conversion between them.
    form.InputFileField->setText(QDir::toNativeSeparators(a + QStringLiteral("/polish")));
    // All three dialogs are cancelled. An accepted one would fill the dictionary field, and the
    // next would then go by that name instead of the word list's.
    form.Answers = {QString(), QString(), QString()};
    form.OutputSelectButtonClick();
    // The word list changed to another folder, the dictionary name emptied.
    form.InputFileField->setText(QDir::toNativeSeparators(b + QStringLiteral("/words.txt")));
    form.OutputSelectButtonClick();
    // No word list: nothing offered.
    form.InputFileField->clear();
    form.OutputSelectButtonClick();
    QCOMPARE(form.ShownAt.size(), std::size_t{3});
    // The name polish has no extension, so .DAW is appended. In the second entry words.txt has
    // one, which is replaced, and nothing of polish.DAW may remain from the first use.
    QCOMPARE(form.ShownAt[0], std::make_pair(a, QStringLiteral("polish.DAW")));
    QCOMPARE(form.ShownAt[1], std::make_pair(b, QStringLiteral("words.DAW")));
    QCOMPARE(form.ShownAt[2].second, QString());
    // The derived name is offered in the dialog only: cancelling must not leave it in the field.
    QCOMPARE(form.OutputFileField->text(), QString());
}

// The output column is the dictionary field's text before the drop. The files are not created: the
// rows deal with names alone.
void TFormTest::Drop_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expectedInput");
    QTest::addColumn<QString>("expectedOutput");
    // The fields show dropped files with the platform's separators, so the expected names are
    // converted instead of being written out for one system.
    const QString words = QDir::toNativeSeparators(QStringLiteral("/lists/words.txt"));
    const QString derived = QDir::toNativeSeparators(QStringLiteral("/lists/words.DAW"));
    const QList<QUrl> file{QUrl::fromLocalFile(QStringLiteral("/lists/words.txt"))};
    QTest::newRow("window, derives") << "Form1" << "" << file << true << words << derived;
    QTest::newRow("window, keeps name") << "Form1"
                                        << "mine.DAW" << file << true << words << "mine.DAW";
    const QString dictionary = QDir::toNativeSeparators(QStringLiteral("/out/mine.DAW"));
    const QList<QUrl> dictionaryFile{QUrl::fromLocalFile(QStringLiteral("/out/mine.DAW"))};
    QTest::newRow("word list field") << "InputFileField" << "" << file << true << words << derived;
    // A word list is a word list wherever it is dropped.
    QTest::newRow("dictionary field") << "OutputFileField" << "" << file << true << words << derived;
    QTest::newRow("dictionary field, keeps name") << "OutputFileField"
                                                  << "keep.DAW" << file << true << words << "keep.DAW";
    // And a dictionary a dictionary.
    QTest::newRow("dictionary on its field") << "OutputFileField" << "" << dictionaryFile << true << "" << dictionary;
    // A dropped dictionary is an explicit choice and overwrites the field, whereas the name
    // derived from a dropped word list does not.
    QTest::newRow("dictionary, replaces") << "OutputFileField"
                                          << "keep.DAW" << dictionaryFile << true << "" << dictionary;
    QTest::newRow("dictionary on the window") << "Form1" << "" << dictionaryFile << true << "" << dictionary;
    QTest::newRow("dictionary on the word list field") << "InputFileField" << "" << dictionaryFile << true << ""
                                                       << dictionary;
    // The web address is passed over, words.txt is taken as the first local file, and other.txt
    // after it is ignored.
    QTest::newRow("first local file") << "Form1" << ""
                                      << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.txt")),
                                                     QUrl::fromLocalFile(QStringLiteral("/lists/words.txt")),
                                                     QUrl::fromLocalFile(QStringLiteral("/lists/other.txt"))}
                                      << true << words << derived;
    // Without a local file the drag is refused on entering, so no drop follows.
    QTest::newRow("no local file") << "Form1" << ""
                                   << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.txt"))} << false << ""
                                   << "";
}

// A file dragged from the file manager, wherever it is dropped: a name
// ending in .DAW is the dictionary, any other the word list.
void TFormTest::Drop() {
    QFETCH(QString, target);
    QFETCH(QString, output);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, expectedInput);
    QFETCH(QString, expectedOutput);
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OutputFileField->setText(output);
    // findChild() searches the descendants and not the form itself, so the window as target needs
    // a case of its own.
    QWidget* widget = target == form.objectName() ? &form : form.findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);

    // The events keep just a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(5, 5);
    // The position is in the coordinates of the receiving widget; 5, 5 lies inside the window and
    // inside both fields.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Qt sends a drop only where the drag was accepted before, so a refused row ends with the
    // enter event and the fields as they were.
    if (accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        QVERIFY(drop.isAccepted());
    }
    QCOMPARE(form.InputFileField->text(), expectedInput);
    QCOMPARE(form.OutputFileField->text(), accepted ? expectedOutput : output);
    // A drop fills in names and does nothing more: it opens no dialog and starts no conversion.
    QVERIFY(form.Shown.empty());
    QVERIFY(!form.IsConverting());
}

// Texts of different widths, among them 20 characters repeated eight times, which is 160, and the
// empty text, for which the label goes back to its width of 3.
void TFormTest::ProgressLabelGrowsToTheRight_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("word") << "aardvark";
    QTest::newRow("phase") << "Conversion complete.";
    QTest::newRow("longer than the bar") << QString(QStringLiteral("a long status text, ")).repeated(8);
    QTest::newRow("empty") << "";
    // A line of the word list is shown as it is, never read as markup.
    QTest::newRow("markup") << "<u>cat</u> &amp; <b>dog</b>";
}

void TFormTest::ProgressLabelGrowsToTheRight() {
    QFETCH(QString, text);
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Another text comes first so that the label has already grown. A short or empty text then has
    // to shrink it again.
    form.ApplyStatus(QStringLiteral("something else first"));
    form.ApplyStatus(text);
    QCOMPARE(form.StatusPanel1->text(), text);
    QCOMPARE(form.ProgressLabel->text(), text);
    const QRect geometry = form.ProgressLabel->geometry();
    QCOMPARE(geometry.topLeft(), QPoint(120, 104));
    QCOMPARE(geometry.height(), std::max(13, QFontMetrics(form.font()).height()));
    const int textWidth = form.ProgressLabel->fontMetrics().horizontalAdvance(text);
    if (text.isEmpty()) {
        QCOMPARE(geometry.width(), 3);
    } else {
        // The label must hold the whole text with at most four pixels to spare. Measuring the raw
        // string also settles the markup row: read as rich text it would lose its tags, and the
        // label would come out narrower than textWidth.
        QVERIFY2(geometry.width() >= textWidth && geometry.width() <= textWidth + 4,
                 qPrintable(QStringLiteral("%1 for %2").arg(geometry.width()).arg(textWidth)));
    }
    // The status bar cuts a long text instead of growing.
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, 195, 423, 17));
    // QRect::right() is the last column inside the rectangle, so a panel of 423 starting at 0 ends
    // at 422 and still fits a bar 423 wide.
    QVERIFY(form.StatusPanel1->geometry().right() < form.StatusBar1->width());
}

void TFormTest::ProgressShowsAndHidesTheBar() {
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Zero is a real percentage and shows the bar. Only the negative value below hides it, and the
    // next percentage brings it back.
    form.ApplyProgress(0);
    QVERIFY(form.ProgressBar1->isVisible());
    QCOMPARE(form.ProgressBar1->value(), 0);
    form.ApplyProgress(57);
    QVERIFY(form.ProgressBar1->isVisible());
    QCOMPARE(form.ProgressBar1->value(), 57);
    form.ApplyProgress(-1);
    QVERIFY(!form.ProgressBar1->isVisible());
    form.ApplyProgress(100);
    QVERIFY(form.ProgressBar1->isVisible());
    QCOMPARE(form.ProgressBar1->value(), 100);
}

// A value is dropped when it equals the one just before it, not when it occurred earlier. In 0,
// 50, 100, 0, 0, 7 the first zero after 100 passes and the second is dropped. The last row demands
// that -1 passes even as the first value, so it cannot stand for a value already handed over.
void TFormTest::HandOver_data() {
    QTest::addColumn<QList<int>>("made");
    QTest::addColumn<QList<int>>("handedOver");
    QTest::newRow("repeats dropped") << QList<int>{0, 0, 0, 1, 1, 2} << QList<int>{0, 1, 2};
    QTest::newRow("hide once") << QList<int>{99, -1, -1} << QList<int>{99, -1};
    QTest::newRow("restart at zero") << QList<int>{0, 50, 100, 0, 0, 7} << QList<int>{0, 50, 100, 0, 7};
    QTest::newRow("a value seen before, not last") << QList<int>{5, 6, 5} << QList<int>{5, 6, 5};
    QTest::newRow("first value always") << QList<int>{-1} << QList<int>{-1};
}

// The notifications as the worker makes them: repeated progress values are
// dropped before they are queued, status texts never are.
void TFormTest::HandOver() {
    QFETCH(QList<int>, made);
    QFETCH(QList<int>, handedOver);
    TTestForm form;
    // The worker is not started here. Its notification methods are called from the test's own
    // thread, which keeps the order and the number of calls fixed.
    TConvertThread worker(form);
    // The spies must be in place before the first call. They record each signal as it is emitted,
    // so they show what was handed over before the window has handled it.
    QSignalSpy progress(&worker, &TConvertThread::ProgressChanged);
    QSignalSpy status(&worker, &TConvertThread::StatusChanged);
    for (const int percent : made) {
        worker.ShowProgress(percent);
        // The same text each time: a filter on status texts like the one on percentages would let
        // just one through.
        worker.ShowStatus("same");
    }
    QList<int> values;
    for (const QList<QVariant>& arguments : progress) values.append(arguments.at(0).toInt());
    QCOMPARE(values, handedOver);
    QCOMPARE(status.size(), made.size());
    // Queued: nothing reaches the window until its event loop runs, then
    // everything in the order made, in as many turns as it takes.
    QVERIFY(form.Snapshots.empty());
    // For 0, 0, 0, 1, 1, 2 this is three percentages and six status texts, so nine snapshots.
    const auto expected = static_cast<std::size_t>(handedOver.size() + made.size());
    // Waiting for at least the expected number lets a surplus show: the events still posted are
    // delivered next, and then the count must match exactly.
    QTRY_VERIFY_WITH_TIMEOUT(form.Snapshots.size() >= expected, 60000);
    QVERIFY(DeliverPostedEvents());
    QCOMPARE(form.Snapshots.size(), expected);
    QList<int> applied;
    qsizetype statuses = 0;
    for (const TSnapshot& snapshot : form.Snapshots) {
        if (snapshot.Kind == 'P') applied.append(snapshot.Percent);
        else ++statuses;
    }
    QCOMPARE(applied, handedOver);
    QCOMPARE(statuses, made.size());
    // Each round ends with ShowStatus(), so the last notification applied must be a status text. A
    // percentage here would mean that the two kinds had changed places on the way.
    QCOMPARE(form.Snapshots.back().Kind, 'S');
}

}  // namespace dictconv::window

// Provides main() with the application object that widgets need and runs the test slots. Since the
// class with Q_OBJECT is declared in a .cpp file, the code moc generates for it is included right
// after.
QTEST_MAIN(dictconv::window::TFormTest)
#include "FormTest.moc"
