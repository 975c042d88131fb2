/*
 * Checks the status texts of the board and the files they are posted to, from the wording through
 * the path and the timestamp to the final bytes. Before every test a share directory is made,
 * Settings is pointed at it and the clock is stopped at a known moment, so a whole file can be
 * compared with fixed bytes. The composing calls take the name from Settings, and the posting
 * calls take the directory from there as well. The program has its own main, because the Japanese
 * locale must be in place before Qt starts.
 */
#include "common/statusfile.h"
#include "common/textfile.h"
#include "common/timestamp.h"
#include "support/fixture.h"

#include <QDir>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives local time, as no time zone is named.
QDateTime At(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The lambda keeps its own copy of the moment, since the clock is asked long after this call has
// returned. Time then stands still until the next PinClock.
void PinClock(const QDateTime &when)
{
    SetClock([when] { return when; });
}

// The lines of the worked example (私, その辺り, そのうち) in code page 932.
const QByteArray AwayName = QByteArray::fromHex("8E84202082CD89BA8B4C82C982A282DC82B7 0D0A");   // 私  は下記にいます
// These constants include their CR LF, so an expected file is simply the sum of its lines.
const QByteArray AwayPlace = QByteArray::fromHex("8D7390E63A2082BB82CC95D382E8 0D0A");             // 行先: その辺り
const QByteArray AwayBack = QByteArray::fromHex("928590C8975C92E83A2082BB82CC82A482BF 0D0A");     // 着席予定: そのうち
// 81 40 is the full-width blank, U+3000, that opens both telephone lines.
const QByteArray PhoneOk = QByteArray::fromHex("81409364986282CD826E826A82C582B7 0D0A");          // 　電話はＯＫです
const QByteArray PhoneNg = QByteArray::fromHex("81408BD98B7D8E9E88C88A4F82CC54454C82CD826D8266 0D0A");  // 　緊急時以外のTELはＮＧ
// A full-width blank (81 40) follows the name here, while the away and at-seat lines have two
// ordinary ones (20 20). The two look alike on screen, but the bytes differ.
const QByteArray TripName = QByteArray::fromHex("8E84814082CD8F6F92A3928682C582B7 0D0A");          // 私　は出張中です
// Without a name the rest of the line remains, blank included. The away form has no such constant
// because it drops the whole line.
const QByteArray TripNoName = QByteArray::fromHex("814082CD8F6F92A3928682C582B7 0D0A");            // 　は出張中です
const QByteArray TripBack = QByteArray::fromHex("82BB82CC82A482BF814082C982CD8F6F8ED082B582DC82B7 0D0A");  // そのうち　には出社します
const QByteArray HomeName = QByteArray::fromHex("8E84814082CD 0D0A");                              // 私　は
const QByteArray HomeNoName = QByteArray::fromHex("814082CD 0D0A");                                // 　は
const QByteArray HomeDone = QByteArray::fromHex("8B4191EE82B582DC82B582BD 0D0A");                  // 帰宅しました
const QByteArray AtSeatName = QByteArray::fromHex("8E84202082CD8EA990C882C982A282DC82B7 0D0A");    // 私  は自席にいます
const QByteArray AtSeatNoName = QByteArray::fromHex("202082CD8EA990C882C982A282DC82B7 0D0A");      //   は自席にいます
// The moment that init pins, as it appears in a file: the hour has no leading zero.
const QByteArray Stamp = "2026/12/20 4:25:50\r\n";

} // namespace

// The test object is created by main, and QTest calls the private slots, pairing each _data slot
// with the test of the same name.
class TstStatusFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timestamp_data();
    void timestamp();
    void compose_data();
    void compose();
    void wentHomeAndAtSeat_data();
    void wentHomeAndAtSeat();
    void statusFilePath_data();
    void statusFilePath();
    void windowsDeviceName_data();
    void windowsDeviceName();

    void postStatusFile_data();
    void postStatusFile();
    void postStatusTwiceKeepsSecond();
    void postStatusMidnight();
    void postStatusIgnoresSharingFlag();
    void postStatusTrailingSeparator();
    void postStatusMissingDirectory();
    void postAtSeat_data();
    void postAtSeat();

