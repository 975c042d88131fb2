/*
 * Sorts and filters the rows by asking the board model directly for its comparison and texts, not
 * through item data. Without a BoardModel as source, sorting falls back to the base class and no
 * row is filtered out.
 */
#include "board/core/boardfilter.h"

#include "board/core/boardmodel.h"

#include <QDateTime>

BoardFilter::BoardFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(BoardModel::SortRole);
    setDynamicSortFilter(true);
}

void BoardFilter::setSourceModel(QAbstractItemModel *model)
{
    // Null for another kind of model; set first, so that the base class never compares with the
    // old board.
    board_ = qobject_cast<const BoardModel *>(model);
    QSortFilterProxyModel::setSourceModel(model);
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
    if (!board_)
        return QSortFilterProxyModel::lessThan(left, right);
    return board_->Compare(left.row(), right.row(), left.column()) < 0;
}

bool BoardFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (text_.isEmpty() || !board_)
        return true;
    return board_->Rows()[size_t(sourceRow)].name.contains(text_, Qt::CaseInsensitive)
           || board_->CellText(sourceRow, BoardModel::DestinationColumn).contains(text_, Qt::CaseInsensitive);
}
