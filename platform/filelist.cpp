#include "platform/filelist.h"

#include "platform/filepattern.h"

#include <QDirIterator>
#include <QMouseEvent>

#include <algorithm>

namespace {

bool HasPattern(const QString &patterns)
{
    const QStringList parts = patterns.split(u';');
    return std::any_of(parts.begin(), parts.end(), [](const QString &part) { return !part.trimmed().isEmpty(); });
}

} // namespace

void SortByName(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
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

void FileList::SetPattern(const QString &pattern)
{
    pattern_ = pattern;
    Refresh();
}

void FileList::Refresh()
{
    QStringList names;
    if (!path_.isEmpty() && HasPattern(pattern_)) {
        // Files only, hidden ones left out; on Linux the entry's type comes
        // with its name, so no file is looked at one by one.
        QDirIterator it(path_, QDir::Files | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            if (MatchesPatterns(name, pattern_))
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