private:
    QString Share() const { return fx_->Path(QStringLiteral("share")); }
    // Builds the expected place without asking StatusFilePath, so an error there cannot hide
    // itself. Qt takes "/" on Windows too.
    QString FileOf(const QString &name) const { return Share() + QLatin1Char('/') + name + QStringLiteral(".txt"); }
    // Share and FileOf reach through this pointer, so they can be used just between init and
    // cleanup.
    std::unique_ptr<BoardFixture> fx_;
};

// Runs once ahead of the rest. If it fails, QTest runs none of the test functions, which points at
// the locale instead of at a row of wrong timestamps.
void TstStatusFile::initTestCase()
{
    // main() pinned the locale; make sure it took before anything relies on it.
    QVERIFY2(QLocale::system().dateFormat(QLocale::ShortFormat) == u"yyyy/MM/dd",
             qPrintable(QLocale::system().dateFormat(QLocale::ShortFormat)));
}

void TstStatusFile::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(fx_->dir.isValid());
    // The fixture has to exist before Share can be called, and the directory before anything is
    // posted: PostStatus reports a missing one and writes no file.
    QVERIFY(QDir().mkdir(Share()));
    Settings.ikisaki_dir = Share();
    Settings.name = QStringLiteral("私");
    Settings.dir_ckeck = true;
    // The same moment as in Stamp. Tests that need another time pin the clock again.
    PinClock(At(2026, 12, 20, 4, 25, 50));
}

void TstStatusFile::cleanup()
{
    // Ends the fixture before the next init builds one; otherwise the two would overlap.
    fx_.reset();
}

// Date parts have two digits, as do minutes and seconds, but the hour is not padded: 9:05:07 on
// 2027/01/05.
void TstStatusFile::timestamp_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("early morning") << At(2026, 12, 20, 4, 25, 50) << "2026/12/20 4:25:50";
    // At exactly midnight the time is left out. The next two rows show that a single second or
    // minute brings it back, with the hour as 0.
    QTest::newRow("midnight") << At(2026, 12, 20, 0, 0, 0) << "2026/12/20";
    QTest::newRow("one second after midnight") << At(2026, 12, 20, 0, 0, 1) << "2026/12/20 0:00:01";
    QTest::newRow("one minute after midnight") << At(2026, 12, 20, 0, 1, 0) << "2026/12/20 0:01:00";
    QTest::newRow("noon") << At(2026, 12, 20, 12, 0, 0) << "2026/12/20 12:00:00";
    QTest::newRow("last second") << At(2026, 12, 20, 23, 59, 59) << "2026/12/20 23:59:59";
    QTest::newRow("padded date") << At(2027, 1, 5, 9, 5, 7) << "2027/01/05 9:05:07";
}

// Checks the text on its own and as written to a file, since PrintLine has to give a moment the
// same form.
void TstStatusFile::timestamp()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    // Names the Japanese locale outright; the call after it takes the default, which rests on the
    // environment set in main.
    QCOMPARE(TimestampText(when, QLocale(QLocale::Japanese, QLocale::Japan)), text);
    QCOMPARE(TimestampText(when), text);

    const QString path = fx_->Path(QStringLiteral("stamp.txt"));
    TextFileOut out(path);
    PrintLine(out, when);
    // The file has to be closed before it is read back, so that nothing is still waiting to be
    // written.
    QVERIFY(out.Close());
    QCOMPARE(ReadBytes(path), text.toLatin1() + "\r\n");
}

