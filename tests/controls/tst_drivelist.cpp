/*
 * Checks which drive a path lies on, which directory a drive leads to, and how the drive box
 * follows both. The two free functions mostly get made-up drive lists, so their results do not
 * depend on what is mounted, while the widget tests use the volumes of the running machine. The
 * last two tests draw the line between a drive set by the program, which is silent, and one picked
 * by the user, which raises driveChanged.
 */
#include "controls/drivelist.h"
#include "support/rootpath.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestDriveList : public QObject {
    Q_OBJECT
private slots:
    void driveOfPath_data();
    void driveOfPath();
    void currentDirectory_data();
    void currentDirectory();
    void listsTheMountedVolumes();
    void setFromPathRaisesNoChange();
    void userPickRaisesChange();
};

void TestDriveList::driveOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("under a mount") << Drive + "/home/yamada/share" << Native("/home");
    QTest::newRow("the mount itself") << Drive + "/home" << Native("/home");
    // Both "/" and "/mnt/share" hold this path, and the longest match wins.
    QTest::newRow("the longer of two") << Drive + "/mnt/share/board" << Native("/mnt/share");
    // A drive matches by whole path components: "/homeless" starts with the letters of "/home" but
    // is not under it.
    QTest::newRow("a name that only begins like a mount") << Drive + "/homeless" << Native("/");
    QTest::newRow("beside a mount") << Drive + "/mnt/other" << Native("/");
    // The path is cleaned before it is compared: "/mnt/share/../x" is "/mnt/x", which only the
    // root holds.
    QTest::newRow("dot-dot leaves the mount") << Drive + "/mnt/share/../x" << Native("/");
    QTest::newRow("trailing separator") << Drive + "/home/" << Native("/home");
    QTest::newRow("the root") << Drive + "/" << Native("/");
#ifdef Q_OS_WIN
    // Windows' names ignore letter case.
    QTest::newRow("case does not count") << "c:\\HOME\\x" << "C:\\home";
    QTest::newRow("native separators") << "C:\\mnt\\share\\board" << "C:\\mnt\\share";
    QTest::newRow("a network path is on no drive") << "\\\\server\\share\\行先" << "";
    QTest::newRow("another drive letter") << "D:\\home" << "";
#else
    QTest::newRow("case counts") << "/HOME/x" << "/";
#endif
}

void TestDriveList::driveOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    // One list serves all rows. As the root is in it, a path that no longer mount holds falls back
    // to the root.
    const QStringList drives = {Native("/"), Native("/home"), Native("/mnt/share")};
    QCOMPARE(DriveOfPath(path, drives), drive);
    // With no drives to choose from, the answer is an empty string for every row.
    QCOMPARE(DriveOfPath(path, {}), QString());
}

void TestDriveList::currentDirectory_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("currentDir");
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QString>("directory");
#ifdef Q_OS_WIN
    // Windows keeps a current directory for each drive letter, whatever
    // the directory given.
    const QString current = QDir::toNativeSeparators(QDir::currentPath());
    // The first three characters are the drive's root: "C:\work" gives "C:\".
    const QString here = current.left(3);
    // Has to differ from the current drive's letter, or the row for another drive would test the
    // same drive twice.
    const QString other = here.startsWith(u'C', Qt::CaseInsensitive) ? QStringLiteral("Z:\\") : QStringLiteral("C:\\");
    // The directory passed in lies on neither drive, which shows that it is not used for a drive
    // letter.
    QTest::newRow("the drive of the current directory") << here << "X:\\elsewhere" << QStringList{here, other}
                                                        << current;
    QTest::newRow("another drive: its root") << other << current << QStringList{here, other} << other;
    QTest::newRow("a network share, not a letter")
        << "\\\\server\\share" << "\\\\server\\share\\行先" << QStringList{here, "\\\\server\\share"}
        << "\\\\server\\share\\行先";
#else
    const QStringList drives = {"/", "/home", "/mnt/share"};
    QTest::newRow("the drive of the current directory") << "/home" << "/home/yamada/work" << drives
                                                        << "/home/yamada/work";
    QTest::newRow("another drive: its root") << "/mnt/share" << "/home/yamada/work" << drives << "/mnt/share";
    // "/home/yamada/work" is below "/" too, but its drive is the longer "/home". For "/" it is
    // therefore a directory on another drive, and the answer is the root itself.
    QTest::newRow("the root, which only holds the mount") << "/" << "/home/yamada/work" << drives << "/";
