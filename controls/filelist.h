#pragma once

#include <QByteArray>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>

// One file of a directory: its name as the file system spells it (the
// bytes another client wrote, valid UTF-8 or not), which opens it, and the
// name as the lists show it (FileNameForDisplay).
struct ListedFile {
    QByteArray native;
    QString name;

    friend bool operator==(const ListedFile &, const ListedFile &) = default;
};

// A name's bytes as the lists show them: UTF-8 when they are UTF-8; else,
// as a Windows client on the share writes them, code page 932 when every
// byte decodes; else UTF-8 with U+FFFD for each byte that does not decode.
QString FileNameForDisplay(const QByteArray &native);

// The file list of a Windows form: the names (without directory) of the
// regular files in one directory that match a pattern, in name order, those
// beginning with "." too. Links, FIFOs, devices and directories are not
// listed: a status file is always a regular file, and what a link names
// lies outside the directory.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    // The directory, exactly as set; empty until one is set.
    QString Path() const { return path_; }
    // Sets the directory and re-reads the list. A path that names no
    // readable directory lists nothing.
    void SetPath(const QString &path);
    // Sets the directory with its files as the caller has just read them
    // (ReadDirectory), and lists those that match.
    void SetPath(const QString &path, const QList<ListedFile> &files);

    // Wildcard patterns joined by ";" (PatternList), "*.txt" until set.
    // A pattern of nothing but blanks and ";" lists nothing.
    QString Pattern() const { return pattern_; }
    // Sets the pattern and re-reads the list.
    void SetPattern(const QString &pattern);

    // Reads the directory again, with the path and pattern as they are.
    // Nothing is selected afterwards.
    void Refresh();

    // Reads the directory again and follows what changed in it, unlike
    // Refresh: the selection stays on its file while that is listed, the
    // view where it was, and nothing is raised. When the directory cannot be
    // read just now (a share gone for a moment) the list stays as it is.
    // Returns whether the list changed.
    bool Follow();
    // The same with the directory's files as the caller has just read them
    // (ScanNames), elsewhere than on the window's thread.
    bool Follow(QList<QByteArray> natives);

    // The selected file's name as shown, without directory; empty when none is.
    QString FileName() const;
    // The selected file's name as the file system spells it.
    QByteArray NativeFileName() const;

    // The names listed, top to bottom.
    QStringList Names() const;

signals:
    // The user selected a file (a click, also on the selected one again, or
    // the arrow keys); not raised when the program re-reads the list.
    void fileClicked(const QString &name);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<ListedFile> Matching(const QList<ListedFile> &files) const;
    void Show(const QList<ListedFile> &files);

    QString path_;
    QString pattern_ = QStringLiteral("*.txt");
    QList<ListedFile> shown_;  // row by row
    QList<QByteArray> scanned_;  // the directory's files at the last Follow
    int rowAtPress_ = -1;
};

// Sorts names as the lists show them: letter case not counting, then with
// it, so the order is the same on every run.
void SortByName(QStringList &names);
// Files by their shown names the same way; alike names by their bytes.
void SortByName(QList<ListedFile> &files);

// The entries of a directory by kind, in no order. Files are its regular
// files, hidden ones (a name beginning with ".") included; a link is never
// followed to a file. Directories are its subdirectories and links to
// directories, hidden ones left out. Anything else (a device, a FIFO, a
// link to a file or to nothing) is in neither list.
struct DirectoryEntries {
    bool read = false;  // false: the directory could not be read
    QList<ListedFile> files;
    QStringList directories;
};

// Reads dir once; nothing when it cannot be read.
DirectoryEntries ReadDirectory(const QString &dir);
