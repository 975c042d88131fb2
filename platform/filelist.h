#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

// The file list of a Windows form: the names (without directory) of the
// files in one directory that match a pattern, in name order. Hidden files
// (a name beginning with ".") and directories are not listed.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    // The directory, exactly as set; empty until one is set.
    QString Path() const { return path_; }
    // Sets the directory and re-reads the list. A path that names no
    // readable directory lists nothing.
    void SetPath(const QString &path);
    // Sets the directory with the names of its files as the caller has just
    // read them (ReadDirectory), and lists those that match.
    void SetPath(const QString &path, const QStringList &files);

    // Wildcard patterns joined by ";" (MatchesPatterns), "*.txt" until set.
    // A pattern of nothing but blanks and ";" lists nothing.
    QString Pattern() const { return pattern_; }
    // Sets the pattern and re-reads the list.
    void SetPattern(const QString &pattern);

    // Reads the directory again, with the path and pattern as they are.
    // Nothing is selected afterwards.
    void Refresh();

    // The selected file's name, without directory; empty when none is.
    QString FileName() const;

    // The names listed, top to bottom.
    QStringList Names() const;

signals:
    // The user selected a file (a click, also on the selected one again, or
    // the arrow keys); not raised when the program re-reads the list.
    void fileClicked(const QString &name);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Show(const QStringList &files);

    QString path_;
    QString pattern_ = QStringLiteral("*.txt");
    int rowAtPress_ = -1;
};

// Sorts names as the lists show them: letter case not counting, then with
// it, so the order is the same on every run.
void SortByName(QStringList &names);

// The entries of a directory by kind, in no order, hidden ones (a name
// beginning with ".") left out. A symbolic link counts as what it points
// to; anything else (a device, a pipe, a broken link) is in neither list.
struct DirectoryEntries {
    QStringList files;
    QStringList directories;
};

// Reads dir once; nothing when it cannot be read.
DirectoryEntries ReadDirectory(const QString &dir);
