#pragma once

#include "board/core/boardpoller.h"
#include "board/core/boardrow.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>

#include <vector>

// The board's table: one row per status file, QtCore only, so that a web
// page can serve the same rows as the window.
class BoardModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, StateColumn, DestinationColumn, ReturnColumn, PhoneColumn, UpdatedColumn, ColumnCount };
    enum Role {
        StateRole = Qt::UserRole + 1, // StatusState as int
        OverdueRole,                  // bool
        StaleRole,                    // bool
        SortRole,                     // what the column sorts by
    };

    explicit BoardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes in one poll's findings; now decides the overdue and stale marks.
    void Apply(PollResult result, const QDateTime &now);
    // The marks again for a new moment: a time passes, a day ends.
    void Refresh(const QDateTime &now);

    const std::vector<BoardRow> &Rows() const { return rows_; }
    int RowOf(const QByteArray &fileName) const { return index_.value(fileName, -1); }
    bool Overdue(int row) const { return marks_[size_t(row)] & OverdueMark; }
    bool Stale(int row) const { return marks_[size_t(row)] & StaleMark; }

    // The texts of a row's cells as shown (also for a web page).
    QString CellText(int row, int column) const;

    static QString ColumnTitle(int column);

private:
    enum Mark : quint8 { OverdueMark = 1, StaleMark = 2 };
    quint8 MarksFor(const BoardRow &row, const QDateTime &now) const;
    void Reindex(int from);

    std::vector<BoardRow> rows_;
    std::vector<quint8> marks_;
    QHash<QByteArray, int> index_;
};

// The tip of a place that the lock or idle time wrote (AutoMark ends it).
inline const QString AutomaticTip = QStringLiteral("画面ロックか無操作で自動的に書かれた離席です");

// Shown after 着席予定 when it has passed.
inline const QString OverdueMarkText = QStringLiteral("（超過）");
