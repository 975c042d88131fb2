#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

// The drives of the machine as a drop-down list: on Windows its drive
// letters, elsewhere its mounted volumes ("/", "/home", the mount point of a
// network share). A drive is named by its root directory in the platform's
// separators: "C:\", "/", "/home"; on Windows a directory named by UNC lies
// on the drive of its share, "\\server\share".
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    // Lists the drives afresh; the drive stays when it is still there.
    void Refresh();

    // Takes the drive that holds path, without raising driveChanged; a drive
    // missing from the list (one not mounted at the last Refresh) is added.
    void setDriveFromPath(const QString &path);

    // The drive, empty when the list is empty.
    QString drive() const;

    // The drive used as a path: the drive's current directory.
    QString driveDirectory() const;

signals:
    // The user picked another drive.
    void driveChanged(const QString &drive);

private:
    int IndexOf(const QString &drive) const;
    int AddDrive(const QString &root, const QString &caption);

    QString drive_;
};

// The roots of the mounted volumes, in the platform's separators, sorted.
QStringList MountedDrives();

// The drive among drives that holds path: the longest root that path lies
// under; empty when there is none. Letter case counts only where the file
// system's names do.
QString DriveOfPath(const QString &path, const QStringList &drives);

// A drive's line in the list: its root, on Windows its letter as Windows
// lists it ("c:"; a share named by its UNC path keeps that), and detail
// (the label, or a network volume's source) in brackets when there is one.
QString DriveCaption(const QString &nativeRoot, const QString &detail);

// A drive's current directory. Windows keeps one for each drive; elsewhere
// it is currentDir when that lies on the drive, else the drive's root.
QString DriveCurrentDirectory(const QString &drive, const QString &currentDir, const QStringList &drives);
