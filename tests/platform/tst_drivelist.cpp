/*
 * Checks how a path is assigned to a mounted volume and how the drive list shows and reports it.
 * The path rules are plain functions that take the list of drives as an argument, so they are
 * tested with invented mounts. The widget tests use the volumes of the running system and need a
 * Linux /proc. They keep two ways of changing the drive apart: setting it from a path is silent,
 * while a pick by the user raises one signal.
 */
#include "platform/drivelist.h"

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
    QTest::newRow("under a mount") << "/home/yamada/share" << "/home";
    QTest::newRow("the mount itself") << "/home" << "/home";
    QTest::newRow("the longer of two") << "/mnt/share/board" << "/mnt/share";
    // Whole path components are compared, not leading characters.
    QTest::newRow("a name that only begins like a mount") << "/homeless" << "/";
    QTest::newRow("beside a mount") << "/mnt/other" << "/";
    // The path is resolved before it is matched: "/mnt/share/../x" is "/mnt/x", which lies on the
    // root volume.
    QTest::newRow("dot-dot leaves the mount") << "/mnt/share/../x" << "/";
    QTest::newRow("trailing separator") << "/home/" << "/home";
    QTest::newRow("the root") << "/" << "/";
    QTest::newRow("case counts") << "/HOME/x" << "/";
}

void TestDriveList::driveOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    // The root contains every absolute path, so the longest matching mount has to win:
    // "/mnt/share/board" fits "/" and "/mnt/share".
    const QStringList drives = {"/", "/home", "/mnt/share"};
    QCOMPARE(DriveOfPath(path, drives), drive);
    // With no drives there is nothing to match, and the answer is an empty string.
    QCOMPARE(DriveOfPath(path, {}), QString());
}

void TestDriveList::currentDirectory_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("directory");
    QTest::newRow("the drive of the current directory") << "/home" << "/home/yamada/work";
    QTest::newRow("another drive: its root") << "/mnt/share" << "/mnt/share";
    // The current directory also begins with "/", but it lies on "/home", so the root drive
    // answers with its own top.
    QTest::newRow("the root, which only holds the mount") << "/" << "/";
}

void TestDriveList::currentDirectory()
{
    QFETCH(QString, drive);
    QFETCH(QString, directory);
    QCOMPARE(DriveCurrentDirectory(drive, "/home/yamada/work", {"/", "/home", "/mnt/share"}), directory);
}

void TestDriveList::listsTheMountedVolumes()
{
    const QStringList drives = MountedDrives();
    QVERIFY(drives.contains(QStringLiteral("/")));
    DriveList list;
    QStringList listed;
    for (int i = 0; i < list.count(); ++i)
        listed << list.itemData(i).toString();
    QCOMPARE(listed, drives);
    // It starts on the current directory's drive.
    QCOMPARE(list.drive(), DriveOfPath(QDir::currentPath(), drives));
    // The shown text begins with the mount path and may go on after a blank; the item data holds
    // the bare path.
    QCOMPARE(list.currentText().section(u' ', 0, 0), list.drive());
}

void TestDriveList::setFromPathRaisesNoChange()
{
    QTemporaryDir dir;
    DriveList list;
    QSignalSpy changed(&list, &DriveList::driveChanged);
    list.setDriveFromPath(dir.path());
    QCOMPARE(list.drive(), QDir::toNativeSeparators(QStorageInfo(dir.path()).rootPath()));
    // A volume the list leaves out (a pseudo file system) is added when a path needs it.
    list.setDriveFromPath(QStringLiteral("/proc/self"));
    QCOMPARE(list.drive(), QStringLiteral("/proc"));
    QCOMPARE(list.itemData(list.currentIndex()).toString(), QStringLiteral("/proc"));
    // Covers both calls above, including the one that had to add an entry.
    QCOMPARE(changed.size(), 0);
}

void TestDriveList::userPickRaisesChange()
{
    DriveList list;
    // Makes sure of a second entry besides the root, so that there is a drive to change from.
    list.setDriveFromPath(QStringLiteral("/proc"));
    QVERIFY(list.count() >= 2);
    QSignalSpy changed(&list, &DriveList::driveChanged);
    const int root = list.findData(QStringLiteral("/"));
    QVERIFY(root >= 0);
    list.setCurrentIndex(root);
    // Qt emits activated only for the user's action and not for setCurrentIndex, so the test emits
    // it by hand after moving the index.
    emit list.activated(root);  // as a pick by the user
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("/"));
    QCOMPARE(list.drive(), QStringLiteral("/"));
    // The signal tells of a change, so picking the drive already shown leaves the count at 1.
    emit list.activated(root);  // the same drive again
    QCOMPARE(changed.size(), 1);
    QCOMPARE(list.driveDirectory(), DriveCurrentDirectory("/", QDir::currentPath(), MountedDrives() << "/proc"));
}

QTEST_MAIN(TestDriveList)
#include "tst_drivelist.moc"
