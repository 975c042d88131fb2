/*
 * Holds the board's rows as a table and orders them for a sorting proxy. Poll results come in
 * through Apply, which removes, updates and appends rows; Refresh then re-marks rows that time
 * alone has made overdue or stale. Marks and sort keys lie in vectors parallel to the rows, and
 * index_ maps a file name to its row number, so a change to the rows must be carried into all of
 * them. Compare works on row numbers and makes text keys on first use.
 */
#include "board/core/boardmodel.h"

#include "board/core/boardtime.h"

#include <algorithm>

namespace {

const QString PhoneOkText = QStringLiteral("ＯＫ");
const QString PhoneNgText = QStringLiteral("ＮＧ");
const QString UnreadableText = QStringLiteral("（読めません）");

// Comparisons promise only a sign, not a size, so results are brought to -1, 0 or 1 before they
// are held against each other.
int Sign(int order)
{
    return (order > 0) - (order < 0);
}

// Whether the collator's sort keys order texts as its compare does. Not
// everywhere: Qt's C collation, and the Windows one (seen under Wine), give
// keys of another order; the board then compares the texts.
bool KeysAgree(const QCollator &collator)
{
    const QStringList probes{QString(),
                             QStringLiteral("a2"),
                             QStringLiteral("a10"),
                             QStringLiteral("B"),
                             QStringLiteral("b"),
                             QStringLiteral("Ｂ"),
                             QStringLiteral("f"),
                             QStringLiteral("Yamada"),
                             QStringLiteral("あ"),
                             QStringLiteral("あべ"),
                             QStringLiteral("ヤマダ"),
                             QStringLiteral("ﾔﾏﾀﾞ"),
                             QStringLiteral("山田"),
                             QStringLiteral("田中"),
                             QStringLiteral("10:00"),
                             QStringLiteral("9:30")};
    std::vector<QCollatorSortKey> keys;
    for (const QString &probe : probes)
        keys.push_back(collator.sortKey(probe));
    for (qsizetype i = 0; i < probes.size(); ++i) {
        // Each pair is tried both ways round and each text against itself, so keys that tell apart
        // what compare calls equal are caught too.
        for (qsizetype j = 0; j < probes.size(); ++j) {
            if (Sign(keys[size_t(i)].compare(keys[size_t(j)])) != Sign(collator.compare(probes[i], probes[j])))
                return false;
        }
    }
    return true;
}

} // namespace

BoardModel::BoardModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Digits compare as numbers, so "9:30" comes before "10:00" and "a2" before "a10".
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // Tested after the modes above are set, since both the keys and the compare depend on them.
    plainCollation_ = collator_.locale().language() == QLocale::C || !KeysAgree(collator_);
    const std::array<QString, 3> phones{QString(), PhoneOkText, PhoneNgText};
    for (size_t i = 0; i < phones.size(); ++i) {
        // A rank is the number of the three texts that sort before this one: with the order empty,
        // ＮＧ, ＯＫ the ranks are 0, 2, 1 for empty, ＯＫ, ＮＧ. Phone cells then compare as integers yet
        // order as their texts would.
        for (const QString &other : phones)
            phoneRanks_[i] += collator_.compare(other, phones[i]) < 0;
    }
}

int BoardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int BoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : AllColumns;
}

QString BoardModel::ColumnTitle(int column)
{
    switch (column) {
    case NameColumn:
        return QStringLiteral("名前");
    case StateColumn:
        return QStringLiteral("状態");
    case DestinationColumn:
        return QStringLiteral("行先");
    case ReturnColumn:
        return QStringLiteral("着席予定");
    case PhoneColumn:
        return QStringLiteral("電話");
    case UpdatedColumn:
        return QStringLiteral("更新");
    case MessagesColumn:
        return QStringLiteral("伝言");
    default:
        return QString();
    }
}

QVariant BoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return ColumnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// r must be a valid row; it is not checked here, while data() checks it before calling.
QString BoardModel::CellText(int r, int column) const
{
    const BoardRow &row = rows_[size_t(r)];
    const ParsedStatus &s = row.status;
    switch (column) {
    case NameColumn:
        return row.name;
    case StateColumn:
        return StateName(s.state);
    case DestinationColumn:
        if (!row.readable)
            return UnreadableText;
        return s.destination;
    case ReturnColumn:
        return Overdue(r) ? s.returnTime + OverdueMarkText : s.returnTime;
    case PhoneColumn:
        return s.phone == PhoneNote::Ok ? PhoneOkText : s.phone == PhoneNote::Ng ? PhoneNgText : QString();
    case UpdatedColumn:
        // In the board's one form, the file's time where the file says
        // none; a stamp that does not read stays as written.
        if (!s.stampText.isEmpty() && !s.stamp.isValid())
            return s.stampText;
        return BoardTimeText(row.updated);
    case MessagesColumn:
        // Nothing waiting says nothing, so that a waiting count stands out.
        return row.unreadMessages > 0 ? QString::number(row.unreadMessages) : QString();
    default:
        return QString();
    }
}

