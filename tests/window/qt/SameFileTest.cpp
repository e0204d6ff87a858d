// The word list named as the dictionary as well: the builder refuses it, and
// the window reports that like any other conversion error.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "FormHarness.h"
#include "WindowTexts.h"

namespace dictconv::window {

namespace {
constexpr int ConversionTimeout = 120000;
}  // namespace

class TSameFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void WordListAsDictionary_data();
    void WordListAsDictionary();

private:
    std::optional<QTemporaryDir> Dir_;
    QString Path(const QString& name) const { return Dir_->filePath(name); }
};

void TSameFileTest::init() {
    Dir_.emplace();
    QVERIFY(Dir_->isValid());
}

void TSameFileTest::WordListAsDictionary_data() {
    QTest::addColumn<QString>("dictionary");
    QTest::newRow("the same name") << "words.txt";
    QTest::newRow("another spelling") << "./words.txt";
}

// The word list named as the dictionary too ends in the error box with the
// builder's message, and the word list stays as it was.
void TSameFileTest::WordListAsDictionary() {
    QFETCH(QString, dictionary);
    const QByteArray words("cat\r\ncats\r\ndog\r\n");
    QVERIFY(WriteBytes(Path("words.txt"), words));
    TTestForm form;
    QSignalSpy failed(&form, &TForm1::ConversionFailed);
    form.InputFileField->setText(Path("words.txt"));
    form.OutputFileField->setText(Path(dictionary));
    form.Button1Click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.IsConverting(), ConversionTimeout);
    QCOMPARE(ReadBytes(Path("words.txt")), words);
    QCOMPARE(Entries(Dir_->path()), QStringList{"words.txt"});
    QCOMPARE(failed.size(), 1);
    const QString text =
        FromCoreName(ErrorText(failed.at(0).at(0).value<std::exception_ptr>(), form.ModuleName()));
    QVERIFY2(text.contains(QStringLiteral("The dictionary file would replace the word list")), qPrintable(text));
    QVERIFY(!form.Button1->isEnabled());
}

}  // namespace dictconv::window

QTEST_MAIN(dictconv::window::TSameFileTest)
#include "SameFileTest.moc"
