/*
 * Checks the board's model, its sorting filter and its command-line parser without a share, a
 * window or the real clock. Helpers compose status texts as people's files hold them, encode them
 * in code page 932 and let MakeBoardRow read them, so the model tests go through the real parsing.
 * The rows then travel in a PollResult through BoardModel::Apply, with the time passed in, and are
 * checked as cell texts, flags and change signals. Where order matters, a BoardFilter sits on the
 * model. The model tests each build their own model; what they share is the default QLocale, which
 * the collation depends on.
 */
#include "board/core/boardfilter.h"
#include "board/core/boardmodel.h"
#include "board/core/boardoptions.h"
#include "os/cp932.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The tests' own day, handed to the model as its clock, so results do not change with the date of
// the run. Stamps of 2026/12/20 are today's, those of 2026/12/19 yesterday's.
const QDate Today(2026, 12, 20);

// Builds a row from bytes, as a poll would: the file name gives the person's name, the text the
// status. The file time, 8:00 unless given, matters for texts without a readable stamp line.
BoardRow Row(const QString &name, const QString &text, const QDateTime &fileTime = QDateTime(Today, QTime(8, 0)))
{
    // The file time goes in as nanoseconds, and QDateTime gives milliseconds, hence the factor
    // 1000000.
    return MakeBoardRow(EncodeCp932(name + QStringLiteral(".txt")), EncodeCp932(text), false,
                        fileTime.toMSecsSinceEpoch() * 1000000);
}

// Composes the five-line away form with CRLF ends and the phone allowed. An empty back leaves the
// 着席予定 line in place with nothing after the colon, so the form keeps its shape.
QString Away(const QString &name, const QString &place, const QString &back, const QString &stamp)
{
    return name + QStringLiteral("  は下記にいます\r\n行先: ") + place + QStringLiteral("\r\n着席予定: ") + back
           + QStringLiteral("\r\n　電話はＯＫです\r\n") + stamp + QStringLiteral("\r\n");
}

// Wraps rows as a poll that succeeded and removed nothing. A test that needs a removal adds to the
// result before it applies it.
PollResult Upserts(std::vector<BoardRow> rows)
{
    PollResult r;
    r.ok = true;
    r.upserts = std::move(rows);
    return r;
}

// Reads the display texts of one column from top to bottom. It takes the abstract model, so the
// same helper shows the arrival order of a BoardModel and the sorted, filtered order of a
// BoardFilter.
QStringList Column(const QAbstractItemModel &m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}


// A row from "name|place|back|phone": no place is 在席, "-" a file never
// read; phone "OK", "NG" or none.
BoardRow FieldsRow(const QString &fields)
{
    // Empty parts are kept by split, so the bars must all be written: "d|||" gives "d" and three
    // empty fields. An away row with fewer than three bars would make f[3] run past the end.
    const QStringList f = fields.split(u'|');
    const QString &name = f[0];
    // This form has no stamp line, so such a row's 更新 is the file's 8:00, an hour before the 9:00
    // stamp of the away rows below.
    if (f[1].isEmpty())
        return Row(name, name + QStringLiteral("  は自席にいます\r\n"));
    // The row is made from an empty text and its flag cleared by hand, which stands in for a read
    // that failed while the name is still known from the file name.
    if (f[1] == u'-') {
        BoardRow row = Row(name, QString());
        row.readable = false;
        return row;
    }
    // With no phone given the line is left out altogether, not written empty. The text then lacks
    // a part of the away form, which the expected orders in order_data() count on.
    const QString phone = f[3] == QLatin1String("OK")   ? QStringLiteral("　電話はＯＫです\r\n")
                          : f[3] == QLatin1String("NG") ? QStringLiteral("　緊急時以外のTELはＮＧ\r\n")
                                                        : QString();
    return Row(name, name + QStringLiteral("  は下記にいます\r\n行先: ") + f[1] + QStringLiteral("\r\n着席予定: ")
                         + f[2] + QStringLiteral("\r\n") + phone + QStringLiteral("2026/12/20 9:00:00\r\n"));
}

} // namespace

