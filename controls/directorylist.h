#pragma once

#include "controls/filelist.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

// The directory list of a Windows form: the current directory with its
// ancestors above it, the root first, each indented one step further, and
// the current directory's subdirectories under it in name order. Opening an
// entry (a double click, or Enter on it) makes it the current directory.
//
// Paths are full, in the platform's separators, and end in a separator only
// for a root ("/", "C:\"); "." and ".." are resolved by the text alone, a
// relative path from the process's current directory. Hidden directories
// (a name beginning with ".") are not offered, but may be current.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget *parent = nullptr);

    // The current directory; empty until one is set.
    QString Path() const;

    // Makes path the current directory and re-reads the list. False, and
    // nothing changes, when path names no directory. directoryChanged comes
    // only when the current directory is another one than before.
    bool SetPath(const QString &path);

    // Re-reads the subdirectories of the current directory.
    void Refresh();

    // The entry the user has moved to without opening it (arrow keys, one
    // click); the current directory when they have not moved.
    QString SelectedPath() const;

    // The full path each entry stands for, top to bottom.
    QStringList EntryPaths() const;

    // The files of the current directory, read with its subdirectories at
    // the last SetPath or Refresh, for a file list to show without reading
    // the directory a second time.
    QList<ListedFile> Files() const { return files_; }

    // Item data: the full path an entry stands for, and its indentation.
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int DepthRole = Qt::UserRole + 1;

signals:
    // The current directory is now path, set by the user or the program.
    void directoryChanged(const QString &path);

private:
    void Open(QListWidgetItem *item);
    void Fill();

    QStringList chain_;  // the root first, the current directory last
    QList<ListedFile> files_;
};