// A negative count means that none is known and gives no text, while zero is spoken, although its
// cell is blank.
QString UnreadMessagesSpoken(int count)
{
    return count < 0 ? QString() : QStringLiteral("未読の伝言 %1 件").arg(count);
}

QVariant BoardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const int r = index.row();
    const BoardRow &row = rows_[size_t(r)];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(r, index.column());
    case Qt::AccessibleTextRole: {
        if (index.column() == MessagesColumn)
            return UnreadMessagesSpoken(row.unreadMessages);
        QString text = CellText(r, index.column());
        // Said once per row, with the name, because the other cells show it by looks alone.
        if (index.column() == NameColumn && Stale(r))
            text += QStringLiteral("（前日以前）");
        return text;
    }
    case Qt::ToolTipRole:
        if (index.column() == ReturnColumn && Overdue(r))
            return QStringLiteral("着席予定の時刻を過ぎています");
        // The first tip that fits wins, so an automatic destination in a stale row shows the
        // automatic tip.
        if (index.column() == DestinationColumn && row.status.automatic)
            return AutomaticTip;
        if (Stale(r))
            return QStringLiteral("今日より前の状態です");
        return {};
    case StateRole:
        return int(row.status.state);
    case OverdueRole:
        return Overdue(r);
    case StaleRole:
        return Stale(r);
    case Qt::TextAlignmentRole:
        if (index.column() == MessagesColumn)
            return int(Qt::AlignCenter);
        return {};
    // Raw values where the text would order wrongly: as text, a count of 10 would come before 9.
    case SortRole:
        switch (index.column()) {
        case StateColumn:
            return int(row.status.state);
        case UpdatedColumn:
            return row.updated;
        case ReturnColumn:
            return row.status.returnTime;
        case MessagesColumn:
            return row.unreadMessages;
        default:
            return CellText(r, index.column());
        }
    default:
        return {};
    }
}

// The view points into the row's own string or a constant, so it must not outlive a change to the
// row. The return time comes without its overdue mark, which keeps lateness out of the order.
QStringView BoardModel::SortText(int row, KeyText text) const
{
    const BoardRow &r = rows_[size_t(row)];
    switch (text) {
    case NameKey:
        return r.name;
    case DestinationKey:
        return r.readable ? QStringView(r.status.destination) : QStringView(UnreadableText);
    default:
        return r.status.returnTime;
    }
}

// Orders two rows by one of their texts. Each row's key is made once and kept until the row
// changes, so a sort costs one key per row instead of collating at every comparison; where the
// keys cannot be relied on, the texts are compared directly.
int BoardModel::CompareText(int left, int right, KeyText text) const
{
    if (plainCollation_)
        return collator_.compare(SortText(left, text), SortText(right, text));
    std::vector<std::optional<QCollatorSortKey>> &keys = keys_[text];
    // An empty cache, fresh or dropped, grows to one slot per row here; the slots fill as rows are
    // compared.
    if (keys.size() != rows_.size())
        keys.resize(rows_.size());
    std::optional<QCollatorSortKey> &a = keys[size_t(left)];
    if (!a)
        a = collator_.sortKey(SortText(left, text).toString());
    std::optional<QCollatorSortKey> &b = keys[size_t(right)];
    if (!b)
        b = collator_.sortKey(SortText(right, text).toString());
    return a->compare(*b);
}

// Gives the keys' memory back; the next text comparison builds them again. Apply skips caches that
// are empty.
void BoardModel::DropSortKeys()
{
    for (auto &keys : keys_) {
        keys.clear();
        keys.shrink_to_fit();
    }
}

int BoardModel::PhoneRank(int row) const
{
    const PhoneNote phone = rows_[size_t(row)].status.phone;
    // The positions follow the phones array in the constructor: none, ＯＫ, ＮＧ.
    return phoneRanks_[phone == PhoneNote::Ok ? 1 : phone == PhoneNote::Ng ? 2 : 0];
}

// Negative, zero or positive as left comes before, with or after right. The name column has no
// case of its own: order stays 0 and the name comparison at the end decides.
int BoardModel::Compare(int left, int right, int column) const
{
    const BoardRow &a = rows_[size_t(left)];
    const BoardRow &b = rows_[size_t(right)];
    int order = 0;
    switch (column) {
    case StateColumn:
        order = int(a.status.state) - int(b.status.state);
        break;
    case UpdatedColumn:
        order = a.updated < b.updated ? -1 : b.updated < a.updated ? 1 : 0;
        break;
    case DestinationColumn:
        order = CompareText(left, right, DestinationKey);
        break;
    case ReturnColumn:
        order = CompareText(left, right, ReturnKey);
        break;
    case PhoneColumn:
        order = PhoneRank(left) - PhoneRank(right);
        break;
    case MessagesColumn:
        order = a.unreadMessages - b.unreadMessages;
        break;
    default:
        break;
    }
    // Equal keys fall back to the name, so the order is the same every time.
    return order != 0 ? order : CompareText(left, right, NameKey);
}

