#include "platform/filelist.h"

#include "platform/filepattern.h"

#include <QFile>
#include <QMouseEvent>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The patterns of a ";" list that are not blank, each trimmed.
QStringList PatternParts(const QString &patterns)
{
    QStringList parts;
    for (const QString &part : patterns.split(u';')) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            parts << pattern;
    }
    return parts;
}

} // namespace

void SortByName(QStringList &names)
{
    // Each name folded once rather than at every comparison: comparing the
    // folded forms gives the order of compare(Qt::CaseInsensitive).
    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString &name : names)
        keyed.append({name.toCaseFolded(), std::move(name)});
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

DirectoryEntries ReadDirectory(const QString &dir)
{
    // readdir rather than QDir: a shared directory holds thousands of status
    // files, and the entry's type comes with its name, so only links and
    // file systems that do not tell the type cost a stat.
    DirectoryEntries entries;
    DIR *stream = opendir(QFile::encodeName(dir).constData());
    if (!stream)
        return entries;
    while (const dirent *entry = readdir(stream)) {
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target;
            if (fstatat(dirfd(stream), entry->d_name, &target, 0) != 0)
                continue;
            type = S_ISREG(target.st_mode) ? DT_REG : S_ISDIR(target.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type != DT_REG && type != DT_DIR)
            continue;
        // What QFile::decodeName does on Linux, at half its cost.
        const QString name = QString::fromUtf8(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        (type == DT_REG ? entries.files : entries.directories) << name;
    }
    closedir(stream);
    return entries;
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Thousands of names: one height for all spares measuring each.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FileName().isEmpty())
            emit fileClicked(FileName());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A click on the file already selected reads it again; a click that
        // selected it has been told by the change of selection.
        if (index.row() == rowAtPress_ && !FileName().isEmpty())
            emit fileClicked(FileName());
    });
}

void FileList::SetPath(const QString &path)
{
    path_ = path;
    Refresh();
}

void FileList::SetPath(const QString &path, const QStringList &files)
{
    path_ = path;
    Show(files);
}

void FileList::SetPattern(const QString &pattern)
{
    pattern_ = pattern;
    Refresh();
}

void FileList::Refresh()
{
    Show(path_.isEmpty() ? QStringList() : ReadDirectory(path_).files);
}

void FileList::Show(const QStringList &files)
{
    QStringList names;
    const QStringList patterns = PatternParts(pattern_);
    if (!path_.isEmpty() && !patterns.isEmpty()) {
        names.reserve(files.size());
        // The pattern list split once, not for each of thousands of names.
        for (const QString &name : files) {
            if (std::any_of(patterns.begin(), patterns.end(),
                            [&name](const QString &pattern) { return MatchesWildcard(name, pattern); }))
                names << name;
        }
        SortByName(names);
    }
    const QSignalBlocker quiet(this);
    clear();
    addItems(names);
    setCurrentRow(-1);
    rowAtPress_ = -1;
}

QString FileList::FileName() const
{
    const QListWidgetItem *item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QStringList FileList::Names() const
{
    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row)
        names << item(row)->text();
    return names;
}

void FileList::mousePressEvent(QMouseEvent *event)
{
    rowAtPress_ = currentRow();
    QListWidget::mousePressEvent(event);
}
