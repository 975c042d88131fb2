#pragma once

#include <QSortFilterProxyModel>

class BoardModel;

// The board's order and filter: the order is the board model's (keys made
// once per row), the filter text found in the name or the destination, in
// any letter case.
class BoardFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit BoardFilter(QObject *parent = nullptr);

    void SetFilterText(const QString &text);
    QString FilterText() const { return text_; }

    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const BoardModel *board_ = nullptr;
    QString text_;
};
