/*
 * Shows the current directory's ancestors, itself and its subdirectories as one flat list of rows.
 * A new path, from a caller or an activated row, goes through SetPath, which turns it into chain_.
 * Fill then rebuilds the rows from chain_ and a single reading of the directory, and keeps that
 * reading's files for Files(). Each row carries its full path and depth as item data: the delegate
 * indents by the depth, and opening or selecting works from the path.
 */
#include "controls/directorylist.h"

#include "common/paths.h"
#include "controls/directorychain.h"
#include "controls/filelist.h"

#include <QDir>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Draws each entry indented by its depth, so the list reads as a path.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves: at depth 2 with an average character 7 pixels wide, the entry
        // starts 28 pixels further right.
        shifted.rect.setLeft(option.rect.left() + Indent(option, index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(option, index), 0);
    }

private:
    static int Indent(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        return index.data(DirectoryList::DepthRole).toInt() * option.fontMetrics.averageCharWidth() * 2;
    }
};

QString EntryName(const QString &path, bool root)
{
    // A root is shown whole, since cutting "/" after its last separator would leave an empty name.
    if (root)
        return path;
    const QString plain = QDir::fromNativeSeparators(path);
    return plain.mid(plain.lastIndexOf(u'/') + 1);
}

} // namespace

DirectoryList::DirectoryList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, &DirectoryList::Open);
}

QString DirectoryList::Path() const
{
    return chain_.isEmpty() ? QString() : chain_.last();
}

bool DirectoryList::SetPath(const QString &path)
{
    if (DirExists(path) != 1)
        return false;
    const QStringList chain = DirectoryChain(path);
    // Compared before chain_ is overwritten. The rows are rebuilt even when the chain is the same,
    // so setting the same path again still picks up new subdirectories.
    const bool changed = chain != chain_;
    chain_ = chain;
    Fill();
    // Raised after Fill, so a slot that calls Path() or Files() already gets the new directory's.
    if (changed)
        emit directoryChanged(Path());
    return true;
}

void DirectoryList::Refresh()
{
    Fill();
}

QString DirectoryList::SelectedPath() const
{
    const QListWidgetItem *item = currentItem();
    return item ? item->data(PathRole).toString() : Path();
}

QStringList DirectoryList::EntryPaths() const
{
    QStringList paths;
    for (int row = 0; row < count(); ++row)
        paths << item(row)->data(PathRole).toString();
    return paths;
}

void DirectoryList::Open(QListWidgetItem *item)
{
    // Copied first, because SetPath refills the list, and that deletes item.
    const QString path = item->data(PathRole).toString();
    // A directory removed since the list was read stays where it was.
    if (!SetPath(path))
        Refresh();
}

void DirectoryList::Fill()
{
    const QStyle *st = style();
    const QIcon open = st->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    const QIcon closed = st->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);

    // Clearing and refilling moves the current row, which is not to be reported as a move by the
    // user.
    const QSignalBlocker quiet(this);
    clear();
    files_.clear();
    for (qsizetype depth = 0; depth < chain_.size(); ++depth) {
        auto *entry = new QListWidgetItem(open, EntryName(chain_[depth], depth == 0), this);
        entry->setData(PathRole, chain_[depth]);
        entry->setData(DepthRole, int(depth));
    }
    if (chain_.isEmpty())
        return;

    const QString current = Path();
    DirectoryEntries entries = ReadDirectory(current);
    files_ = std::move(entries.files);
    QStringList &names = entries.directories;
    SortByName(names);
    const QString prefix = WithTrailingSeparator(current);
    for (const QString &name : std::as_const(names)) {
        auto *entry = new QListWidgetItem(closed, name, this);
        entry->setData(PathRole, prefix + name);
        entry->setData(DepthRole, int(chain_.size()));
    }
    // The ancestors come first, so the current directory is the last row of the chain: row 2 for
    // "/", "/home", "/home/user", with subdirectories from row 3 on.
    setCurrentRow(int(chain_.size() - 1));
}