// QtTest runs the slots in the order declared and feeds each test from the slot of the same name
// ending in _data. initTestCase() sets the Japanese locale once for all; order() is the one test
// that changes it, and it must put it back.
class TstBoardModel : public QObject {
    Q_OBJECT

private slots:
    // The board's desktops are Japanese; the collation is the locale's.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan)); }
    void cells();
    void automaticPlace();
    void overdue_data();
    void overdue();
    void staleAtMidnight();
    void removalKeepsIndex();
    void textsAlikeHeldOnce();
    void sortAndFilter();
    void order_data();
    void order();
    void options_data();
    void options();
};

// The six columns of each form, the 更新 of a form without a timestamp
// line from the file's time, and an unreadable file said as such. 更新 is
// in the board's one form whatever the locale (this runs under C.UTF-8 and
// ja_JP.UTF-8) and whatever form another PC wrote; a stamp that does not
// read stays as written.
void TstBoardModel::cells()
{
    // The rows keep the order in which they are applied, so the row numbers below follow the list
    // given to Apply.
    BoardModel m;
    BoardRow unreadable = Row(QStringLiteral("鈴木"), QString());
    unreadable.readable = false;
    m.Apply(Upserts({Row(QStringLiteral("私"), Away(QStringLiteral("私"), QStringLiteral("会議室"),
                                                    QStringLiteral("15:00"), QStringLiteral("2026/12/20 9:00:00"))),
                     Row(QStringLiteral("山田"), QStringLiteral("山田  は自席にいます\r\n"),
                         QDateTime(Today, QTime(8, 30))),
                     Row(QStringLiteral("佐藤"),
                         QStringLiteral(
                             "佐藤　は出張中です\r\n行先: 大阪\r\n12/24　には出社します\r\n2026/12/19 17:00:00\r\n")),
                     Row(QStringLiteral("田中"), QStringLiteral("田中　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n")),
                     Row(QStringLiteral("高橋"), QStringLiteral("ランチ\r\n")), unreadable,
                     Row(QStringLiteral("伊藤"), QStringLiteral("伊藤　は\r\n帰宅しました\r\n12/20/26 6:02:45 PM\r\n")),
                     Row(QStringLiteral("渡辺"), QStringLiteral("渡辺　は\r\n帰宅しました\r\nきのう\r\n"))}),
            QDateTime(Today, QTime(10, 0)));
    // Checked first, because an index past the last row would just give empty texts and hide the
    // real cause behind a failed cell.
    QCOMPARE(m.rowCount(), 8);
    // One list per row, its cells in column order. The trip's 12/24 lands in the return column,
    // 高橋's free text in the destination, and 伊藤's 6:02:45 PM reads as 18:02.
    const QStringList expected[] = {
        {QStringLiteral("私"), QStringLiteral("外出"), QStringLiteral("会議室"), QStringLiteral("15:00"),
         QStringLiteral("ＯＫ"), QStringLiteral("2026/12/20 9:00")},
        {QStringLiteral("山田"), QStringLiteral("在席"), QString(), QString(), QString(),
         QStringLiteral("2026/12/20 8:30")},
        {QStringLiteral("佐藤"), QStringLiteral("出張"), QStringLiteral("大阪"), QStringLiteral("12/24"), QString(),
         QStringLiteral("2026/12/19 17:00")},
        {QStringLiteral("田中"), QStringLiteral("帰宅"), QString(), QString(), QString(),
         QStringLiteral("2026/12/20 18:00")},
        {QStringLiteral("高橋"), QStringLiteral("不明"), QStringLiteral("ランチ"), QString(), QString(),
         QStringLiteral("2026/12/20 8:00")},
        {QStringLiteral("鈴木"), QStringLiteral("不明"), QStringLiteral("（読めません）"), QString(), QString(),
         QStringLiteral("2026/12/20 8:00")},
        {QStringLiteral("伊藤"), QStringLiteral("帰宅"), QString(), QString(), QString(),
         QStringLiteral("2026/12/20 18:02")},
        {QStringLiteral("渡辺"), QStringLiteral("帰宅"), QString(), QString(), QString(), QStringLiteral("きのう")},
    };
    for (int r = 0; r < 8; ++r) {
        // The lists are indexed without a check, so a column added within ColumnCount needs a cell
        // in each of them.
        for (int c = 0; c < BoardModel::ColumnCount; ++c)
            QCOMPARE(m.index(r, c).data().toString(), expected[r][c]);
    }
    QVERIFY(m.Stale(2));   // written yesterday
    // The stamp of row 0 is of the same day as the clock given to Apply, so it is not grey.
    QVERIFY(!m.Stale(0));
    // A stamp that does not read, here きのう, is still shown in the cell, but the row's time value
    // falls back to the file's 8:00, so there is a real time to work with.
    QCOMPARE(m.Rows()[7].updated, QDateTime(Today, QTime(8, 0))); // the file's time
    QCOMPARE(m.headerData(BoardModel::UpdatedColumn, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("更新"));
}

// A place the lock or idle time wrote shows as written, with a tip saying so.
void TstBoardModel::automaticPlace()
{
    BoardModel m;
    // Two away rows differing in the place: one ends in （自動）, the other was typed by hand and must
    // get no tip.
    m.Apply(Upserts({Row(QStringLiteral("私"), Away(QStringLiteral("私"), QStringLiteral("離席中（自動）"), QString(),
                                                    QStringLiteral("2026/12/20 9:00:00"))),
                     Row(QStringLiteral("山田"), Away(QStringLiteral("山田"), QStringLiteral("会議室"), QString(),
                                                      QStringLiteral("2026/12/20 9:00:00")))}),
            QDateTime(Today, QTime(10, 0)));
    const QModelIndex marked = m.index(0, BoardModel::DestinationColumn);
    QCOMPARE(marked.data().toString(), QStringLiteral("離席中（自動）"));
    // The mark does not make a state of its own: the row counts as 外出 like any other away row.
    QCOMPARE(m.index(0, BoardModel::StateColumn).data().toString(), QStringLiteral("外出"));
    QCOMPARE(marked.data(Qt::ToolTipRole).toString(), AutomaticTip);
    // The tip belongs to the destination cell alone, not to the whole row, and a place without the
    // mark has none.
    QVERIFY(m.index(0, BoardModel::NameColumn).data(Qt::ToolTipRole).isNull());
    QVERIFY(m.index(1, BoardModel::DestinationColumn).data(Qt::ToolTipRole).isNull());
}

// Each row gives the return time as typed, the stamp of the file, the clock and whether the person
// is then late.
void TstBoardModel::overdue_data()
{
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("overdue");
    QTest::newRow("passed") << QStringLiteral("10:00") << QStringLiteral("2026/12/20 9:00:00") << QTime(10, 1) << true;
    // A return time is good for its whole minute: 10:00:59 is not late, 10:01:00 in the row above
    // is.
    QTest::newRow("that minute") << QStringLiteral("10:00") << QStringLiteral("2026/12/20 9:00:00") << QTime(10, 0, 59) << false;
    QTest::newRow("not yet") << QStringLiteral("10時30分") << QStringLiteral("2026/12/20 9:00:00") << QTime(10, 15) << false;
    // A return time earlier than the stamp means the next day: 9:00 written at 17:45 is not late
    // at 18:00.
    QTest::newRow("written after it: tomorrow") << QStringLiteral("9:00") << QStringLiteral("2026/12/20 17:45:00") << QTime(18, 0) << false;
    // Though 10:00 has passed at 11:00, the stamp is of the day before, and such a row is not
    // marked late.
    QTest::newRow("yesterday's status") << QStringLiteral("10:00") << QStringLiteral("2026/12/19 9:00:00") << QTime(11, 0) << false;
    QTest::newRow("not a time") << QStringLiteral("そのうち") << QStringLiteral("2026/12/20 9:00:00") << QTime(23, 0) << false;
    // Full-width digits and colon read as the same time, so １０：００ is late at 10:30.
    QTest::newRow("full-width") << QStringLiteral("１０：００") << QStringLiteral("2026/12/20 9:00:00") << QTime(10, 30) << true;
}

void TstBoardModel::overdue()
{
    QFETCH(QString, back);
    QFETCH(QString, stamp);
    QFETCH(QTime, now);
    QFETCH(bool, overdue);
    BoardModel m;
    // The first clock, 8:00, lies before every return time in the table, so no row starts out
    // late.
    m.Apply(Upserts({Row(QStringLiteral("私"), Away(QStringLiteral("私"), QStringLiteral("銀行"), back, stamp))}),
            QDateTime(Today, QTime(8, 0)));
    QVERIFY(!m.Overdue(0));
    // Only the clock moves here; the mark has to come from Refresh without the file being read
    // again.
    m.Refresh(QDateTime(Today, now));
    QCOMPARE(m.Overdue(0), overdue);
    // The mark is added to the text as typed, so １０：００ stays full-width in front of it. A row that
    // is not late shows the bare text.
    QCOMPARE(m.index(0, BoardModel::ReturnColumn).data().toString(), overdue ? back + OverdueMarkText : back);
}

// A day's end greys every row of that day without a new read.
void TstBoardModel::staleAtMidnight()
{
    BoardModel m;
    // The text has no stamp, so the row's day comes from the file's time, 9:00 of the same day.
    m.Apply(Upserts({Row(QStringLiteral("私"), QStringLiteral("私  は自席にいます\r\n"), QDateTime(Today, QTime(9, 0)))}),
            QDateTime(Today, QTime(23, 59)));
    QVERIFY(!m.Stale(0));
    // The spy starts after Apply, so it counts the signals of the Refresh calls and not those of
    // the filling.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // One second past midnight is enough: the row is of the day before and must be announced once.
    m.Refresh(QDateTime(Today.addDays(1), QTime(0, 0, 1)));
    QVERIFY(m.Stale(0));
    QCOMPARE(changed.size(), 1);
    m.Refresh(QDateTime(Today.addDays(1), QTime(0, 0, 3)));
    QCOMPARE(changed.size(), 1);  // nothing changed, nothing said
}

// After a row in the middle goes, a change of the last row lands on it.
void TstBoardModel::removalKeepsIndex()
{
    BoardModel m;
    const QDateTime now(Today, QTime(9, 0));
    m.Apply(Upserts({Row(QStringLiteral("A"), QStringLiteral("A  は自席にいます\r\n")),
                     Row(QStringLiteral("B"), QStringLiteral("B  は自席にいます\r\n")),
                     Row(QStringLiteral("C"), QStringLiteral("C  は自席にいます\r\n"))}),
            now);
    // The change of C and the removal of B come in one result, as a poll can bring them. C starts
    // at row 2 and ends at row 1, so a row number remembered from before the removal would miss
    // it.
    PollResult r = Upserts({Row(QStringLiteral("C"), QStringLiteral("C　は\r\n帰宅しました\r\n2026/12/20 9:00:00\r\n"))});
    // Removals name the file by its bytes, extension included, not the person.
    r.removed.push_back(QByteArray("B.txt"));
    m.Apply(std::move(r), now);
    QCOMPARE(Column(m, BoardModel::NameColumn), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(m.index(1, BoardModel::StateColumn).data().toString(), QStringLiteral("帰宅"));
    // The lookup by file name must follow the shift too, and give -1 for a file that has gone.
    QCOMPARE(m.RowOf("C.txt"), 1);
    QCOMPARE(m.RowOf("B.txt"), -1);
}

// The same place and time of many people are one text in memory, each
// row's cells as written.
void TstBoardModel::textsAlikeHeldOnce()
{
    // The second and third rows each share something different with the first: 山田 the place and
    // the time, 佐藤 the time alone.
    BoardModel m;
    const QString stamp = QStringLiteral("2026/12/20 9:00:00");
    m.Apply(Upserts({Row(QStringLiteral("私"),
                         Away(QStringLiteral("私"), QStringLiteral("会議室"), QStringLiteral("15:00"), stamp)),
                     Row(QStringLiteral("山田"),
                         Away(QStringLiteral("山田"), QStringLiteral("会議室"), QStringLiteral("15:00"), stamp)),
                     Row(QStringLiteral("佐藤"),
                         Away(QStringLiteral("佐藤"), QStringLiteral("食堂"), QStringLiteral("15:00"), stamp))}),
            QDateTime(Today, QTime(9, 0)));
    const auto &rows = m.Rows();
    // These compare the addresses of the characters, not the characters. Row() encodes every text
    // to bytes first, so a shared address cannot come from the literals above; the board's code
    // must have joined the texts after decoding.
    QCOMPARE(rows[0].status.destination.constData(), rows[1].status.destination.constData());
    // Rows 0 and 2 have different places yet one return text, so sharing goes by the single text
    // and not by the whole status.
    QCOMPARE(rows[0].status.returnTime.constData(), rows[2].status.returnTime.constData());
    QCOMPARE(Column(m, BoardModel::DestinationColumn), QStringList({"会議室", "会議室", "食堂"}));
    QCOMPARE(Column(m, BoardModel::ReturnColumn), QStringList({"15:00", "15:00", "15:00"}));
}

// Names in collation order (letter case aside, numbers by value), states in
// their order, the filter over name and destination, and a changed row
// moving to its place.
void TstBoardModel::sortAndFilter()
{
    BoardModel m;
    BoardFilter f;
    f.setSourceModel(&m);
    // The sort is set while the model is still empty, so rows must be put in order as they arrive.
    f.sort(BoardModel::NameColumn);
    const QDateTime now(Today, QTime(9, 0));
    m.Apply(Upserts({Row(QStringLiteral("room10"), QStringLiteral("room10  は自席にいます\r\n")),
                     Row(QStringLiteral("Room2"), Away(QStringLiteral("Room2"), QStringLiteral("銀行"), QString(), QStringLiteral("2026/12/20 9:00:00"))),
                     Row(QStringLiteral("alpha"), Away(QStringLiteral("alpha"), QStringLiteral("会議室 B"), QString(), QStringLiteral("2026/12/20 9:00:00")))}),
            now);
    // Room2 comes before room10 since 2 is less than 10, and the capital R plays no part.
    QCOMPARE(Column(f, BoardModel::NameColumn),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("Room2"), QStringLiteral("room10")}));
    f.sort(BoardModel::StateColumn);
    QCOMPARE(Column(f, BoardModel::StateColumn),
             (QStringList{QStringLiteral("在席"), QStringLiteral("外出"), QStringLiteral("外出")}));
    f.sort(BoardModel::NameColumn, Qt::DescendingOrder);
    QCOMPARE(Column(f, BoardModel::NameColumn).first(), QStringLiteral("room10"));

    f.sort(BoardModel::NameColumn);
    // Found in alpha's destination, 会議室 B; no name contains it.
    f.SetFilterText(QStringLiteral("会議室"));
    QCOMPARE(Column(f, BoardModel::NameColumn), QStringList{QStringLiteral("alpha")});
    // Matches Room2 and room10 by name, whatever the letter case.
    f.SetFilterText(QStringLiteral("ROOM"));
    QCOMPARE(Column(f, BoardModel::NameColumn), (QStringList{QStringLiteral("Room2"), QStringLiteral("room10")}));
    // An empty filter lets all rows through again, which the next check needs to see beta among
    // the other three.
    f.SetFilterText(QString());

    // A new row takes its place in the order at once.
    m.Apply(Upserts({Row(QStringLiteral("beta"), QStringLiteral("beta  は自席にいます\r\n"))}), now);
    // There is no call to sort() after Apply: beta must land between alpha and Room2 by itself.
    QCOMPARE(Column(f, BoardModel::NameColumn),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("Room2"), QStringLiteral("room10")}));
}

