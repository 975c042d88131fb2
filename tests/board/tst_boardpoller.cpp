#include "board/core/boardlive.h"
#include "board/core/boardmodel.h"
#include "board/core/boardpoller.h"
#include "common/messages.h"
#include "os/cp932.h"
#include "support/fixture.h"

#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Cp932(const QString &text)
{
    return EncodeCp932(text);
}

// As the writers replace a file: a new file renamed over the old one.
void Replace(const QString &path, const QByteArray &bytes)
{
    const QString aside = path + QStringLiteral(".new");
    QVERIFY(WriteBytes(aside, bytes));
    QCOMPARE(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
}

void SetMtime(const QString &path, qint64 ns)
{
    const timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

const BoardRow *Find(const PollResult &r, const QByteArray &name)
{
    for (const BoardRow &row : r.upserts)
        if (row.fileName == name)
            return &row;
    return nullptr;
}

// What happens to a directory's entries before a look at their names.
enum class Entries {
    Replaced,
    WrittenInPlace,
    Unchanged,
    Removed,
    New,
    SwappedForLink,
    NewLink,
    SwappedForFifo,
    SwappedForDirectory,
    NotAStatusFile,
    NewUnreadable,
    ChangedUnreadable,
    RenamedAway,
};

} // namespace

Q_DECLARE_METATYPE(Entries)

class TstBoardPoller : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyWhatChanged();
    void statusFileNames_data();
    void statusFileNames();
    void directoryLateAndGone();
    void failedReadKeepsLastGood();
    void neverHalfAReplacedFile();
    void nextPollAfter_data();
    void nextPollAfter();
    void countsUnreadMessages();
    void decidePoll_data();
    void decidePoll();
    void quietDirectoryNotListed();
    void messagesReachQuietBoard();
    void pollNames_data();
    void pollNames();
};

// The first poll reads every file; an idle poll reads none; a replaced
// file (new inode, even with the same size and time), a file rewritten in
// place, a new file and a removed one are each seen once.
void TstBoardPoller::readsOnlyWhatChanged()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("山田.txt"));
    const QString b = dir.filePath(QStringLiteral("佐藤.txt"));
    QVERIFY(WriteBytes(a, Cp932(QStringLiteral("山田  は自席にいます\r\n"))));
    QVERIFY(WriteBytes(b, Cp932(QStringLiteral("佐藤  は自席にいます\r\n"))));
    BoardPoller poller(QFile::encodeName(dir.path()));

    PollResult r = poller.Poll();
    QVERIFY(r.ok);
    QCOMPARE(r.reads, 2);
    QCOMPARE(r.upserts.size(), size_t(2));

    r = poller.Poll();
    QCOMPARE(r.reads, 0);
    QVERIFY(r.upserts.empty());
    QVERIFY(r.removed.empty());

    // Same size, same time, another inode: still a change.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(a).constData(), &before), 0);
    Replace(a, Cp932(QStringLiteral("山田　は\r\n帰宅しました\r\n")).left(int(before.st_size)));
    SetMtime(a, qint64(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec);
    r = poller.Poll();
    QCOMPARE(r.reads, 1);
    QCOMPARE(r.upserts.size(), size_t(1));
    QCOMPARE(r.upserts[0].name, QStringLiteral("山田"));

    // In place, another size.
    QVERIFY(WriteBytes(b, Cp932(QStringLiteral("佐藤　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n"))));
    r = poller.Poll();
    QCOMPARE(r.reads, 1);
    QCOMPARE(r.upserts[0].status.state, StatusState::WentHome);

    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("私.txt")), Cp932(QStringLiteral("私  は自席にいます\r\n"))));
    QVERIFY(QFile::remove(a));
    r = poller.Poll();
    QCOMPARE(r.reads, 1);
    QVERIFY(Find(r, QFile::encodeName(QStringLiteral("私.txt"))));
    QCOMPARE(r.removed.size(), size_t(1));
    QCOMPARE(r.removed[0], QFile::encodeName(QStringLiteral("山田.txt")));

    r = poller.Poll();
    QCOMPARE(r.reads, 0);
}

