// A conversion that fails, in a child process running the program's own
// start: the error box, the display left as it was, exit code 1, and no
// dictionary file.
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "FormHarness.h"

namespace dictconv::window {

namespace {

// The child's report: "key=value" lines, the box's text last.
QMap<QString, QString> ParseReport(const QByteArray& output) {
    QMap<QString, QString> report;
    const QString text = QString::fromUtf8(output);
    const qsizetype textStart = text.indexOf(QStringLiteral("\ntext="));
    const QString head = textStart < 0 ? text : text.left(textStart);
    for (const QString& line : head.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0) report.insert(line.left(equals), line.mid(equals + 1));
    }
    if (textStart >= 0) report.insert(QStringLiteral("text"), text.mid(textStart + 6).chopped(1));
    return report;
}

}  // namespace

class TErrorPathTest : public QObject {
    Q_OBJECT

private slots:
    void ErrorBoxEndsTheProgram_data();
    void ErrorBoxEndsTheProgram();
};

void TErrorPathTest::ErrorBoxEndsTheProgram_data() {
    QTest::addColumn<QByteArray>("wordList");  // null: no word list at all
    QTest::addColumn<int>("fileSizeLimit");   // 0: none
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("lastStatus");
    QTest::newRow("missing word list") << QByteArray() << 0 << "EInOutError"
                                       << "File not found." << "words.txt" << "";
    QTest::newRow("control character") << QByteArray("ca\x01t\r\n") << 0 << "EConvertError"
                                       << "Line 1 of the word list contains the control character 0x01."
                                       << "words.txt" << "";
#ifdef Q_OS_UNIX
    // Beyond the file size limit a write fails; the program ignores the
    // signal that would otherwise end it, so this is a full disk.
    QTest::newRow("file size limit") << QByteArray("cat\r\ncats\r\ndog\r\ndogs\r\n") << 16 << "EInOutError"
                                     << "Disk full." << "words.DAW" << "Writing nodes";
#endif
}

void TErrorPathTest::ErrorBoxEndsTheProgram() {
    QFETCH(QByteArray, wordList);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, fileName);
    QFETCH(QString, lastStatus);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString words = dir.filePath(QStringLiteral("words.txt"));
    const QString dictionary = dir.filePath(QStringLiteral("words.DAW"));
    if (!wordList.isNull()) QVERIFY(WriteBytes(words, wordList));
    const QStringList before = Entries(dir.path());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
    if (fileSizeLimit > 0) {
        child.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
#endif
    // The program takes one word list on its command line; the driver gets
    // both names from its environment.
    environment.insert(QStringLiteral("DRIVER_WORD_LIST"), words);
    environment.insert(QStringLiteral("DRIVER_DICTIONARY"), dictionary);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(WINDOW_ERROR_CHILD), QStringList());
    QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
    const QByteArray errors = child.readAllStandardError();
    const QMap<QString, QString> report = ParseReport(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
    QCOMPARE(child.exitCode(), 1);

    QCOMPARE(report.value(QStringLiteral("title")), QStringLiteral("Application Error"));
    QCOMPARE(report.value(QStringLiteral("icon")), QString::number(QMessageBox::Critical));
    QCOMPARE(report.value(QStringLiteral("buttons")), QString::number(QMessageBox::Ok));
    QCOMPARE(report.value(QStringLiteral("owner")), QStringLiteral("none"));
    QCOMPARE(report.value(QStringLiteral("modal")), QStringLiteral("no"));
    QCOMPARE(report.value(QStringLiteral("window")), QStringLiteral("usable"));
    // No new conversion while the program is about to end.
    QCOMPARE(report.value(QStringLiteral("convert")), QStringLiteral("disabled"));
    // The program names its desktop entry, for the desktop to match its window.
    QCOMPARE(report.value(QStringLiteral("desktop")), QStringLiteral("dictconv"));
    const QStringList lines = report.value(QStringLiteral("text")).split(u'\n');
    QCOMPARE(lines.size(), 3);
    const QString module = QFileInfo(QStringLiteral(WINDOW_ERROR_CHILD)).fileName();
    QCOMPARE(lines.at(0), QStringLiteral("Exception %1 in module %2.").arg(kind, module));
    QCOMPARE(lines.at(1), message);
    QCOMPARE(lines.at(2), QStringLiteral("File: ") + dir.filePath(fileName));
    // The display keeps its last state; the bar is hidden by then in each case.
    QCOMPARE(report.value(QStringLiteral("status")), lastStatus);
    QCOMPARE(report.value(QStringLiteral("label")), lastStatus);
    QCOMPARE(report.value(QStringLiteral("bar")), QStringLiteral("hidden"));
    // No dictionary, and no temporary file either.
    QCOMPARE(Entries(dir.path()), before);
}

}  // namespace dictconv::window

QTEST_MAIN(dictconv::window::TErrorPathTest)
#include "ErrorPathTest.moc"