// Each column's order, rows that sort alike ordered by name, added in two
// polls so that the second lands among the first.
void TstBoardModel::order_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("names");

    // One list for both locales, so the two expected orders below show what the collation alone
    // changes.
    const QStringList mixed{
        QStringLiteral("山田|||"),     QStringLiteral("やまだ|||"),       QStringLiteral("ヤマダ|||"),
        QStringLiteral("ﾔﾏﾀﾞ|||"),     QStringLiteral("Yamada|||"),       QStringLiteral("yamada2|||"),
        QStringLiteral("YAMADA10|||"), QStringLiteral("ＹＡＭＡＤＡ|||"), QStringLiteral("阿部|||"),
        QStringLiteral("あべ|||"),     QStringLiteral("Abe|||"),          QStringLiteral("社員00010|||"),
        QStringLiteral("社員2|||"),    QStringLiteral("社員00001|||")};
    // In Japanese collation 社員00001, 社員2 and 社員00010 go by value as 1, 2 and 10, and full-width
    // ＹＡＭＡＤＡ stands beside Yamada. In C the same three go 00001, 00010, 2, and the full-width name
    // falls near the end.
    QTest::newRow("names: kana, kanji, Latin, numbers")
        << QStringLiteral("ja_JP") << int(BoardModel::NameColumn) << mixed
        << QStringList{QStringLiteral("Abe"),     QStringLiteral("Yamada"),   QStringLiteral("ＹＡＭＡＤＡ"),
                       QStringLiteral("yamada2"), QStringLiteral("YAMADA10"), QStringLiteral("あべ"),
                       QStringLiteral("やまだ"),  QStringLiteral("ﾔﾏﾀﾞ"),     QStringLiteral("ヤマダ"),
                       QStringLiteral("阿部"),    QStringLiteral("山田"),     QStringLiteral("社員00001"),
                       QStringLiteral("社員2"),   QStringLiteral("社員00010")};
    // A PC left in C orders by code, letter case aside, numbers as written.
    QTest::newRow("names in C") << QStringLiteral("C") << int(BoardModel::NameColumn) << mixed
                                << QStringList{QStringLiteral("Abe"),          QStringLiteral("Yamada"),
                                               QStringLiteral("YAMADA10"),     QStringLiteral("yamada2"),
                                               QStringLiteral("あべ"),         QStringLiteral("やまだ"),
                                               QStringLiteral("ヤマダ"),       QStringLiteral("山田"),
                                               QStringLiteral("社員00001"),    QStringLiteral("社員00010"),
                                               QStringLiteral("社員2"),        QStringLiteral("阿部"),
                                               QStringLiteral("ＹＡＭＡＤＡ"), QStringLiteral("ﾔﾏﾀﾞ")};
    // Row b has no phone line, and the expected orders treat it as a text of unknown form: it
    // sorts with 不明, has no return time in spite of its 9:30, and takes the file's 8:00 as 更新. Row
    // B is the unreadable file.
    const QStringList away{QStringLiteral("c|銀行|15:00|OK"),
                           QStringLiteral("a|銀行|9:30|NG"),
                           QStringLiteral("b|会議室 B|9:30|"),
                           QStringLiteral("B|-||"),
                           QStringLiteral("d|||"),
                           QStringLiteral("A|会議室B|10:00|OK"),
                           QStringLiteral("e|大阪支店||NG"),
                           QStringLiteral("f|おおさか|１５:００|OK")};
    // States go 在席, 外出, 不明; return times go by the clock, so 9:30 is before 10:00 and full-width
    // １５:００ equals 15:00; phones go none, ＮＧ, ＯＫ. Equal cells fall back to the name, as a before c
    // for 銀行.
    const std::pair<int, QStringList> columns[] = {
        {BoardModel::StateColumn,
         QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("c"),
                     QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("B"), QStringLiteral("b")}},
        {BoardModel::DestinationColumn,
         QStringList{QStringLiteral("d"), QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("f"),
                     QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}},
        {BoardModel::ReturnColumn,
         QStringList{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("d"), QStringLiteral("e"),
                     QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("f")}},
        {BoardModel::PhoneColumn,
         QStringList{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("d"), QStringLiteral("a"),
                     QStringLiteral("e"), QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("f")}},
        {BoardModel::UpdatedColumn,
         QStringList{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("d"), QStringLiteral("a"),
                     QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("f")}},
    };
    // The column's title names the case, so a failure tells which column is out of order.
    for (const auto &[column, names] : columns)
        QTest::addRow("%s", qPrintable(BoardModel::ColumnTitle(column)))
            << QStringLiteral("ja_JP") << column << away << names;
}

