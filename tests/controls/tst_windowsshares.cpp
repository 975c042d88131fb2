/*
 * Checks that paths on Windows shares keep the form users know, with backslashes, a leading pair
 * for UNC names, or a drive letter. The tests pass literal strings to the functions that build
 * status file paths, set the program folder, find a path's drive and caption it, and compare the
 * text that comes back. The server and drives named need not exist for the string comparisons.
 */
#include "board/core/boardlive.h"
#include "common/paths.h"
#include "common/statusfile.h"
#include "controls/drivelist.h"

#include <QDir>
#include <QTest>

// A share named as Windows PCs name it: a UNC path with its leading "\\",
// or a mapped drive letter. Paths are built and shown in that form.
class TestWindowsShares : public QObject {
    Q_OBJECT

private slots:
    void statusFileBesideTheShare_data();
    void statusFileBesideTheShare();
    void boardShowsTheShareAsNamed_data();
    void boardShowsTheShareAsNamed();
    void programFolderOnAShare();
    void driveOfAPathOnAShare();
    void driveCaption_data();
    void driveCaption();
};

void TestWindowsShares::statusFileBesideTheShare_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::newRow("unc folder") << "\\\\server\\office\\総務部" << "\\\\server\\office\\総務部\\山田.txt";
    QTest::newRow("unc share") << "\\\\server\\office" << "\\\\server\\office\\山田.txt";
    QTest::newRow("drive letter") << "S:\\総務部" << "S:\\総務部\\山田.txt";
    // A bare drive letter gets its backslash as a folder does; without it "S:山田.txt" would mean a
    // file in the drive's current folder.
    QTest::newRow("drive root") << "S:" << "S:\\山田.txt";
}

void TestWindowsShares::statusFileBesideTheShare()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    QCOMPARE(StatusFilePathFor(dir, QStringLiteral("山田")), path);
}

void TestWindowsShares::boardShowsTheShareAsNamed_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unc") << "\\\\server\\office\\総務部" << "\\\\server\\office\\総務部";
    // The closing backslash goes, and in the next row forward slashes turn round, so one folder is
    // shown in one way however it was given.
    QTest::newRow("unc, trailing") << "\\\\server\\office\\" << "\\\\server\\office";
    QTest::newRow("unc in slashes") << "//server/office/総務部" << "\\\\server\\office\\総務部";
    QTest::newRow("drive letter") << "S:\\総務部" << "S:\\総務部";
}

// QDir works with forward slashes, so the backslashes expected here have to be put back by the
// board.
void TestWindowsShares::boardShowsTheShareAsNamed()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    // As the board's command line and pelmoria.ini give it to the board.
    const BoardLive live(QDir::cleanPath(QDir(given).absolutePath()), 2000);
    QCOMPARE(live.Directory(), shown);
}

void TestWindowsShares::programFolderOnAShare()
{
    // applicationDirPath's form of a program started from a share.
    SetProgramDir(QStringLiteral("//server/office/Pelmoria"));
    // The result ends in a backslash, which the folder given lacks. ProgramDir is global and keeps
    // this value for the tests that follow.
    QCOMPARE(ProgramDir, QStringLiteral("\\\\server\\office\\Pelmoria\\"));
}

void TestWindowsShares::driveOfAPathOnAShare()
{
    const QStringList drives = {QStringLiteral("C:\\"), QStringLiteral("\\\\server\\office\\"), QStringLiteral("S:\\")};
    QCOMPARE(DriveOfPath(QStringLiteral("\\\\server\\office\\総務部"), drives), QStringLiteral("\\\\server\\office\\"));
    // Letter case is ignored and the closing backslash may be missing, but the answer is the root
    // as the list spells it. The next line has the same server with another share, which must not
    // match.
    QCOMPARE(DriveOfPath(QStringLiteral("\\\\SERVER\\Office"), drives), QStringLiteral("\\\\server\\office\\"));
    QCOMPARE(DriveOfPath(QStringLiteral("\\\\server\\other\\総務部"), drives), QString());
    QCOMPARE(DriveOfPath(QStringLiteral("s:\\総務部"), drives), QStringLiteral("S:\\"));
}

void TestWindowsShares::driveCaption_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("caption");
    // A letter root is shown in lower case without its backslash, a UNC root unchanged; a label
    // follows either in square brackets.
    QTest::newRow("letter") << "C:\\" << "" << "c:";
    QTest::newRow("letter, label") << "C:\\" << "Windows" << "c: [Windows]";
    QTest::newRow("mapped share") << "S:\\" << "office" << "s: [office]";
    // Where Windows gives a share named by its UNC path a volume of its own.
    QTest::newRow("unc root") << "\\\\server\\office\\" << "" << "\\\\server\\office\\";
    QTest::newRow("unc root, label") << "\\\\server\\office\\" << "総務" << "\\\\server\\office\\ [総務]";
}

void TestWindowsShares::driveCaption()
{
    QFETCH(QString, root);
    QFETCH(QString, detail);
    QFETCH(QString, caption);
    QCOMPARE(DriveCaption(root, detail), caption);
}

// Makes a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestWindowsShares)
#include "tst_windowsshares.moc"