// Which names are status files, and the name each shows: "*.txt" in any
// letter case, hidden ones and the empty name included, names in code page
// 932 opened by their bytes.
void TstBoardPoller::statusFileNames_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("name");
    QTest::newRow("utf-8") << QByteArray("\xE7\xA7\x81.txt") << true << QStringLiteral("私");
    QTest::newRow("code page 932") << QByteArray("\x8E\x84.txt") << true << QStringLiteral("私");
    QTest::newRow("upper case") << QByteArray("TANAKA.TXT") << true << QStringLiteral("TANAKA");
    QTest::newRow("empty name") << QByteArray(".txt") << true << QString();
    QTest::newRow("hidden") << QByteArray(".ghost.txt") << true << QStringLiteral(".ghost");
    QTest::newRow("backup") << QByteArray("x.txt~") << false << QString();
    QTest::newRow("other kind") << QByteArray("notes.log") << false << QString();
    QTest::newRow("no stem dot") << QByteArray("txt") << false << QString();
}

void TstBoardPoller::statusFileNames()
{
    QFETCH(QByteArray, fileName);
    QFETCH(bool, listed);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + fileName;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    const QByteArray bytes = Cp932(QStringLiteral("私  は自席にいます\r\n"));
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const auto unlink = qScopeGuard([&path] { ::unlink(path.constData()); });

    BoardPoller poller(QFile::encodeName(dir.path()));
    const PollResult r = poller.Poll();
    QCOMPARE(r.upserts.size(), size_t(listed ? 1 : 0));
    if (listed) {
        QCOMPARE(r.upserts[0].name, name);
        QCOMPARE(r.upserts[0].status.state, StatusState::AtSeat);
    }
}

// A share that mounts late: nothing, then its files; a share that goes
// keeps the rows it had (no removals) until it can be read again.
void TstBoardPoller::directoryLateAndGone()
{
    QTemporaryDir parent;
    const QString share = parent.filePath(QStringLiteral("share"));
    BoardPoller poller(QFile::encodeName(share));
    PollResult r = poller.Poll();
    QVERIFY(!r.ok);
    QCOMPARE(r.error, ENOENT);

    QVERIFY(QDir().mkdir(share));
    QVERIFY(WriteBytes(share + QStringLiteral("/私.txt"), Cp932(QStringLiteral("私  は自席にいます\r\n"))));
    r = poller.Poll();
    QVERIFY(r.ok);
    QCOMPARE(r.upserts.size(), size_t(1));

    QVERIFY(QDir(share).removeRecursively());
    r = poller.Poll();
    QVERIFY(!r.ok);
    QVERIFY(r.removed.empty());
}

// A read that fails (the share hiccups) brings no row change: the row keeps
// its last good content, and the file is read again at the next poll.
void TstBoardPoller::failedReadKeepsLastGood()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("私.txt"));
    QVERIFY(WriteBytes(path, Cp932(QStringLiteral("私  は自席にいます\r\n"))));
    bool failing = false;
    int reads = 0;
    BoardPoller poller(QFile::encodeName(dir.path()), [&](const QByteArray &p, qint64 max) {
        ++reads;
        if (!failing)
            return ReadRegularFile(p, max);
        ReadResult r;
        r.outcome = ReadOutcome::Unreadable;
        r.error = EIO;
        return r;
    });
    QCOMPARE(poller.Poll().upserts.size(), size_t(1));

    Replace(path, Cp932(QStringLiteral("私　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n")));
    failing = true;
    PollResult r = poller.Poll();
    QVERIFY(r.upserts.empty());
    QVERIFY(r.removed.empty());
    r = poller.Poll();  // tried again, still failing
    QVERIFY(r.upserts.empty());
    QCOMPARE(reads, 3);

    failing = false;
    r = poller.Poll();
    QCOMPARE(r.upserts.size(), size_t(1));
    QCOMPARE(r.upserts[0].status.state, StatusState::WentHome);
    QCOMPARE(poller.Poll().reads, 0);
}