void TstBoardModel::order()
{
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, names);
#ifdef Q_OS_WIN
    // Windows' own collation ties the kana forms of a name, which ICU's
    // orders; the other rows hold there too.
    if (QByteArray(QTest::currentDataTag()) == "names: kana, kanji, Latin, numbers")
        QSKIP("the kana forms tie in Windows' collation");
#endif
    // Set before the model and the filter exist, so that both are built under the locale being
    // tested.
    QLocale::setDefault(QLocale(locale));
    BoardModel m;
    BoardFilter f;
    f.setSourceModel(&m);
    f.sort(column);
    const QDateTime now(Today, QTime(9, 0));
    std::vector<BoardRow> first, second;
    // Rows of even index go into the first poll and odd ones into the second, so the later rows
    // have to be inserted between those already sorted.
    for (int i = 0; i < rows.size(); ++i)
        (i % 2 ? second : first).push_back(FieldsRow(rows[i]));
    m.Apply(Upserts(std::move(first)), now);
    m.Apply(Upserts(std::move(second)), now);
    // Put back before the first QCOMPARE, which returns from the function on failure and would
    // leave the tests after it with the wrong locale. The keys remade below must still follow the
    // locale the model began with, or the C case would come out in Japanese order.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QCOMPARE(Column(f, BoardModel::NameColumn), names);
    // Keys let go are made again: the same order.
    m.DropSortKeys();
    // Sorting by the column and order already in force can be skipped by the proxy, so the
    // descending sort in between makes the second one do real work.
    f.sort(column, Qt::DescendingOrder);
    f.sort(column);
    QCOMPARE(Column(f, BoardModel::NameColumn), names);
}

