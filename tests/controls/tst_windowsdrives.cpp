#include "controls/drivelist.h"

#include <QTest>

// The drive list of a Windows PC: its drive letters by their roots, a path
// on any of them found on its drive whatever the letter case.
class TestWindowsDrives : public QObject {
    Q_OBJECT

private slots:
    void lettersOfThisMachine();
    void driveOfPath_data();
    void driveOfPath();
};

void TestWindowsDrives::lettersOfThisMachine()
{
    const QStringList drives = MountedDrives();
    QVERIFY2(drives.contains(QStringLiteral("C:\\")), qPrintable(drives.join(u' ')));
    for (const QString &drive : drives)
        QVERIFY2(drive.size() == 3 && drive.at(1) == u':' && drive.at(2) == u'\\', qPrintable(drive));
}

void TestWindowsDrives::driveOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("on C") << "C:\\Pelmoria\\pelmoria.ini" << "C:\\";
    QTest::newRow("the root") << "C:\\" << "C:\\";
    QTest::newRow("letter case") << "c:\\pelmoria" << "C:\\";
    QTest::newRow("forward slashes") << "Z:/share/行先" << "Z:\\";
    QTest::newRow("mapped share") << "Z:\\行先" << "Z:\\";
    QTest::newRow("no such drive") << "Q:\\x" << "";
}

void TestWindowsDrives::driveOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    const QStringList drives = {QStringLiteral("C:\\"), QStringLiteral("D:\\"), QStringLiteral("Z:\\")};
    QCOMPARE(DriveOfPath(path, drives), drive);
}

QTEST_MAIN(TestWindowsDrives)
#include "tst_windowsdrives.moc"