// QTest stores a plain literal as a QString, read as UTF-8, which is why the Japanese texts need
// no wrapping.
void TstStatusFile::compose_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("returnTime");
    QTest::addColumn<bool>("phoneOk");
    QTest::addColumn<bool>("trip");
    QTest::addColumn<QString>("text");

    // The lines are joined by CR LF, with none after the last. In the file that line end is there,
    // followed by the timestamp.
    QTest::newRow("worked example") << "私" << "その辺り" << "そのうち" << true << false
                                    << "私  は下記にいます\r\n行先: その辺り\r\n着席予定: そのうち\r\n\u3000電話はＯＫです";
    QTest::newRow("no calls") << "私" << "その辺り" << "そのうち" << false << false
                              << "私  は下記にいます\r\n行先: その辺り\r\n着席予定: そのうち\r\n\u3000緊急時以外のTELはＮＧ";
    // An empty name removes the first line altogether, while the trip form at the end of the table
    // keeps its line.
    QTest::newRow("no name: no name line") << "" << "その辺り" << "そのうち" << true << false
                                           << "行先: その辺り\r\n着席予定: そのうち\r\n\u3000電話はＯＫです";
    QTest::newRow("empty destination and time") << "私" << "" << "" << true << false
                                                << "私  は下記にいます\r\n行先: \r\n着席予定: \r\n\u3000電話はＯＫです";
    // Neither trimming nor quoting takes place: the blank after the label and the one in the text
    // make two in a row.
    QTest::newRow("texts taken as they are") << "私" << " 本社, 3F " << "\"15:00\"" << true << false
                                             << "私  は下記にいます\r\n行先:  本社, 3F \r\n着席予定: \"15:00\"\r\n\u3000電話はＯＫです";
    QTest::newRow("trip") << "私" << "その辺り" << "そのうち" << true << true
                          << "私\u3000は出張中です\r\n行先: その辺り\r\nそのうち\u3000には出社します";
    // The trip form has no telephone line, so the result equals the row above although phoneOk is
    // false.
    QTest::newRow("trip ignores phone") << "私" << "その辺り" << "そのうち" << false << true
                                        << "私\u3000は出張中です\r\n行先: その辺り\r\nそのうち\u3000には出社します";
    QTest::newRow("trip without name") << "" << "大阪" << "12/24" << true << true
                                       << "\u3000は出張中です\r\n行先: 大阪\r\n12/24\u3000には出社します";
}

void TstStatusFile::compose()
{
    QFETCH(QString, name);
    QFETCH(QString, destination);
    QFETCH(QString, returnTime);
    QFETCH(bool, phoneOk);
    QFETCH(bool, trip);
    QFETCH(QString, text);
    // The name is the one input that does not arrive as an argument.
    Settings.name = name;
    QCOMPARE(ComposeStatusText(destination, returnTime, phoneOk, trip), text);
}

// Without a name both texts keep their blanks, a full-width one for going home and two ordinary
// ones for the seat. The first text spans two lines, the second is a single line.
void TstStatusFile::wentHomeAndAtSeat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("wentHome");
    QTest::addColumn<QString>("atSeat");
    QTest::newRow("name") << "私" << "私\u3000は\r\n帰宅しました" << "私  は自席にいます";
    QTest::newRow("no name") << "" << "\u3000は\r\n帰宅しました" << "  は自席にいます";
}

void TstStatusFile::wentHomeAndAtSeat()
{
    QFETCH(QString, name);
    QFETCH(QString, wentHome);
    QFETCH(QString, atSeat);
    Settings.name = name;
    QCOMPARE(WentHomeText(), wentHome);
    QCOMPARE(AtSeatLine(), atSeat);
}