// Both marks go into one byte, so Refresh can tell by a single comparison whether a row has to be
// repainted.
quint8 BoardModel::MarksFor(const BoardRow &row, const QDateTime &now) const
{
    quint8 marks = 0;
    if (IsOverdue(row, now))
        marks |= OverdueMark;
    if (IsStale(row, now.date()))
        marks |= StaleMark;
    return marks;
}

void BoardModel::Reindex(int from)
{
    for (int i = from; i < int(rows_.size()); ++i)
        index_[rows_[size_t(i)].fileName] = i;
}

// Removals come first, then updates in place, then new rows at the end, and last the message
// counts. Each step leaves rows, marks and any sort keys the same length, since a view or proxy
// may read the model as soon as it is told of a change.
void BoardModel::Apply(PollResult result, const QDateTime &now)
{
    // Removals one by one, from the back, so each index stays right.
    std::vector<int> gone;
    for (const QByteArray &name : result.removed) {
        const int r = RowOf(name);
        if (r >= 0)
            gone.push_back(r);
    }
    // With rows 2 and 5 to go, 5 is erased first and 2 is still row 2; the other way round, 5
    // would have become 4.
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (const int r : gone) {
        beginRemoveRows({}, r, r);
        index_.remove(rows_[size_t(r)].fileName);
        rows_.erase(rows_.begin() + r);
        marks_.erase(marks_.begin() + r);
        for (auto &keys : keys_) {
            if (!keys.empty())
                keys.erase(keys.begin() + r);
        }
        endRemoveRows();
    }
    // The last entry is the lowest row removed; rows before it kept their numbers. This must
    // precede the updates, which find their rows through index_.
    if (!gone.empty())
        Reindex(gone.back());

    SharedTexts texts;
    std::vector<BoardRow> added;
    for (BoardRow &row : result.upserts) {
        texts.Share(row.status.destination);
        texts.Share(row.status.returnTime);
        const int r = RowOf(row.fileName);
        if (r < 0) {
            added.push_back(std::move(row));
            continue;
        }
        rows_[size_t(r)] = std::move(row);
        marks_[size_t(r)] = MarksFor(rows_[size_t(r)], now);
        for (auto &keys : keys_) {
            // Reset, not erased: the slot must stay so that later rows keep theirs, and the key is
            // made anew from the new text.
            if (!keys.empty())
                keys[size_t(r)].reset();
        }
        emit dataChanged(index(r, 0), index(r, AllColumns - 1));
    }
    if (!added.empty()) {
        const int first = int(rows_.size());
        // The last row is inclusive: 3 rows added to 10 are announced as 10 to 12.
        beginInsertRows({}, first, first + int(added.size()) - 1);
        // Room as push_back makes it, twice over: an exact reserve at every
        // batch of a first poll would move every row each time.
        if (rows_.capacity() < rows_.size() + added.size())
            rows_.reserve(std::max(rows_.size() + added.size(), rows_.capacity() * 2));
        for (auto &keys : keys_) {
            if (!keys.empty())
                keys.resize(rows_.size() + added.size());
        }
        for (BoardRow &row : added) {
            // The size before push_back is the number the row is about to get.
            index_.insert(row.fileName, int(rows_.size()));
            marks_.push_back(MarksFor(row, now));
            rows_.push_back(std::move(row));
        }
        endInsertRows();
    }
    // No counts in the result means nothing is known to have changed, and the rows keep theirs.
    if (result.unreadMessages)
        ApplyUnread(std::move(*result.unreadMessages));
}

// Rows the poll read came with their counts; the others take theirs here,
// when a count changed without their status file.
void BoardModel::ApplyUnread(QHash<QString, int> counts)
{
    if (counts == unread_)
        return;
    unread_ = std::move(counts);
    for (int r = 0; r < int(rows_.size()); ++r) {
        BoardRow &row = rows_[size_t(r)];
        // Counts go by the person's name, not the file name; a name without an entry gets -1, for
        // unknown, as distinct from 0.
        const int count = unread_.value(row.name, -1);
        if (count == row.unreadMessages)
            continue;
        row.unreadMessages = count;
        emit dataChanged(index(r, MessagesColumn), index(r, MessagesColumn));
    }
}

// Catches what changes with the clock alone, such as a return time passing or a new day. Only rows
// whose marks differ are signalled, so a quiet board repaints nothing.
void BoardModel::Refresh(const QDateTime &now)
{
    for (int r = 0; r < int(rows_.size()); ++r) {
        const quint8 marks = MarksFor(rows_[size_t(r)], now);
        if (marks == marks_[size_t(r)])
            continue;
        marks_[size_t(r)] = marks;
        emit dataChanged(index(r, 0), index(r, AllColumns - 1));
    }
}
