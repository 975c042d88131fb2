/*
 * Reads the names in a directory, decodes them for display, filters them by pattern, sorts them
 * and shows one row for each. Every listing passes through Matching and then Show, which sets
 * shown_ together with the rows, so a row number leads back to the file's own bytes. Refresh
 * starts over without a selection. Follow is made for polling: it leaves the rows alone while the
 * result is the same, and otherwise rebuilds them and puts the selection and scroll position back
 * by file name.
 */
#include "controls/filelist.h"

#include "os/cp932.h"
#include "controls/filepattern.h"
#include "os/namescan.h"

#include <QByteArrayView>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <utility>

QString FileNameForDisplay(const QByteArray &native)
{
    QString name = QString::fromUtf8(native);
    // U+FFFD in the result does not prove a failed decoding, since a valid name may contain that
    // character itself; only then are the bytes checked.
    if (!name.contains(QChar::ReplacementCharacter) || QByteArrayView(native).isValidUtf8())
        return name;
    // Code page 932 holds no U+FFFD: one in the result is a byte that did
    // not decode.
    const QString cp932 = DecodeCp932(native);
    return cp932.contains(QChar::ReplacementCharacter) ? name : cp932;
}

void SortByName(QStringList &names)
{
    // Each name folded once rather than at every comparison: comparing the
    // folded forms gives the order of compare(Qt::CaseInsensitive).
    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    // The folded form is taken before the name is moved out, as braces evaluate from left to
    // right.
    for (QString &name : names)
        keyed.append({name.toCaseFolded(), std::move(name)});
    // Pairs compare by folded form first and by the name itself on a tie, so "A.txt" comes before
    // "a.txt" on every run.
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

void SortByName(QList<ListedFile> &files)
{
    struct Keyed {
        QString folded;
        ListedFile file;
    };
    QList<Keyed> keyed;
    keyed.reserve(files.size());
    for (ListedFile &file : files)
        keyed.append({file.name.toCaseFolded(), std::move(file)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.folded != b.folded)
            return a.folded < b.folded;
        if (a.file.name != b.file.name)
            return a.file.name < b.file.name;
        // Two files can show the same name, one spelled in UTF-8 and one in code page 932; their
        // bytes settle the order.
        return a.file.native < b.file.native;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        files[i] = std::move(keyed[i].file);
}

namespace {

QList<ListedFile> Named(const QList<QByteArray> &natives)
{
    QList<ListedFile> files;
    files.reserve(natives.size());
    for (const QByteArray &native : natives)
        files.append({native, FileNameForDisplay(native)});
    return files;
}

} // namespace

DirectoryEntries ReadDirectory(const QString &dir)
{
    DirectoryEntries entries;
    QList<QByteArray> natives;
    // One scan fills both lists, so files and subdirectories come from the same reading.
    entries.read = ScanNames(dir, &natives, &entries.directories);
    entries.files = Named(natives);
    return entries;
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Thousands of names: one height for all spares measuring each.
    setUniformItemSizes(true);
    // A selection that was cleared also arrives here; with no file name there is nothing to
    // report.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FileName().isEmpty())
            emit fileClicked(FileName());
    });
    // With row 1 current, a click on row 3 compares 3 with 1 and stays quiet here, as the
    // selection has already reported it. A second click on row 3 finds 3 at the press and reports
    // it.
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

void FileList::SetPath(const QString &path, const QList<ListedFile> &files)
{
    path_ = path;
    Show(Matching(files));
}

void FileList::SetPattern(const QString &pattern)
{
    pattern_ = pattern;
    Refresh();
}

void FileList::Refresh()
{
    Show(Matching(path_.isEmpty() ? QList<ListedFile>() : ReadDirectory(path_).files));
}

bool FileList::Follow()
{
    if (path_.isEmpty())
        return false;
    QList<QByteArray> natives;
    // No subdirectories are asked for. A failed scan returns before Show, which is what keeps the
    // old rows.
    if (!ScanNames(path_, &natives, nullptr))
        return false;
    return Follow(std::move(natives));
}

bool FileList::Follow(QList<QByteArray> natives)
{
    if (path_.isEmpty())
        return false;
    // The directory gives its names in the same order while nothing
    // changes: an idle poll costs one reading and no decoding or sorting.
    if (natives == scanned_)
        return false;
    const QList<ListedFile> files = Matching(Named(natives));
    // The directory changed but not what is listed, as when "a.log" appears under the pattern
    // "*.txt". The new scan is remembered, so the next poll with the same names ends at the
    // comparison above.
    if (files == shown_) {
        scanned_ = std::move(natives);
        return false;
    }

    // Selection and top row are remembered by bytes, not by row, because a new file sorted ahead
    // of them shifts the rows. Both are read before Show replaces shown_.
    const QByteArray selected = NativeFileName();
    const QModelIndex top = indexAt(viewport()->rect().topLeft() + QPoint(1, 1));
    const QByteArray topNative = top.isValid() ? shown_.value(top.row()).native : QByteArray();
    const int scroll = verticalScrollBar()->value();

    Show(files);
    // Set after Show, which empties scanned_.
    scanned_ = std::move(natives);

    // Show's own blocker ended with it; without this one, selecting the row again would raise
    // fileClicked.
    const QSignalBlocker quiet(this);
    const auto rowOf = [&files](const QByteArray &native) {
        for (qsizetype row = 0; row < files.size(); ++row) {
            if (files[row].native == native)
                return int(row);
        }
        return -1;
    };
    const int selectedRow = selected.isEmpty() ? -1 : rowOf(selected);
    if (selectedRow >= 0)
        setCurrentRow(selectedRow);
    // The same name at the top as before, else the same offset.
    const int topRow = topNative.isEmpty() ? -1 : rowOf(topNative);
    // Done after the selection is restored, since setCurrentRow may scroll the view itself.
    if (topRow >= 0)
        scrollToItem(item(topRow), QAbstractItemView::PositionAtTop);
    else
        verticalScrollBar()->setValue(scroll);
    return true;
}

QList<ListedFile> FileList::Matching(const QList<ListedFile> &files) const
{
    QList<ListedFile> matching;
    const PatternList patterns(pattern_);
    if (path_.isEmpty() || patterns.IsEmpty())
        return matching;
    matching.reserve(files.size());
    for (const ListedFile &file : files) {
        // Patterns are held against the name as shown, not against its bytes.
        if (patterns.Matches(file.name))
            matching.append(file);
    }
    SortByName(matching);
    return matching;
}

void FileList::Show(const QList<ListedFile> &files)
{
    QStringList names;
    names.reserve(files.size());
    for (const ListedFile &file : files)
        names << file.name;
    const QSignalBlocker quiet(this);
    clear();
    // The rows are those of shown_: the bytes of each name stay there.
    shown_ = files;
    scanned_.clear();
    addItems(names);
    setCurrentRow(-1);
    // A row number from before the refill says nothing about the new rows.
    rowAtPress_ = -1;
}

QString FileList::FileName() const
{
    const QListWidgetItem *item = currentItem();
    // An item can be current without being selected, so both are checked.
    return item && item->isSelected() ? item->text() : QString();
}

QByteArray FileList::NativeFileName() const
{
    const QListWidgetItem *item = currentItem();
    // The bytes come from shown_ by row, as the text in the row may be a decoded form that cannot
    // be turned back.
    return item && item->isSelected() ? shown_.value(currentRow()).native : QByteArray();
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
    // Read before the base class handles the press, because that moves the current row.
    rowAtPress_ = currentRow();
    QListWidget::mousePressEvent(event);
}