// Names whose status file Windows opens as a device; the names beside them
// are files.
void TstStatusFile::windowsDeviceName_data()
{
    // The rows hold a name as it would be set, sometimes with dots or blanks of its own; the
    // second column says whether it stands for a device.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device");
    for (const char *device : {"NUL", "CON", "PRN", "AUX"})
        QTest::newRow(device) << QString::fromLatin1(device) << true;
    for (int n = 1; n <= 9; ++n) {
        // The tag is built inside the call because the pointer from qPrintable is good just until
        // the end of the statement.
        QTest::newRow(qPrintable(QStringLiteral("COM%1").arg(n))) << QStringLiteral("COM%1").arg(n) << true;
        QTest::newRow(qPrintable(QStringLiteral("LPT%1").arg(n))) << QStringLiteral("LPT%1").arg(n) << true;
    }
    QTest::newRow("lower case") << "nul" << true;
    QTest::newRow("mixed case") << "Com3" << true;
    QTest::newRow("an extension") << "NUL.txt" << true;
    // What stands before the first dot decides, so con.a.b is judged as con.
    QTest::newRow("two extensions") << "con.a.b" << true;
    QTest::newRow("a dot at the end") << "AUX." << true;
    QTest::newRow("a blank at the end") << "PRN " << true;
    // Blanks between the device name and the dot are ignored, whereas a blank in front, as in "
    // NUL" below, makes it an ordinary file.
    QTest::newRow("blanks before the extension") << "lpt1  .log" << true;
    QTest::newRow("a superscript digit") << "COM\u00B9" << true;
    // The digits run from 1 to 9, and exactly one of them may follow: 0 and 10 are both outside.
    QTest::newRow("COM0") << "COM0" << false;
    QTest::newRow("COM10") << "COM10" << false;
    QTest::newRow("LPT") << "LPT" << false;
    QTest::newRow("a longer name") << "NULL" << false;
    QTest::newRow("a prefix") << "CONSOLE" << false;
    // The part before the dot is a, so the NUL behind it does not count.
    QTest::newRow("in the extension") << "a.NUL" << false;
    QTest::newRow("a blank before") << " NUL" << false;
    QTest::newRow("full-width letters") << "ＮＵＬ" << false;
    QTest::newRow("a dot at the end of a name") << "Taro." << false;
    QTest::newRow("a Japanese name") << "山田" << false;
    QTest::newRow("empty") << "" << false;
}

void TstStatusFile::windowsDeviceName()
{
    QFETCH(QString, name);
    QFETCH(bool, device);
    // Holds on all systems, since the answer depends on the text alone. The part below, built on
    // Windows, compares it with what the system does.
    QCOMPARE(IsWindowsDeviceName(name), device);
#ifdef Q_OS_WIN
    // Windows' own reading of the name: a device's file is never listed.
    // Wine takes COM¹ for a file, Windows for a port.
    if (name.isEmpty() || name.contains(QChar(0xB9)))
        return;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(name + QStringLiteral(".txt")));
    // A device may open or refuse; either way no entry appears in the directory, so the listing
    // decides and not the result of open.
    if (file.open(QIODevice::WriteOnly))
        file.close();
    QCOMPARE(QDir(dir.path()).isEmpty(), device);
#endif
}

// The paths are written with "/", and the test puts the system's separator in its place.
void TstStatusFile::statusFilePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/srv/board" << "私" << "/srv/board/私.txt";
    // A separator at the end of the directory is not noticed, so the path has two.
    QTest::newRow("separator not looked at") << "/srv/board/" << "私" << "/srv/board//私.txt";
    QTest::newRow("no name") << "/srv/board" << "" << "/srv/board/.txt";
}

void TstStatusFile::statusFilePath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    // A local copy, so it may be changed. The separator to swap is at index dir.size(): 10 for
    // /srv/board, and 11, the second slash, for /srv/board/.
    QFETCH(QString, path);
    // The "/" the table has after dir is the system's separator ("\" on
    // Windows).
    path.replace(dir.size(), 1, QDir::separator());
    Settings.ikisaki_dir = dir;
    Settings.name = name;
    QCOMPARE(StatusFilePath(), path);
    // Worked out anew at every use.
    Settings.name = QStringLiteral("x");
    // Changing the name alone must change the path, which a path remembered from the first call
    // would not do.
    QCOMPARE(StatusFilePath(), dir + QDir::separator() + QStringLiteral("x.txt"));
}