// A writer replaces the file again and again, as the main program does;
// every poll meanwhile reads one whole form or the other, never a part.
void TstBoardPoller::neverHalfAReplacedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("私.txt"));
    const QByteArray forms[] = {Cp932(QStringLiteral("私  は自席にいます\r\n")),
                                Cp932(QStringLiteral("私  は下記にいます\r\n行先: 会議室\r\n着席予定: 15:00\r\n"
                                                     "　電話はＯＫです\r\n2026/12/20 9:00:00\r\n"))};
    QVERIFY(WriteBytes(path, forms[0]));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(forms[i % 2]);
                file.commit();
            }
        }
        done = true;
    });
    BoardPoller poller(QFile::encodeName(dir.path()));
    int polls = 0, rows = 0, bad = 0;
    while (!done) {
        const PollResult r = poller.Poll();
        ++polls;
        for (const BoardRow &row : r.upserts) {
            ++rows;
            if (row.status.state != StatusState::AtSeat && row.status.state != StatusState::Away)
                ++bad;
        }
    }
    writer.join();
    qInfo("%d polls, %d rows read, %d not whole", polls, rows, bad);
    QVERIFY(rows > 1);
    QCOMPARE(bad, 0);
}

// The next poll after the end of the last: the interval, or twice a slow
// poll's length, five times where every poll must list.
void TstBoardPoller::nextPollAfter_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("lastPoll");
    QTest::addColumn<bool>("stampTells");
    QTest::addColumn<int>("next");
    QTest::newRow("a quick poll") << 2000 << qint64(12) << true << 2000;
    QTest::newRow("half the interval") << 2000 << qint64(1000) << true << 2000;
    QTest::newRow("a share's slow poll") << 2000 << qint64(7000) << true << 14000;
    QTest::newRow("days long") << 2000 << (qint64(1) << 40) << true << std::numeric_limits<int>::max();
    QTest::newRow("no stamp, quick") << 2000 << qint64(400) << false << 2000;
    QTest::newRow("no stamp, slow") << 2000 << qint64(7000) << false << 35000;
    QTest::newRow("no stamp, days long") << 2000 << (qint64(1) << 40) << false << std::numeric_limits<int>::max();
}

void TstBoardPoller::nextPollAfter()
{
    QFETCH(int, interval);
    QFETCH(qint64, lastPoll);
    QFETCH(bool, stampTells);
    QFETCH(int, next);
    QCOMPARE(NextPollMs(interval, lastPoll, stampTells), next);
}

