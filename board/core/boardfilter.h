#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

// The board's order and filter: texts in the locale's collation, states in
// their own order, times as times; the filter text found in the name or the
// destination, in any letter case.
class BoardFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit BoardFilter(QObject *parent = nullptr);

    void SetFilterText(const QString &text);
    QString FilterText() const { return text_; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QCollator collator_;
    QString text_;
};
