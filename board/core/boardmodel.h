#pragma once

#include "board/core/boardpoller.h"
#include "board/core/boardrow.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QHash>

#include <array>
#include <optional>
#include <vector>

// The board's table: one row per status file, QtCore only, so that a web
// page can serve the same rows as the window.
class BoardModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // ColumnCount counts the status file's columns, the ones the web page's
    // table names; the count of unread messages (伝言) follows them.
    enum Column {
        NameColumn,
        StateColumn,
        DestinationColumn,
        ReturnColumn,
        PhoneColumn,
        UpdatedColumn,
        ColumnCount,
        MessagesColumn = ColumnCount,
        AllColumns
    };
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

    // The board's order of two rows by a column, below zero when left comes
    // first: texts in the locale's collation (letter case aside, numbers by
    // value), states in their order, times as times; rows alike by name.
    int Compare(int left, int right, int column) const;
    // Compare's order of the names alone (the web page's order).
    int CompareNames(int left, int right) const { return CompareText(left, right, NameKey); }
    // The sort keys made so far let go (they are made again as needed): a
    // board without a window sorts in bulk only while its first poll reads.
    void DropSortKeys();

    static QString ColumnTitle(int column);

private:
    enum Mark : quint8 { OverdueMark = 1, StaleMark = 2 };
    quint8 MarksFor(const BoardRow &row, const QDateTime &now) const;
    void ApplyUnread(QHash<QString, int> counts);
    void Reindex(int from);
    // The texts compared through keys: 名前, 行先, 着席予定.
    enum KeyText { NameKey, DestinationKey, ReturnKey, KeyTexts };
    int CompareText(int left, int right, KeyText text) const;
    QStringView SortText(int row, KeyText text) const;
    int PhoneRank(int row) const;

    std::vector<BoardRow> rows_;
    std::vector<quint8> marks_;
    QHash<QString, int> unread_; // the last poll's counts of messages
    QHash<QByteArray, int> index_;

    QCollator collator_;
    // Qt's C collation has no keys: it compares the texts code by code.
    bool plainCollation_;
    std::array<int, 3> phoneRanks_{}; // none, ＯＫ, ＮＧ in the collation
    // A row's keys are made when it is first compared and dropped when it
    // changes, so that a sort compares bytes and no compare builds a text;
    // a text's column of keys only once that text is compared at all.
    mutable std::array<std::vector<std::optional<QCollatorSortKey>>, KeyTexts> keys_;
};

// The tip of a place that the lock or idle time wrote (AutoMark ends it).
inline const QString AutomaticTip = QStringLiteral("画面ロックか無操作で自動的に書かれた離席です");

// What a screen reader says of the 伝言 cell: 「未読の伝言 N 件」; nothing
// while the person has no message folder.
QString UnreadMessagesSpoken(int count);

// Shown after 着席予定 when it has passed.
inline const QString OverdueMarkText = QStringLiteral("（超過）");
