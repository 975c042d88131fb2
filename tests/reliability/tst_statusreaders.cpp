// One status file rewritten over and over through the real writers while
// two readers, each with its own file handle, read it whole in a loop, as
// viewers on other PCs do. Every read must be one of the four forms, byte
// for byte: never an empty file, never half of one.

#include "common/settings.h"
#include "common/statusfile.h"
#include "support/fixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// A multiple of four, so each form is written 2500 times and the last write, i = 9999 with 9999 %
// 4 = 3, is the at-seat one that the closing file comparison expects.
constexpr int Writes = 10000;
constexpr int Readers = 2;

// The expected bytes are spelled in hex, so they depend neither on this source file's encoding nor
// on the encoder the writers use.
QByteArray Line(const char *hex)
{
    return QByteArray::fromHex(hex) + "\r\n";
}

// Must agree with the clock the test sets, hour unpadded. The at-seat form carries no stamp.
const QByteArray Stamp = "2026/12/20 4:25:50\r\n";

// 私 away at その辺り until そのうち, calls fine; on a trip until 明日; gone
// home; at the seat.
const QByteArray AwayForm = Line("8E84202082CD89BA8B4C82C982A282DC82B7") + Line("8D7390E63A2082BB82CC95D382E8")
                            + Line("928590C8975C92E83A2082BB82CC82A482BF")
                            + Line("81409364986282CD826E826A82C582B7") + Stamp;
const QByteArray TripForm = Line("8E84814082CD8F6F92A3928682C582B7") + Line("8D7390E63A2082BB82CC95D382E8")
                            + Line("96BE93FA814082C982CD8F6F8ED082B582DC82B7") + Stamp;
const QByteArray WentHomeForm = Line("8E84814082CD") + Line("8B4191EE82B582DC82B582BD") + Stamp;
const QByteArray AtSeatForm = Line("8E84202082CD8EA990C882C982A282DC82B7");

// Shared by both readers, hence the atomics. Each read lands either in one perForm slot or in bad,
// so reads equals bad plus the four slots once the readers have ended. openFailures and empty are
// parts of bad; the remainder is wrong content.
struct ReaderCounts {
    std::atomic<qint64> reads{0};
    std::atomic<qint64> bad{0};
    std::atomic<qint64> perForm[4] = {0, 0, 0, 0};
    std::atomic<qint64> openFailures{0};
    std::atomic<qint64> empty{0};
    QByteArray firstBad;  // written once, by the reader that saw it first
    std::atomic<bool> badRecorded{false};
};

// Runs on a reader's thread. The file is opened anew each round, so a read sees whatever the path
// names at that moment. stop is looked at only between rounds, so a read under way is still
// finished and counted.
void ReadUntilStopped(const QString &path, const std::atomic<bool> &stop, ReaderCounts &counts)
{
    // This order gives perForm its indexes, and the printed line relies on it.
    const QByteArray forms[4] = {AwayForm, TripForm, WentHomeForm, AtSeatForm};
    while (!stop.load(std::memory_order_relaxed)) {
        QFile file(path);
        QByteArray bytes;
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened)
            bytes = file.readAll();
        counts.reads.fetch_add(1, std::memory_order_relaxed);
        int which = -1;
        // A failed open is compared with nothing and leaves which at -1, so it counts as bad.
        for (int i = 0; opened && i < 4; ++i) {
            if (bytes == forms[i]) {
                which = i;
                break;
            }
        }
        if (which >= 0) {
            counts.perForm[which].fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        counts.bad.fetch_add(1, std::memory_order_relaxed);
        if (!opened)
            counts.openFailures.fetch_add(1, std::memory_order_relaxed);
        else if (bytes.isEmpty())
            counts.empty.fetch_add(1, std::memory_order_relaxed);
        // exchange returns the old value, so just one reader sees false and may write the
        // unguarded firstBad.
        if (!counts.badRecorded.exchange(true))
            counts.firstBad = opened ? bytes : QByteArray("(could not open)");
    }
}

} // namespace

class TstStatusReaders : public QObject {
    Q_OBJECT
private slots:
    void readersSeeWholeForms();
};

void TstStatusReaders::readersSeeWholeForms()
{
    BoardFixture fx;
    const QString share = fx.Path(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(share));
    Settings.dir_ckeck = true;
    Settings.ikisaki_dir = share;
    Settings.name = QStringLiteral("私");
    // Fixed before any text is composed or posted, so every stamp is the same and whole files can
    // be compared.
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50)); });
    const QString path = StatusFilePath();

    const QString away = ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("そのうち"), true, false);
    const QString trip = ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("明日"), true, true);

    // The forms as the writers make them, before anyone reads.
    PostStatus(away);
    QCOMPARE(ReadBytes(path), AwayForm);
    PostStatus(trip);
    QCOMPARE(ReadBytes(path), TripForm);
    PostStatus(WentHomeText());
    QCOMPARE(ReadBytes(path), WentHomeForm);
    // Posted last, so the readers start on a complete file.
    PostAtSeat();
    QCOMPARE(ReadBytes(path), AtSeatForm);

    std::atomic<bool> stop{false};
    ReaderCounts counts;
    std::unique_ptr<QThread> readers[Readers];
    for (auto &reader : readers) {
        // The lambda holds references to path, stop and counts, which are declared before the
        // threads and outlive them.
        reader.reset(QThread::create([&] { ReadUntilStopped(path, stop, counts); }));
        reader->start();
    }

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Writes; ++i) {
        switch (i % 4) {
        case 0:
            PostStatus(away);
            break;
        case 1:
            PostStatus(trip);
            break;
        case 2:
            PostStatus(WentHomeText());
            break;
        default:
            PostAtSeat();
            break;
        }
    }
    // Taken before stopping, so waiting for the readers is not measured.
    const qint64 writeMs = clock.elapsed();
    // Once both waits succeed the counts are final and firstBad can be read without a lock.
    stop = true;
    for (auto &reader : readers)
        QVERIFY(reader->wait(10000));

    // Printed ahead of the checks, so the figures are there when one fails.
    std::printf("status file rewritten %d times in %lld ms by %d readers: %lld reads, %lld bad "
                "(%lld not opened, %lld empty); away %lld, trip %lld, went home %lld, at seat %lld\n",
                Writes, static_cast<long long>(writeMs), Readers, static_cast<long long>(counts.reads.load()),
                static_cast<long long>(counts.bad.load()), static_cast<long long>(counts.openFailures.load()),
                static_cast<long long>(counts.empty.load()), static_cast<long long>(counts.perForm[0].load()),
                static_cast<long long>(counts.perForm[1].load()), static_cast<long long>(counts.perForm[2].load()),
                static_cast<long long>(counts.perForm[3].load()));
    std::fflush(stdout);

    // No write may have been reported to the user as failed while readers held the file open.
    QCOMPARE(fx.desktop.messages.size(), 0);
    QVERIFY2(counts.bad == 0, qPrintable(QStringLiteral("first bad read: ") + counts.firstBad.toHex(' ')));
    // The readers really ran beside the writer: each form was read.
    for (const auto &seen : counts.perForm)
        QVERIFY(seen > 0);
    // The last write stands, with no temporary file left beside it.
    QCOMPARE(ReadBytes(path), AtSeatForm);
    QCOMPARE(EntriesOf(share), QStringList{QStringLiteral("私.txt")});
}

int main(int argc, char **argv)
{
    // Set before the application object, which takes up the locale when constructed.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QCoreApplication app(argc, argv);
    TstStatusReaders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusreaders.moc"