// Every message in Japanese, to the character.
void TstBoardModel::options_data()
{
    // In rows with an error the share, interval and reception columns are mere fillers, since
    // options() stops after comparing the message.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("share");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("reception");
    QTest::addColumn<QString>("error"); // empty: the line reads
    const QString none;
    // The limits are in seconds, while the result is in milliseconds: 100 to 3600000.
    const QString interval = QStringLiteral("--interval は 0.1 から 3600 までの秒数です");
    QTest::newRow("none") << QStringList() << QString() << 2000 << false << none;
    // Half a second becomes 500 ms, so fractions must survive the conversion.
    QTest::newRow("all") << QStringList{QStringLiteral("--share"), QStringLiteral("/srv/共有"),
                                        QStringLiteral("--interval"), QStringLiteral("0.5"),
                                        QStringLiteral("--reception")}
                         << QStringLiteral("/srv/共有") << 500 << true << none;
    QTest::newRow("share=") << QStringList{QStringLiteral("--share=/mnt/office")} << QStringLiteral("/mnt/office")
                            << 2000 << false << none;
    QTest::newRow("interval=") << QStringList{QStringLiteral("--interval=60")} << QString() << 60000 << false << none;
    // The argument after --share is its value whatever it looks like, so a folder name may begin
    // with a dash.
    QTest::newRow("a value that starts with a dash") << QStringList{QStringLiteral("--share"), QStringLiteral("-共有")}
                                                     << QStringLiteral("-共有") << 2000 << false << none;
    QTest::newRow("interval too short") << QStringList{QStringLiteral("--interval"), QStringLiteral("0.01")}
                                        << QString() << 2000 << false << interval;
    QTest::newRow("interval not a number")
        << QStringList{QStringLiteral("--interval"), QStringLiteral("soon")} << QString() << 2000 << false << interval;
    // A value was given, though an empty one, so the message is about the range and not about a
    // missing value.
    QTest::newRow("interval empty") << QStringList{QStringLiteral("--interval=")} << QString() << 2000 << false
                                    << interval;
    QTest::newRow("no value") << QStringList{QStringLiteral("--serve")} << QString() << 2000 << false
                              << QStringLiteral("--serve には値が要ります");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << QString() << 2000 << false
                                    << QStringLiteral("不明なオプション: --bogus");
    // The message names the option without its =1.
    QTest::newRow("unknown option with a value") << QStringList{QStringLiteral("--bogus=1")} << QString() << 2000
                                                 << false << QStringLiteral("不明なオプション: --bogus");
    // Long options need two dashes. The message is about -share, the first thing that does not
    // read, and not about the /tmp after it.
    QTest::newRow("one dash") << QStringList{QStringLiteral("-share"), QStringLiteral("/tmp")} << QString() << 2000
                              << false << QStringLiteral("不明なオプション: -share");
    QTest::newRow("a value for a switch") << QStringList{QStringLiteral("--reception=yes")} << QString() << 2000
                                          << false << QStringLiteral("--reception に値は付きません");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("/tmp")} << QString() << 2000 << false
                                    << QStringLiteral("不明な引数: /tmp");
    // After a bare -- nothing is an option any more, so --reception is reported as a stray
    // argument.
    QTest::newRow("after --") << QStringList{QStringLiteral("--"), QStringLiteral("--reception")} << QString() << 2000
                              << false << QStringLiteral("不明な引数: --reception");
}

void TstBoardModel::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, share);
    QFETCH(int, intervalMs);
    QFETCH(bool, reception);
    QFETCH(QString, error);
    // The parser takes the whole argument list with the program's name first, as QCoreApplication
    // gives it, so the name is put in front here.
    const BoardOptions o = ParseBoardOptions(QStringList{QStringLiteral("PelmoriaBoard")} + arguments);
    // Compared for good lines too, where it must be empty; the values are looked at after that.
    QCOMPARE(o.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(o.share, share);
    QCOMPARE(o.intervalMs, intervalMs);
    QCOMPARE(o.reception, reception);
}

// Runs with a QCoreApplication alone, so the tests need no display. The moc output has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstBoardModel)
#include "tst_boardmodel.moc"
