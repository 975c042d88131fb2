/*
 * Checks that starting a program from a command line reports failure when there is nothing to
 * start, and returns while a started program is still running. Opening a document that does not
 * exist must report failure too. The waiting test and its program talk through files in a
 * temporary directory, which is also the program's working directory.
 */
#include "desktop/launcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void missingProgram_data();
    void missingProgram();
    void doesNotWait();
    void missingDocument();
};

void TestLauncher::missingProgram_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("no such program") << "pelmoria-no-such-help-viewer pelmoria.hlp";
    QTest::newRow("no such path") << "/nonexistent/winhelp pelmoria.hlp";
    // A line without a program name must give false like a missing program, and blanks alone count
    // as no name.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
#ifdef Q_OS_WIN
    QTest::newRow("no such program on a drive") << "C:\\nonexistent\\winhlp32.exe pelmoria.hlp";
    QTest::newRow("no such share") << "\\\\nonexistent-server\\share\\winhlp32.exe pelmoria.hlp";
#endif
}

void TestLauncher::missingProgram()
{
    QFETCH(QString, commandLine);
    QVERIFY(!RunDetached(commandLine));
}

void TestLauncher::doesNotWait()
{
    // The started program waits for a file that is made only after
    // RunDetached has returned: a launcher that waited would hang here.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
#ifdef Q_OS_WIN
    // The command interpreter's loop, from a script: its quotes are its own.
    QFile script(dir.filePath(QStringLiteral("wait.cmd")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(":wait\r\nif not exist go goto wait\r\ntype nul > \"done here\"\r\n");
    script.close();
    QVERIFY(RunDetached(QStringLiteral("cmd /c wait.cmd"), dir.path()));
#else
    // The double quotes keep the shell script together as one argument; the single quotes inside
    // must reach sh untouched. The file names are relative, so they also depend on dir.path()
    // being the working directory.
    QVERIFY(RunDetached(
        QStringLiteral("sh -c \"while [ ! -e go ]; do sleep 0.05; done; touch 'done here'\""), dir.path()));
#endif
    QFile go(dir.filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    // Had the quotes been lost, touch would have made "done" and "here" as two files, and this
    // name would not appear.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("done here"))), 10000);
}

void TestLauncher::missingDocument()
{
    QVERIFY(!OpenDocument(QStringLiteral("/nonexistent/pelmoria-help.html")));
    QVERIFY(!OpenDocument(QString()));
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