// The form column selects which text is composed; the bytes are the whole file, timestamp
// included.
void TstStatusFile::postStatusFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("phoneOk");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("worked example") << "私" << "away" << true << AwayName + AwayPlace + AwayBack + PhoneOk + Stamp;
    QTest::newRow("no calls") << "私" << "away" << false << AwayName + AwayPlace + AwayBack + PhoneNg + Stamp;
    QTest::newRow("no name") << "" << "away" << true << AwayPlace + AwayBack + PhoneOk + Stamp;
    QTest::newRow("trip") << "私" << "trip" << true << TripName + AwayPlace + TripBack + Stamp;
    QTest::newRow("trip without name") << "" << "trip" << true << TripNoName + AwayPlace + TripBack + Stamp;
    QTest::newRow("went home") << "私" << "home" << true << HomeName + HomeDone + Stamp;
    QTest::newRow("went home without name") << "" << "home" << true << HomeNoName + HomeDone + Stamp;
}

void TstStatusFile::postStatusFile()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(bool, phoneOk);
    QFETCH(QByteArray, bytes);
    Settings.name = name;
    // Any form other than home goes through ComposeStatusText, and trip differs from away just by
    // the last argument.
    const QString text = form == u"home"
                             ? WentHomeText()
                             : ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("そのうち"), phoneOk,
                                                 form == u"trip");
    PostStatus(text);
    QCOMPARE(ReadBytes(FileOf(name)).toHex(' '), bytes.toHex(' '));
    // One entry and no other, so no helper file may stay behind. Without a name the file is .txt,
    // which Unix treats as hidden, and EntriesOf has to list it all the same.
    QCOMPARE(EntriesOf(Share()), QStringList{name + QStringLiteral(".txt")});
    QVERIFY(fx_->desktop.events.isEmpty());
}

// The first post has five lines and the second three, so anything left of the longer text would
// show at the end.
void TstStatusFile::postStatusTwiceKeepsSecond()
{
    PostStatus(ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("そのうち"), true, false));
    // Moving the clock between the posts shows that the timestamp is taken at the time of posting.
    PinClock(At(2026, 12, 21, 15, 0, 0));
    PostStatus(WentHomeText());
    QCOMPARE(ReadBytes(FileOf(QStringLiteral("私"))).toHex(' '),
             (HomeName + HomeDone + "2026/12/21 15:00:00\r\n").toHex(' '));
}

// At midnight the last line of the file is the bare date. Posted this way the at-seat line does
// get a timestamp; PostAtSeat writes it without one.
void TstStatusFile::postStatusMidnight()
{
    PinClock(At(2026, 12, 20, 0, 0, 0));
    PostStatus(AtSeatLine());
    QCOMPARE(ReadBytes(FileOf(QStringLiteral("私"))).toHex(' '), (AtSeatName + "2026/12/20\r\n").toHex(' '));
}

// Turning dir_ckeck off does not hold PostStatus back, while PostAtSeat does heed the flag.
void TstStatusFile::postStatusIgnoresSharingFlag()
{
    Settings.dir_ckeck = false;
    PostStatus(WentHomeText());
    QCOMPARE(ReadBytes(FileOf(QStringLiteral("私"))), HomeName + HomeDone + Stamp);
}

// The path then has two separators in a row and must still lead to the same file in the share.
void TstStatusFile::postStatusTrailingSeparator()
{
    Settings.ikisaki_dir = Share() + QLatin1Char('/');
    PostStatus(WentHomeText());
    QCOMPARE(ReadBytes(FileOf(QStringLiteral("私"))), HomeName + HomeDone + Stamp);
    QCOMPARE(EntriesOf(Share()), QStringList{QStringLiteral("私.txt")});
}