#endif
}

void TestDriveList::currentDirectory()
{
    QFETCH(QString, drive);
    QFETCH(QString, currentDir);
    QFETCH(QStringList, drives);
    QFETCH(QString, directory);
    QCOMPARE(DriveCurrentDirectory(drive, currentDir, drives), directory);
}

void TestDriveList::listsTheMountedVolumes()
{
    const QStringList drives = MountedDrives();
    QVERIFY(drives.contains(Native("/")));
    DriveList list;
    QStringList listed;
    // The item's data holds the bare drive path. The visible text can carry more after it, so it
    // is checked separately below.
    for (int i = 0; i < list.count(); ++i)
        listed << list.itemData(i).toString();
    QCOMPARE(listed, drives);
    // It starts on the current directory's drive.
    QCOMPARE(list.drive(), DriveOfPath(QDir::currentPath(), drives));
#ifdef Q_OS_WIN
    // As Windows lists them: "c: [label]".
    QCOMPARE(list.currentText().section(u' ', 0, 0), list.drive().left(2).toLower());
#else
    QCOMPARE(list.currentText().section(u' ', 0, 0), list.drive());
#endif
}

void TestDriveList::setFromPathRaisesNoChange()
{
    QTemporaryDir dir;
    DriveList list;
    // Made after the list, so that only what setDriveFromPath raises is counted.
    QSignalSpy changed(&list, &DriveList::driveChanged);
    list.setDriveFromPath(dir.path());
    QCOMPARE(list.drive(), QDir::toNativeSeparators(QStorageInfo(dir.path()).rootPath()));
    QCOMPARE(changed.size(), 0);
#ifdef Q_OS_WIN
    // QSKIP ends the function here, so the part about /proc does not run on Windows.
    QSKIP("Windows lists every drive letter: no pseudo file system left out to add");
#endif
    // A volume the list leaves out (a pseudo file system) is added when a path needs it.
    list.setDriveFromPath(QStringLiteral("/proc/self"));
    QCOMPARE(list.drive(), QStringLiteral("/proc"));
    QCOMPARE(list.itemData(list.currentIndex()).toString(), QStringLiteral("/proc"));
    QCOMPARE(changed.size(), 0);
}

void TestDriveList::userPickRaisesChange()
{
    DriveList list;
#ifdef Q_OS_WIN
    // Every PC here has C: and another drive (Wine: Z:, the host's root).
    const QString start = list.drive();
    // Takes the first listed drive that is not the current one, as picking the current one would
    // raise no change.
    QString pick;
    for (int i = 0; i < list.count() && pick.isEmpty(); ++i) {
        if (list.itemData(i).toString() != start)
            pick = list.itemData(i).toString();
    }
    QVERIFY(!pick.isEmpty());
    const QStringList drives = MountedDrives();
#else
    const QString pick = QStringLiteral("/");
    // Moves the list off "/" first, as it may have started there, and adds a second entry. Picking
    // "/" is then a real change.
    list.setDriveFromPath(QStringLiteral("/proc"));
    // The list has gained /proc from the call above, but MountedDrives() leaves it out, so it is
    // appended to give both the same drives.
    const QStringList drives = MountedDrives() << "/proc";
#endif
    QVERIFY(list.count() >= 2);
    QSignalSpy changed(&list, &DriveList::driveChanged);
    const int root = list.findData(pick);
    QVERIFY(root >= 0);
    // Setting the index alone counts as the program's doing. QComboBox emits activated only for a
    // user's choice, so the test emits it itself.
    list.setCurrentIndex(root);
    emit list.activated(root);  // as a pick by the user
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), pick);
    QCOMPARE(list.drive(), pick);
    emit list.activated(root);  // the same drive again
    QCOMPARE(changed.size(), 1);
    // The widget must give the same directory as the free function does for the same drive and
    // drive list.
    QCOMPARE(list.driveDirectory(), DriveCurrentDirectory(pick, QDir::currentPath(), drives));
}

QTEST_MAIN(TestDriveList)
#include "tst_drivelist.moc"