// Each poll counts everyone's unread messages: the rows read carry their
// count, and a count that changes without the status file reaches the
// model's row all the same; a person without a message folder has -1, and
// a message folder that is no folder leaves the status poll as it was.
void TstBoardPoller::countsUnreadMessages()
{
    QTemporaryDir dir;
    const QString share = dir.path();
    for (const QString &name : {QStringLiteral("山田"), QStringLiteral("佐藤"), QStringLiteral("鈴木")})
        QVERIFY(WriteBytes(share + QLatin1Char('/') + name + QStringLiteral(".txt"),
                           Cp932(name + QStringLiteral("  は自席にいます\r\n"))));
    QString error;
    QVERIFY2(PrepareOwnMessageFolder(share, QStringLiteral("山田"), &error), qPrintable(error));
    QVERIFY2(PrepareOwnMessageFolder(share, QStringLiteral("佐藤"), &error), qPrintable(error));
    const auto leave = [&share](const QString &to, int second) {
        Message m;
        m.to = to;
        m.when = QDateTime(QDate(2026, 12, 21), QTime(10, 0, second));
        m.subjects = QStringList{MessageForms::Subjects[0]};
        m.taker = QStringLiteral("受付");
        QString why;
        QVERIFY2(LeaveMessage(share, m, &why), qPrintable(why));
    };
    leave(QStringLiteral("山田"), 1);
    leave(QStringLiteral("山田"), 2);

    BoardPoller poller(QFile::encodeName(share));
    BoardModel model;
    PollResult r = poller.Poll();
    QVERIFY(r.ok);
    const QHash<QString, int> first{{QStringLiteral("山田"), 2}, {QStringLiteral("佐藤"), 0}};
    QCOMPARE(r.unreadMessages, std::optional(first));
    QCOMPARE(Find(r, QFile::encodeName(QStringLiteral("山田.txt")))->unreadMessages, 2);
    QCOMPARE(Find(r, QFile::encodeName(QStringLiteral("佐藤.txt")))->unreadMessages, 0);
    QCOMPARE(Find(r, QFile::encodeName(QStringLiteral("鈴木.txt")))->unreadMessages, -1);
    model.Apply(std::move(r), QDateTime(QDate(2026, 12, 21), QTime(10, 1)));

    leave(QStringLiteral("佐藤"), 3);
    r = poller.Poll();
    QCOMPARE(r.reads, 0);
    QCOMPARE(r.unreadMessages.value_or(QHash<QString, int>()).value(QStringLiteral("佐藤")), 1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.Apply(std::move(r), QDateTime(QDate(2026, 12, 21), QTime(10, 1)));
    const int sato = model.RowOf(QFile::encodeName(QStringLiteral("佐藤.txt")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), model.index(sato, BoardModel::MessagesColumn));
    QCOMPARE(model.Rows()[size_t(sato)].unreadMessages, 1);
    QCOMPARE(model.CellText(sato, BoardModel::MessagesColumn), QStringLiteral("1"));

    // Nothing new: no change to announce.
    r = poller.Poll();
    model.Apply(std::move(r), QDateTime(QDate(2026, 12, 21), QTime(10, 1)));
    QCOMPARE(changed.size(), 1);

    // A look at one name: its row has the last poll's count, and the
    // others' counts stay as they are.
    QVERIFY(WriteBytes(share + QStringLiteral("/佐藤.txt"), Cp932(QStringLiteral("佐藤　は\r\n帰宅しました\r\n"))));
    r = poller.PollNames({QFile::encodeName(QStringLiteral("佐藤.txt"))});
    QCOMPARE(r.upserts.size(), size_t(1));
    QCOMPARE(r.upserts[0].unreadMessages, 1);
    QVERIFY(!r.unreadMessages);
    model.Apply(std::move(r), QDateTime(QDate(2026, 12, 21), QTime(10, 1)));
    QCOMPARE(model.Rows()[size_t(sato)].unreadMessages, 1);
    QCOMPARE(model.Rows()[size_t(model.RowOf(QFile::encodeName(QStringLiteral("山田.txt"))))].unreadMessages, 2);

    QVERIFY(QDir(share + QLatin1Char('/') + MessageFolderName).removeRecursively());
    QVERIFY(WriteBytes(share + QLatin1Char('/') + MessageFolderName, QByteArray("not a folder")));
    r = poller.Poll();
    QVERIFY(r.ok);
    QCOMPARE(r.unreadMessages, std::optional(QHash<QString, int>()));
    model.Apply(std::move(r), QDateTime(QDate(2026, 12, 21), QTime(10, 1)));
    QCOMPARE(model.rowCount(), 3);
    for (const BoardRow &row : model.Rows())
        QCOMPARE(row.unreadMessages, -1);
}

void TstBoardPoller::decidePoll_data()
{
    QTest::addColumn<PollGate>("gate");
    QTest::addColumn<std::optional<FileStamp>>("now");
    QTest::addColumn<PollWork>("work");
    const FileStamp a{1, 2, 4096, 1000};
    const FileStamp b{1, 2, 4096, 2000};
    const FileStamp unknown{1, 2, 0, 0};
    const auto gate = [](std::optional<FileStamp> last, bool settled, qint64 sinceFresh, bool retry = false) {
        return PollGate{last, settled, sinceFresh, retry};
    };
    QTest::newRow("first poll") << gate({}, false, -1) << std::optional(a) << PollWork::ListFresh;
    QTest::newRow("quiet, settled") << gate(a, true, 1000) << std::optional(a) << PollWork::Skip;
    QTest::newRow("quiet, not yet a tick after") << gate(a, false, 1000) << std::optional(a) << PollWork::List;
    QTest::newRow("stamp changed") << gate(a, true, 1000) << std::optional(b) << PollWork::List;
    QTest::newRow("a read to try again") << gate(a, true, 1000, true) << std::optional(a) << PollWork::List;
    QTest::newRow("no stamp") << gate({}, true, 1000) << std::optional<FileStamp>() << PollWork::List;
    QTest::newRow("a stamp telling nothing") << gate(unknown, true, 1000) << std::optional(unknown) << PollWork::List;
    QTest::newRow("the safety net's time") << gate(a, true, 30000) << std::optional(a) << PollWork::ListFresh;
}

void TstBoardPoller::decidePoll()
{
    QFETCH(PollGate, gate);
    QFETCH(std::optional<FileStamp>, now);
    QFETCH(PollWork, work);
    QCOMPARE(DecidePoll(gate, now, 30000), work);
}

// A directory whose stamp stays is not listed, so a file written in place
// waits for a listing: one a change notice asks for, or the safety net's.
// A file replaced, as the writers do, gives the directory a new stamp and
// is seen at the next poll. (The directory's time is set by hand: a
// change within the file system's tick would keep it.)
void TstBoardPoller::quietDirectoryNotListed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("私.txt"));
    QVERIFY(WriteBytes(path, Cp932(QStringLiteral("私  は自席にいます\r\n"))));
    SetMtime(dir.path(), 1000000000);
    BoardPoller poller(QFile::encodeName(dir.path()));
    poller.SetStampTick(0); // the first listing settles the stamp
    QCOMPARE(poller.Poll().reads, 1);
    PollResult r = poller.Poll();
    QVERIFY(r.ok);
    QVERIFY(!r.listed);

    QVERIFY(WriteBytes(path, Cp932(QStringLiteral("私　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n"))));
    SetMtime(dir.path(), 1000000000);
    QCOMPARE(poller.Poll().reads, 0);
    r = poller.Poll(BoardPoller::Look::List);
    QCOMPARE(r.reads, 1);
    QCOMPARE(r.upserts[0].status.state, StatusState::WentHome);

    Replace(path, Cp932(QStringLiteral("私  は自席にいます\r\n")));
    SetMtime(dir.path(), 2000000000);
    r = poller.Poll();
    QCOMPARE(r.reads, 1);
    QCOMPARE(r.upserts[0].status.state, StatusState::AtSeat);

    QVERIFY(!poller.Poll().listed);
    QVERIFY(WriteBytes(path, Cp932(QStringLiteral("私　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n"))));
    SetMtime(dir.path(), 2000000000);
    poller.SetFreshEvery(0);
    QCOMPARE(poller.Poll().reads, 1);
}

