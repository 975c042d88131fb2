/*
 * Feeds status text to the board's parser and timestamp reader and checks what comes back. The
 * first test drives the real composer and writer under a fixed clock and reads the file back; the
 * second lays files, links and FIFOs in a directory and runs the board's poller over them. The
 * others hand bytes or strings straight to the parsing functions. Each test is a pair: the slot
 * ending in _data fills a table, and its partner runs once for each row. The byte constants at the
 * top are pieces from which rows build whole files by adding, dropping or cutting lines.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "board/core/boardpoller.h"
#include "common/statusfile.h"
#include "common/statusparse.h"
#include "common/timestamp.h"
#include "os/cp932.h"
#include "os/saferead.h"
#include "support/fixture.h"

#include <QTest>

namespace {

// The moment the fixed clock gives in writtenForms. The hour has one digit on purpose: the
// Japanese form writes it without a leading zero, as in Stamp below, which holds the same moment.
const QDateTime Written(QDate(2026, 12, 20), QTime(4, 25, 50));

// The worked example's lines (私, その辺り, そのうち, calls fine) in code page 932.
const QByteArray AwayName = QByteArray::fromHex("8E84202082CD89BA8B4C82C982A282DC82B70D0A");
// Each of these pieces ends in CR LF, so they can be joined in any choice, and chopped(2) takes
// exactly one line end off the last of them.
const QByteArray AwayPlace = QByteArray::fromHex("8D7390E63A2082BB82CC95D382E80D0A");
const QByteArray AwayBack = QByteArray::fromHex("928590C8975C92E83A2082BB82CC82A482BF0D0A");
const QByteArray PhoneOk = QByteArray::fromHex("81409364986282CD826E826A82C582B70D0A");
const QByteArray AtSeat = QByteArray::fromHex("8E84202082CD8EA990C882C982A282DC82B70D0A");
const QByteArray Stamp = "2026/12/20 4:25:50\r\n";
// Five lines in the order name, place, return, phone, stamp. The rows below leave one out, replace
// one or append to the whole, so a change here moves many expectations at once.
const QByteArray WorkedExample = AwayName + AwayPlace + AwayBack + PhoneOk + Stamp;

// Selects the calls writtenForms makes, not the state it expects; that stands in a column of its
// own. AtSeat needs two steps, since a file has to be there before PostAtSeat replaces its text.
enum class Writer { Away, Trip, Home, AtSeat };

} // namespace

// QTest columns carry their values as meta types, so the enums must be declared before addColumn
// and QFETCH name them. The macro specialises a Qt template and therefore has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(StatusState)
Q_DECLARE_METATYPE(PhoneNote)

class TstStatusParse : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs a slot with its table by name: writtenForms_data fills the rows for
    // writtenForms. Renaming one without the other leaves the test without its data.
    void writtenForms_data();
    void writtenForms();
    void files_data();
    void files();
    void automaticMark_data();
    void automaticMark();
    void timestampRoundTrip_data();
    void timestampRoundTrip();
    void timestampForms_data();
    void timestampForms();
    void timeOfDay_data();
    void timeOfDay();
};

// Every form as the main program writes it, read back by the board: the
// bytes come from the real composer and writer.
void TstStatusParse::writtenForms_data()
{
    // The first five columns are what goes into the writer, the last two what the parser must
    // give. Name, place and return serve as both: they have to come back exactly as they went in.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("phoneOk");
    QTest::addColumn<StatusState>("state");
    QTest::addColumn<PhoneNote>("phone");

    QTest::newRow("away, calls fine") << QStringLiteral("私") << Writer::Away << QStringLiteral("その辺り")
                                     << QStringLiteral("そのうち") << true << StatusState::Away << PhoneNote::Ok;
    QTest::newRow("away, no calls") << QStringLiteral("山田") << Writer::Away << QStringLiteral("会議室")
                                   << QStringLiteral("15:00") << false << StatusState::Away << PhoneNote::Ng;
    // With an empty name the parsed person must be empty too, so the parser may not take another
    // line of the file for a name.
    QTest::newRow("away, no name") << QString() << Writer::Away << QStringLiteral("食堂") << QStringLiteral("13時")
                                  << true << StatusState::Away << PhoneNote::Ok;
    // Empty boxes still make an away status: the state rests on the fixed wording, not on the
    // place or the time holding text.
    QTest::newRow("away, empty boxes") << QStringLiteral("佐藤") << Writer::Away << QString() << QString() << false
                                      << StatusState::Away << PhoneNote::Ng;
    // Place and return imitate wording that other forms use, leading spaces included. They must
    // come back whole, with neither the state changed nor the spaces trimmed.
    QTest::newRow("away, place like a form") << QStringLiteral("私") << Writer::Away
                                            << QStringLiteral("  は自席にいます") << QStringLiteral("　には出社します")
                                            << true << StatusState::Away << PhoneNote::Ok;
    // The phone choice is true here and false in the next row, yet both expect PhoneNote::None: a
    // trip reports no phone note whichever was chosen.
    QTest::newRow("trip") << QStringLiteral("私") << Writer::Trip << QStringLiteral("大阪") << QStringLiteral("12/24")
                         << true << StatusState::Trip << PhoneNote::None;
    QTest::newRow("trip, no name") << QString() << Writer::Trip << QStringLiteral("札幌") << QString() << false
                                  << StatusState::Trip << PhoneNote::None;
    // The went-home and at-seat writers take no place, return or phone argument, so those columns
    // are only fillers in these rows and the test does not compare them.
    QTest::newRow("went home") << QStringLiteral("私") << Writer::Home << QString() << QString() << false
                              << StatusState::WentHome << PhoneNote::None;
    QTest::newRow("went home, no name") << QString() << Writer::Home << QString() << QString() << false
                                       << StatusState::WentHome << PhoneNote::None;
    QTest::newRow("at seat") << QStringLiteral("私") << Writer::AtSeat << QString() << QString() << false
                            << StatusState::AtSeat << PhoneNote::None;
    QTest::newRow("at seat, no name") << QString() << Writer::AtSeat << QString() << QString() << false
                                     << StatusState::AtSeat << PhoneNote::None;
}

void TstStatusParse::writtenForms()
{
    QFETCH(QString, name);
    QFETCH(Writer, writer);
    QFETCH(QString, place);
    QFETCH(QString, back);
    QFETCH(bool, phoneOk);
    QFETCH(StatusState, state);
    QFETCH(PhoneNote, phone);

    BoardFixture fx;
    // WriteStatusFile and StatusFilePath take neither a name nor a directory; they work from the
    // global settings, which must therefore be set before the switch.
    Settings.name = name;
    Settings.ikisaki_dir = fx.dir.path();
    Settings.dir_ckeck = true;
    // Pins the clock so that the stamp in the file can be compared with an exact moment instead of
    // a range.
    SetClock([] { return Written; });
    switch (writer) {
    case Writer::Away:
        QVERIFY(WriteStatusFile(ComposeStatusText(place, back, phoneOk, false)));
        break;
    case Writer::Trip:
        QVERIFY(WriteStatusFile(ComposeStatusText(place, back, phoneOk, true)));
        break;
    case Writer::Home:
        QVERIFY(WriteStatusFile(WentHomeText()));
        break;
    case Writer::AtSeat:
        // Leaves a stamped went-home file first, so the checks below show that PostAtSeat really
        // replaced it: the state must turn to AtSeat and the stamp must be gone.
        QVERIFY(WriteStatusFile(WentHomeText()));
        PostAtSeat();
        break;
    }
    // Reads the file back through the bounded reader instead of a plain QFile, so the written text
    // also has to fit within StatusReadLimit.
    const ReadResult read = ReadRegularFile(StatusFilePath(), StatusReadLimit);
    QCOMPARE(read.outcome, ReadOutcome::Ok);
    const ParsedStatus parsed = ParseStatusBytes(read.bytes);
    QCOMPARE(parsed.state, state);
    QCOMPARE(parsed.person, name);
    QCOMPARE(parsed.phone, phone);
    if (writer == Writer::Away || writer == Writer::Trip) {
        QCOMPARE(parsed.destination, place);
        QCOMPARE(parsed.returnTime, back);
    }
    // An at-seat text carries no time. For the other writers both the raw stamp text and the
    // moment parsed from it are compared, so a stamp that is found but misread fails as well.
    if (writer == Writer::AtSeat) {
        QVERIFY(parsed.stampText.isEmpty());
    } else {
        QCOMPARE(parsed.stampText, TimestampText(Written));
        QCOMPARE(parsed.stamp, Written);
    }
    // No row may have raised a message on the fixture's desktop while writing.
    QCOMPARE(int(fx.desktop.messages.size()), 0);
}

// Files as they may lie in the directory: the worked example's bytes, hand
// edits, broken code page 932, and what no writer makes. Each is read
// through the board's poller, so links and FIFOs are never opened.
void TstStatusParse::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // files() also knows "linkfifo", and it makes a directory for any other word that is not
    // empty.
    QTest::addColumn<QString>("special");  // "fifo", "link", "dir" or empty
    QTest::addColumn<bool>("listed");
    QTest::addColumn<StatusState>("state");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("back");

    const QString none;
    QTest::newRow("worked example") << WorkedExample << none << true << StatusState::Away
                                    << QStringLiteral("その辺り") << QStringLiteral("そのうち");
    // A missing stamp does not spoil the form. The partner test still asks for a valid updated
    // time, which then cannot come from the text.
    QTest::newRow("no timestamp line") << (AwayName + AwayPlace + AwayBack + PhoneOk) << none << true
                                       << StatusState::Away << QStringLiteral("その辺り") << QStringLiteral("そのうち");
    QTest::newRow("no last line end") << WorkedExample.chopped(2) << none << true << StatusState::Away
                                      << QStringLiteral("その辺り") << QStringLiteral("そのうち");
    QTest::newRow("no line ends, at seat") << AtSeat.chopped(2) << none << true << StatusState::AtSeat << none << none;
    // Copies the constant first, because replace() works in place and WorkedExample is const.
    QTest::newRow("lone LF line ends") << QByteArray(WorkedExample).replace("\r\n", "\n") << none << true
                                       << StatusState::Away << QStringLiteral("その辺り") << QStringLiteral("そのうち");
    // The two bytes 82 FF form no character and come back as two U+FFFD, one for each byte. Damage
    // in a free field stays in that field: state and return time are still read.
    QTest::newRow("broken cp932 in the place")
        << (AwayName + QByteArray::fromHex("8D7390E63A20 82 FF 0D0A") + AwayBack + PhoneOk + Stamp) << none << true
        << StatusState::Away << QStringLiteral("\uFFFD\uFFFD") << QStringLiteral("そのうち");
    // The same sort of damage in a line of fixed wording leaves no form that matches. The state
    // becomes Unknown and the file's first line is shown as the destination, without a return
    // time.
    QTest::newRow("broken cp932 in a fixed piece")
        << (AwayName + AwayPlace + AwayBack + QByteArray::fromHex("8140 FF FF 0D0A") + Stamp) << none << true
        << StatusState::Unknown << QStringLiteral("私  は下記にいます") << none;
    // A sixth line after a complete form turns the whole file Unknown, so a form has to account
    // for all of the text and not merely its beginning.
    QTest::newRow("a line too many") << (WorkedExample + "extra\r\n") << none << true << StatusState::Unknown
                                     << QStringLiteral("私  は下記にいます") << none;
    QTest::newRow("someone else's text") << QByteArray("lunch\r\nback at 2\r\n") << none << true
                                         << StatusState::Unknown << QStringLiteral("lunch") << none;
    QTest::newRow("empty") << QByteArray() << none << true << StatusState::Unknown << none << none;
    QTest::newRow("line ends only") << QByteArray("\r\n\r\n") << none << true << StatusState::Unknown << none << none;
    // 1 << 20 is 1,048,576 bytes without a line end. Of these the row may show only the first
    // UnknownLineLimit characters.
    QTest::newRow("1 MB, one line") << QByteArray(1 << 20, 'A') << none << true << StatusState::Unknown
                                    << QString(UnknownLineLimit, QLatin1Char('A')) << none;
    // A good first line is not enough: followed by a megabyte of line feeds the file is Unknown,
    // though its first line is still the text shown.
    QTest::newRow("1 MB after an at-seat line") << (AtSeat + QByteArray(1 << 20, '\n')) << none << true
                                                << StatusState::Unknown << QStringLiteral("私  は自席にいます") << none;
    QTest::newRow("FIFO") << QByteArray() << QStringLiteral("fifo") << false << StatusState::Unknown << none << none;
    // The bytes behind the link are a good status file, so only the link itself can be the reason
    // that no row appears.
    QTest::newRow("link to a status file") << WorkedExample << QStringLiteral("link") << false << StatusState::Unknown
                                           << none << none;
    QTest::newRow("link to a FIFO") << QByteArray() << QStringLiteral("linkfifo") << false << StatusState::Unknown
                                    << none << none;
    QTest::newRow("directory") << QByteArray() << QStringLiteral("dir") << false << StatusState::Unknown << none
                               << none;
}

void TstStatusParse::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, special);
    QFETCH(bool, listed);
    QFETCH(StatusState, state);
    QFETCH(QString, destination);
    QFETCH(QString, back);

    QTemporaryDir dir;
    // mkfifo and symlink take raw bytes, hence the encoded names. In the link cases "aside" lies
    // in the same directory and must yield no row either, as the expected count is 0.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("私.txt")));
    const QByteArray aside = QFile::encodeName(dir.filePath(QStringLiteral("aside")));
    if (special.isEmpty()) {
        QVERIFY(WriteBytes(QFile::decodeName(path), bytes));
    } else if (special == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (special == QLatin1String("link")) {
        QVERIFY(WriteBytes(QFile::decodeName(aside), bytes));
        QCOMPARE(::symlink(aside.constData(), path.constData()), 0);
    } else if (special == QLatin1String("linkfifo")) {
        QCOMPARE(::mkfifo(aside.constData(), 0600), 0);
        QCOMPARE(::symlink(aside.constData(), path.constData()), 0);
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("私.txt")));
    }

    QElapsedTimer clock;
    clock.start();
    // A new poller has seen nothing yet, so its first poll reports every listed file as an upsert:
    // one here, or none.
    BoardPoller poller(QFile::encodeName(dir.path()));
    const PollResult result = poller.Poll();
    QVERIFY(clock.elapsed() < 2000);  // a FIFO would hold the read for good
    QVERIFY(result.ok);
    QCOMPARE(result.upserts.size(), size_t(listed ? 1 : 0));
    // Without a row, front() on the empty list would be undefined behaviour, so the test ends
    // here.
    if (!listed)
        return;
    const BoardRow &row = result.upserts.front();
    QCOMPARE(row.name, QStringLiteral("私"));
    QCOMPARE(row.status.state, state);
    QCOMPARE(row.status.destination, destination);
    QCOMPARE(row.status.returnTime, back);
    // Holds for files with no stamp or no readable text as well: a listed row has a time in every
    // case.
    QVERIFY(row.updated.isValid());
}

// The away status the desktop's lock or idle time writes: an away status
// like any other (an older board reads the place as written, mark and
// all), with the mark at the place's end.
void TstStatusParse::automaticMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<StatusState>("state");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("automatic");
    // 行先: 離席中（自動）, 着席予定: empty
    const QByteArray autoPlace = QByteArray::fromHex("8D7390E63A2097A390C8928681698EA993AE816A0D0A");
    const QByteArray emptyBack = QByteArray::fromHex("928590C8975C92E83A200D0A");
    QTest::newRow("as the lock writes it") << (AwayName + autoPlace + emptyBack + PhoneOk + Stamp) << StatusState::Away
                                           << QStringLiteral("離席中（自動）") << true;
    // Without a name line the place is the file's first line, and the mark must still be found at
    // its end.
    QTest::newRow("no name line") << (autoPlace + emptyBack + PhoneOk + Stamp) << StatusState::Away
                                  << QStringLiteral("離席中（自動）") << true;
    QTest::newRow("the person's own") << WorkedExample << StatusState::Away << QStringLiteral("その辺り") << false;
    // Here the mark opens the place instead of ending it, so it counts as the person's own words
    // and stays in the destination.
    QTest::newRow("the mark not at the end")
        << (AwayName + QByteArray::fromHex("8D7390E63A2081698EA993AE816A97A390C892860D0A") + emptyBack + PhoneOk + Stamp)
        << StatusState::Away << QStringLiteral("（自動）離席中") << false;
    // The place ends in the mark, but the form is a trip; automatic is expected only for an away
    // status.
    QTest::newRow("a trip's place with the mark")
        << (QByteArray::fromHex("8E84814082CD8F6F92A3928682C582B70D0A") + autoPlace
            + QByteArray::fromHex("96BE93FA814082C982CD8F6F8ED082B582DC82B70D0A") + Stamp)
        << StatusState::Trip << QStringLiteral("離席中（自動）") << false;
}

void TstStatusParse::automaticMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(StatusState, state);
    QFETCH(QString, destination);
    QFETCH(bool, automatic);
    // Goes straight to the parser without a file, because only the text decides about the mark.
    const ParsedStatus parsed = ParseStatusBytes(bytes);
    QCOMPARE(parsed.state, state);
    QCOMPARE(parsed.destination, destination);
    QCOMPARE(parsed.automatic, automatic);
}

// A timestamp reads back to the moment it was written from, in the locales
// that write it differently, midnight (the date alone) included.
void TstStatusParse::timestampRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("when");
    // Five locales with five times each make 25 rows. 0:30 and 12:30:05 are there for the 12-hour
    // clock, where both hours are written as 12 and only AM or PM tells them apart.
    for (const char *locale : {"ja_JP", "en_US", "de_DE", "en_GB", "C"}) {
        for (const QTime &t : {QTime(4, 25, 50), QTime(0, 0, 0), QTime(12, 30, 5), QTime(0, 30, 0), QTime(23, 59, 59)}) {
            const QByteArray row = QByteArray(locale) + ' ' + t.toString(QStringLiteral("HH:mm:ss")).toLatin1();
            QTest::newRow(row.constData()) << QString::fromLatin1(locale) << QDateTime(QDate(2026, 12, 20), t);
        }
    }
}

void TstStatusParse::timestampRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, when);
    const QLocale l(locale);
    // Writes and reads under the same locale first; the second comparison below lets the Japanese
    // form meet a reader of each locale.
    QCOMPARE(ParseTimestamp(TimestampText(when, l), l), when);
    // What a Japanese desktop writes reads in any locale.
    QCOMPARE(ParseTimestamp(TimestampText(when, QLocale(QStringLiteral("ja_JP"))), l), when);
}

// The forms the office's PCs write, each read by a board of another
// locale: the Linux ones as the real writer makes them under that locale,
// the Windows ones as Windows' default short date and time give them. A
// form no table holds reads as nothing, and the row takes the file's time.
void TstStatusParse::timestampForms_data()
{
    QTest::addColumn<QString>("writer"); // the locale that writes it; "win-…" for a Windows form
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when"); // invalid: not read
    QTest::addColumn<QString>("board");

    const QDateTime evening(QDate(2026, 12, 20), QTime(18, 2, 45));
    // The fifth of January can be misread as the first of May. "05/01/2026" from en_GB and
    // "1/5/2026" from Windows en_US must both give January on boards of other locales.
    const QDateTime night(QDate(2026, 1, 5), QTime(0, 30, 5));
    const QDateTime midnight(QDate(2026, 1, 5), QTime(0, 0));
    // An invalid QDateTime is the expected answer for text that no table reads; two invalid ones
    // compare equal.
    const QDateTime none;
    const struct {
        const char *writer;
        const char *text;
        QDateTime when;
    } forms[] = {
        {"ja_JP", "2026/12/20 18:02:45", evening},
        {"ja_JP", "2026/01/05 0:30:05", night},
        {"ja_JP", "2026/01/05", midnight},
        {"C", "20 Dec 2026 18:02:45", evening},
        {"C", "5 Jan 2026 00:30:05", night},
        {"C", "5 Jan 2026", midnight},
        {"en_US", "12/20/26 6:02:45 PM", evening},
        {"en_US", "1/5/26 12:30:05 AM", night},
        {"en_US", "1/5/26", midnight},
        {"en_GB", "20/12/2026 18:02:45", evening},
        {"en_GB", "05/01/2026 00:30:05", night},
        {"en_GB", "05/01/2026", midnight},
        {"de_DE", "20.12.26 18:02:45", evening},
        {"de_DE", "05.01.26 00:30:05", night},
        {"de_DE", "05.01.26", midnight},
        {"win-ja_JP", "2026/1/5 0:30:05", night}, // Wine's yyyy/M/d
        {"win-ja_JP", "2026/1/5", midnight},
        {"win-en_US", "12/20/2026 6:02:45 PM", evening},
        {"win-en_US", "1/5/2026 12:30:05 AM", night},
        {"win-en_US", "1/5/2026", midnight},
        {"win-en_US", "12/20/2026", QDateTime(QDate(2026, 12, 20), QTime(0, 0))},
        {"win-en_GB", "20/12/2026 18:02:45", evening},
        {"win-de_DE", "20.12.2026 18:02:45", evening},
        {"win-de_DE", "05.01.2026 00:30:05", night},
        {"win-de_DE", "05.01.2026", midnight},
        {"", "きのう", none},
        {"", "2026/13/20 18:02:45", none},
        {"", "26. 12. 20. 오후 6:02:45", none}, // ko_KR: no PC of ours
        {"", "20 Dez 2026 18:02:45", none},
    };
    // 25 readable forms meet the four boards of other locales, and the four unreadable ones, whose
    // writer is empty, meet all five: 25 x 4 + 4 x 5 = 120 rows.
    for (const auto &form : forms) {
        const QString writer = QString::fromLatin1(form.writer);
        for (const char *board : {"ja_JP", "C", "en_US", "en_GB", "de_DE"}) {
            const QString locale = QString::fromLatin1(board);
            // Compares the end of the name, so "win-ja_JP" is left out under ja_JP just like
            // "ja_JP" itself.
            if (writer.endsWith(locale))
                continue;
            const QByteArray name = QByteArray(form.writer) + ' ' + form.text + " read under " + board;
            QTest::newRow(name.constData()) << writer << QString::fromUtf8(form.text) << form.when << locale;
        }
    }
}

void TstStatusParse::timestampForms()
{
    QFETCH(QString, writer);
    QFETCH(QString, text);
    QFETCH(QDateTime, when);
    QFETCH(QString, board);
    // For a Linux locale the listed text must be what TimestampText really makes, so the table
    // cannot drift from the writer. Windows forms have no writer here to compare with.
    if (!writer.isEmpty() && !writer.startsWith(QLatin1String("win-")))
        QCOMPARE(TimestampText(when, QLocale(writer)), text);
    QCOMPARE(ParseTimestamp(text, QLocale(board)), when);

    // On the board: the stamp's time, else the file's.
    const QDateTime fileTime(QDate(2026, 12, 21), QTime(7, 15));
    // The file time goes in as nanoseconds, hence milliseconds times 1,000,000. A stamp line that
    // cannot be read must still leave the state WentHome.
    const BoardRow row = MakeBoardRow(
        "私.txt", EncodeCp932(QStringLiteral("私　は\r\n帰宅しました\r\n") + text + QStringLiteral("\r\n")), false,
        fileTime.toMSecsSinceEpoch() * 1000000);
    QCOMPARE(row.status.state, StatusState::WentHome);
    QCOMPARE(row.updated, when.isValid() ? when : fileTime);
}

void TstStatusParse::timeOfDay_data()
{
    QTest::addColumn<QString>("text");
    // Minutes since midnight: "9:05" is 9 * 60 + 5 = 545. Seconds are dropped, so "15:30:00" gives
    // 930.
    QTest::addColumn<int>("minutes");  // -1: not a time of day
    QTest::newRow("H:mm") << QStringLiteral("9:05") << 9 * 60 + 5;
    QTest::newRow("HH:mm:ss") << QStringLiteral("15:30:00") << 15 * 60 + 30;
    QTest::newRow("full-width") << QStringLiteral("１４：００") << 14 * 60;
    QTest::newRow("H時") << QStringLiteral("13時") << 13 * 60;
    QTest::newRow("H時mm分") << QStringLiteral("13時45分") << 13 * 60 + 45;
    QTest::newRow("H時半") << QStringLiteral("10時半") << 10 * 60 + 30;
    QTest::newRow("午後") << QStringLiteral("午後3時") << 15 * 60;
    // Twelve in the morning is midnight, so the 12 counts as 0, whereas 午後3時 adds 12 hours and
    // gives 900.
    QTest::newRow("午前12時") << QStringLiteral("午前12時") << 0;
    QTest::newRow("PM after") << QStringLiteral("3:15 PM") << 15 * 60 + 15;
    QTest::newRow("頃") << QStringLiteral("16時頃") << 16 * 60;
    QTest::newRow("まで") << QStringLiteral("17:00まで") << 17 * 60;
    QTest::newRow("そのうち") << QStringLiteral("そのうち") << -1;
    QTest::newRow("a day") << QStringLiteral("12/24") << -1;
    QTest::newRow("25:00") << QStringLiteral("25:00") << -1;
    QTest::newRow("9:60") << QStringLiteral("9:60") << -1;
    // An hour above 12 contradicts the 午後 before it and is refused, not taken as 13:00.
    QTest::newRow("午後13時") << QStringLiteral("午後13時") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TstStatusParse::timeOfDay()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    // The function returns an optional; -1 stands for no value and cannot clash with a real
    // result, which is never negative.
    QCOMPARE(TimeOfDayMinutes(text).value_or(-1), minutes);
}

// Needs no display: the macro sets up a QCoreApplication. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstStatusParse)
#include "tst_statusparse.moc"
