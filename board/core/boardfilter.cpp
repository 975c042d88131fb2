#include "board/core/boardfilter.h"

#include "board/core/boardmodel.h"

#include <QDateTime>

BoardFilter::BoardFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(BoardModel::SortRole);
    setDynamicSortFilter(true);
}

void BoardFilter::SetFilterText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    invalidateFilter();
}

bool BoardFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(BoardModel::SortRole);
    const QVariant b = right.data(BoardModel::SortRole);
    int order = 0;
    if (a.typeId() == QMetaType::QString) {
        order = collator_.compare(a.toString(), b.toString());
    } else if (a.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        order = x < y ? -1 : y < x ? 1 : 0;
    } else {
        order = a.toInt() - b.toInt();
    }
    if (order != 0)
        return order < 0;
    // Equal keys fall back to the name, so the order is the same every time.
    const QString x = left.siblingAtColumn(BoardModel::NameColumn).data().toString();
    const QString y = right.siblingAtColumn(BoardModel::NameColumn).data().toString();
    return collator_.compare(x, y) < 0;
}

bool BoardFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (text_.isEmpty())
        return true;
    const QAbstractItemModel *model = sourceModel();
    for (const int column : {BoardModel::NameColumn, BoardModel::DestinationColumn}) {
        if (model->index(sourceRow, column, sourceParent).data().toString().contains(text_, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