// Every change of a count of unread messages moves the share's time, so
// a board that skips quiet polls counts again at its next poll.
void TstBoardPoller::messagesReachQuietBoard()
{
    QTemporaryDir dir;
    const QString share = dir.path();
    const QString me = QStringLiteral("私");
    QVERIFY(WriteBytes(share + QStringLiteral("/私.txt"), Cp932(QStringLiteral("私  は自席にいます\r\n"))));
    const auto quiet = [&share] { SetMtime(share, 1000000000); };
    quiet();
    BoardPoller poller(QFile::encodeName(share));
    poller.SetStampTick(0);
    QVERIFY(poller.Poll().listed);
    QVERIFY(!poller.Poll().listed);
    const auto count = [&poller, &me] {
        const PollResult r = poller.Poll();
        return r.listed && r.unreadMessages ? r.unreadMessages->value(me, -1) : -2;
    };

    QString error;
    QVERIFY2(PrepareOwnMessageFolder(share, me, &error), qPrintable(error));
    QCOMPARE(count(), 0);
    quiet();
    QCOMPARE(count(), 0); // the time set back is a change too
    QVERIFY(!poller.Poll().listed);
    Message m;
    m.to = me;
    m.when = QDateTime(QDate(2026, 12, 21), QTime(10, 0));
    m.subjects = QStringList{MessageForms::Subjects[0]};
    QVERIFY2(LeaveMessage(share, m, &error), qPrintable(error));
    QCOMPARE(count(), 1);
    QVERIFY(!poller.Poll().listed);
    QList<StoredMessage> unread;
    QVERIFY2(UnreadMessages(share, me, &unread, &error), qPrintable(error));
    QCOMPARE(unread.size(), 1);
    QVERIFY2(MarkMessageRead(share, me, unread[0].fileName, m.when, &error), qPrintable(error));
    QCOMPARE(count(), 0);
    QVERIFY(!poller.Poll().listed);
    QVERIFY2(LeaveMessage(share, m, &error), qPrintable(error));
    QCOMPARE(count(), 1);
    QVERIFY2(UnreadMessages(share, me, &unread, &error), qPrintable(error));
    QVERIFY2(RemoveMessage(share, me, unread[0].fileName, &error), qPrintable(error));
    QCOMPARE(count(), 0);
    // Nothing of the touches is left behind.
    QCOMPARE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{MessageFolderName, QStringLiteral("私.txt")}));
}