// Posts twice into a directory that does not exist. Each post reports it anew, so a report made
// once must not silence the next.
void TstStatusFile::postStatusMissingDirectory()
{
    const QStringList before = EntriesOf(fx_->dir.path());
    Settings.ikisaki_dir = fx_->Path(QStringLiteral("absent"));
    PostStatus(WentHomeText());
    QCOMPARE(fx_->desktop.events, QStringList{"missingdir"});
    PostStatus(WentHomeText());
    QCOMPARE(fx_->desktop.events, (QStringList{"missingdir", "missingdir"}));
    QVERIFY(fx_->desktop.messages.isEmpty());
    // The directory must not be created on the way, and the text must not end up elsewhere in the
    // fixture.
    QCOMPARE(EntriesOf(fx_->dir.path()), before);
    QVERIFY(EntriesOf(Share()).isEmpty());
}

// PostAtSeat replaces a file that is already there and creates none. It needs dir_ckeck on, the
// directory and the file; the rows take these away in turn.
void TstStatusFile::postAtSeat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("dirPresent");
    QTest::addColumn<bool>("filePresent");
    QTest::addColumn<QByteArray>("after");  // empty: no file afterwards

    const QByteArray old = AwayName + AwayPlace + AwayBack + PhoneOk + Stamp;
    // The whole old text gives way to a single line without a timestamp.
    QTest::newRow("turns the file back") << "私" << true << true << true << AtSeatName;
    QTest::newRow("no name") << "" << true << true << true << AtSeatNoName;
    QTest::newRow("no file: creates nothing") << "私" << true << true << false << QByteArray();
    QTest::newRow("sharing off: file unchanged") << "私" << false << true << true << old;
    QTest::newRow("sharing off, no file") << "私" << false << true << false << QByteArray();
    QTest::newRow("directory missing") << "私" << true << false << false << QByteArray();
}

void TstStatusFile::postAtSeat()
{
    QFETCH(QString, name);
    QFETCH(bool, sharing);
    QFETCH(bool, dirPresent);
    QFETCH(bool, filePresent);
    QFETCH(QByteArray, after);

    Settings.name = name;
    Settings.dir_ckeck = sharing;
    // init has already pointed Settings at the share, so just the rows without a directory need a
    // change.
    if (!dirPresent)
        Settings.ikisaki_dir = fx_->Path(QStringLiteral("absent"));
    // Names the place in the share even when Settings points elsewhere, so a file that turned up
    // there by mistake would be found.
    const QString file = FileOf(name);
    if (filePresent)
        QVERIFY(WriteBytes(file, AwayName + AwayPlace + AwayBack + PhoneOk + Stamp));
    // Taken after the setup and right before the call, so any difference later comes from
    // PostAtSeat.
    const QStringList top = EntriesOf(fx_->dir.path());

    PostAtSeat();

    // Empty bytes stand for no file at all, not for a file of length zero.
    if (after.isEmpty()) {
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(EntriesOf(Share()).isEmpty());
    } else {
        QCOMPARE(ReadBytes(file).toHex(' '), after.toHex(' '));
        QCOMPARE(EntriesOf(Share()), QStringList{name + QStringLiteral(".txt")});
    }
    QCOMPARE(EntriesOf(fx_->dir.path()), top);
    // A missing directory passes in silence here, whereas PostStatus reports it.
    QVERIFY(fx_->desktop.events.isEmpty());
}

// The variables must be set before the QCoreApplication and before any locale is asked for, which
// a main made by a QTest macro would leave no room for.
int main(int argc, char *argv[])
{
    // Timestamps as a Japanese desktop writes them; Qt reads these itself,
    // so the glibc locale need not be installed.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    // LC_ALL takes precedence over LANG; both are set to the same value so that they cannot
    // disagree.
    qputenv("LANG", "ja_JP.UTF-8");
    QCoreApplication app(argc, argv);
    TstStatusFile test;
    // The result is 0 when all tests pass, and as the exit code it tells the caller about
    // failures.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusfile.moc"