// A look at named entries alone, by the whole poll's rules: a changed
// file read, an unchanged one not, a removed one gone, a link, a FIFO or a
// directory in a file's place gone and never opened, a name that is no
// status file passed over, an unreadable new file shown and a changed one
// kept as it was. The next whole poll then finds nothing more than the
// look left to it. A look beside a running poll (PeekNames) before it
// finds the same and leaves the poller as it was.
void TstBoardPoller::pollNames_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("names");      // the notice's
    QTest::addColumn<QStringList>("read");       // the files opened
    QTest::addColumn<QStringList>("upserts");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("pollReadsAfter");
    const QString yamada = QStringLiteral("山田.txt");
    const QString sato = QStringLiteral("佐藤.txt");
    const QString suzuki = QStringLiteral("鈴木.txt");
    const QStringList none;
    QTest::newRow("replaced") << Entries::Replaced << QStringList{yamada, yamada + QStringLiteral(".new")}
                              << QStringList{yamada} << QStringList{yamada} << none << 0;
    QTest::newRow("written in place") << Entries::WrittenInPlace << QStringList{yamada} << QStringList{yamada}
                                      << QStringList{yamada} << none << 0;
    QTest::newRow("unchanged") << Entries::Unchanged << QStringList{yamada, sato} << none << none << none << 0;
    QTest::newRow("removed") << Entries::Removed << QStringList{yamada} << none << none << QStringList{yamada} << 0;
    QTest::newRow("new") << Entries::New << QStringList{suzuki} << QStringList{suzuki} << QStringList{suzuki} << none
                         << 0;
    QTest::newRow("swapped for a link") << Entries::SwappedForLink << QStringList{yamada} << none << none
                                        << QStringList{yamada} << 0;
    QTest::newRow("a new link") << Entries::NewLink << QStringList{suzuki} << none << none << none << 0;
    QTest::newRow("swapped for a FIFO") << Entries::SwappedForFifo << QStringList{yamada} << none << none
                                        << QStringList{yamada} << 0;
    QTest::newRow("swapped for a directory") << Entries::SwappedForDirectory << QStringList{yamada} << none << none
                                             << QStringList{yamada} << 0;
    QTest::newRow("not a status file") << Entries::NotAStatusFile << QStringList{QStringLiteral("notes.log")} << none
                                       << none << none << 0;
    QTest::newRow("new, unreadable") << Entries::NewUnreadable << QStringList{suzuki} << QStringList{suzuki}
                                     << QStringList{suzuki} << none << 1;
    QTest::newRow("changed, unreadable") << Entries::ChangedUnreadable << QStringList{yamada} << QStringList{yamada}
                                         << none << none << 1;
    QTest::newRow("renamed away") << Entries::RenamedAway << QStringList{yamada, suzuki} << QStringList{suzuki}
                                  << QStringList{suzuki} << QStringList{yamada} << 0;
}

void TstBoardPoller::pollNames()
{
    QFETCH(Entries, entries);
    QFETCH(QStringList, names);
    QFETCH(QStringList, read);
    QFETCH(QStringList, upserts);
    QFETCH(QStringList, removed);
    QFETCH(int, pollReadsAfter);
    QTemporaryDir dir;
    const QString yamada = dir.filePath(QStringLiteral("山田.txt"));
    const QString suzuki = dir.filePath(QStringLiteral("鈴木.txt"));
    QVERIFY(WriteBytes(yamada, Cp932(QStringLiteral("山田  は自席にいます\r\n"))));
    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("佐藤.txt")), Cp932(QStringLiteral("佐藤  は自席にいます\r\n"))));
    QStringList opened;
    bool failing = false;
    BoardPoller poller(QFile::encodeName(dir.path()), [&](const QByteArray &path, qint64 max) {
        opened << QFileInfo(QFile::decodeName(path)).fileName();
        if (!failing)
            return ReadRegularFile(path, max);
        ReadResult r;
        r.outcome = ReadOutcome::Unreadable;
        r.error = EACCES;
        return r;
    });
    QCOMPARE(poller.Poll().upserts.size(), size_t(2));
    opened.clear();

    const QByteArray home = Cp932(QStringLiteral("山田　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n"));
    const QByteArray yamadaPath = QFile::encodeName(yamada);
    switch (entries) {
    case Entries::Replaced:
        Replace(yamada, home);
        break;
    case Entries::WrittenInPlace:
        QVERIFY(WriteBytes(yamada, home));
        break;
    case Entries::Unchanged:
        break;
    case Entries::Removed:
        QVERIFY(QFile::remove(yamada));
        break;
    case Entries::New:
        QVERIFY(WriteBytes(suzuki, Cp932(QStringLiteral("鈴木  は自席にいます\r\n"))));
        break;
    case Entries::SwappedForLink:
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("elsewhere")), home));
        QVERIFY(QFile::remove(yamada));
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), yamada));
        break;
    case Entries::NewLink:
        QVERIFY(QFile::link(QStringLiteral("山田.txt"), suzuki));
        break;
    case Entries::SwappedForFifo:
        QVERIFY(QFile::remove(yamada));
        QCOMPARE(::mkfifo(yamadaPath.constData(), 0644), 0);
        break;
    case Entries::SwappedForDirectory:
        QVERIFY(QFile::remove(yamada));
        QVERIFY(QDir().mkdir(yamada));
        break;
    case Entries::NotAStatusFile:
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("notes.log")), home));
        break;
    case Entries::NewUnreadable:
        QVERIFY(WriteBytes(suzuki, Cp932(QStringLiteral("鈴木  は自席にいます\r\n"))));
        failing = true;
        break;
    case Entries::ChangedUnreadable:
        Replace(yamada, home);
        failing = true;
        break;
    case Entries::RenamedAway:
        QVERIFY(QFile::rename(yamada, suzuki));
        break;
    }

    std::vector<QByteArray> told;
    for (const QString &name : names)
        told.push_back(QFile::encodeName(name));
    // A look beside a poll first: what it finds, and the poller as it was.
    const PollResult peek = poller.PeekNames(told);
    QVERIFY(peek.ok);
    QStringList peeked, peekGone;
    for (const BoardRow &row : peek.upserts)
        peeked << QFile::decodeName(row.fileName);
    for (const QByteArray &name : peek.removed)
        peekGone << QFile::decodeName(name);
    for (const QString &name : upserts)
        QCOMPARE(peeked.contains(name), !failing);
    for (const QString &name : removed)
        QVERIFY(peekGone.contains(name));
    opened.clear();

    const PollResult r = poller.PollNames(told);
    QVERIFY(r.ok);
    QCOMPARE(opened, read);
    QCOMPARE(r.reads, int(read.size()));
    QStringList rows, gone;
    for (const BoardRow &row : r.upserts)
        rows << QFile::decodeName(row.fileName);
    for (const QByteArray &name : r.removed)
        gone << QFile::decodeName(name);
    QCOMPARE(rows, upserts);
    QCOMPARE(gone, removed);
    QVERIFY(!r.unreadMessages);
    if (entries == Entries::NewUnreadable)
        QVERIFY(!r.upserts[0].readable);

    // The failed read again, else nothing.
    failing = false;
    const PollResult after = poller.Poll();
    QCOMPARE(after.reads, pollReadsAfter);
    QCOMPARE(int(after.upserts.size()), pollReadsAfter);
    QVERIFY(after.removed.empty());
}

QTEST_GUILESS_MAIN(TstBoardPoller)
#include "tst_boardpoller.moc"
