/*
 * Runs the shared message store on real directories and checks its effects on the disk as well as
 * its return values. init() gives each test or row a share of its own with 佐藤's folder prepared,
 * plus a folder outside it that planted links can point to. A message passes from LeaveMessage()
 * through UnreadMessages() to MarkMessageRead() or RemoveMessage(), with the file name from the
 * listing as the handle, and RemoveOldReadMessages() later clears what was read. Failed writes
 * come from SetWriteFault(), whose setting outlasts a single call and is therefore reset around
 * each test; concurrent writers are separate processes.
 */
#include "common/messages.h"
#include "os/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <cstdio>

#include "support/fifo.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

// The store on a real folder: a message left is one file of exactly its
// bytes under a name of the form, listed, moved to read/ and removed; the
// folders' modes; the bounds; two writers at once; a failed write; and
// whatever a colleague puts into a message folder (links out of the share,
// a FIFO, folders, names and files that are no message's) is never
// followed, never waited on and never shown.

using Setup = std::function<void(const QString &share, const QString &outside)>;
// Lets a std::function be a table column, so that a row can carry the code that plants its entry.
Q_DECLARE_METATYPE(Setup)

namespace {

// 佐藤 has a prepared folder from init() on; 山田 has none until a test makes one.
const QString Sato = QStringLiteral("佐藤");
const QString Yamada = QStringLiteral("山田");

// Addressed to the person whose folder init() prepares. The fixed time gives the stamp
// 20261221-140509 that the file name checks look for, and the text is the part that varies.
Message Memo(const QString &text = QStringLiteral("明日の件で。\n以上"))
{
    Message m;
    m.to = Sato;
    m.when = QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9));
    m.from = QStringLiteral("山田商事 \"山田\", 太郎");
    m.subjects = {QStringLiteral("電話がありました"), QStringLiteral("折り返しお電話ください")};
    m.phone = QStringLiteral("03-1234-5678");
    m.text = text;
    m.taker = QStringLiteral("受付 鈴木");
    return m;
}

QString PersonDir(const QString &share, const QString &name)
{
    return share + u'/' + MessageFolderName + u'/' + name;
}

// The entries of dir, sorted, "." and ".." but hidden ones included.
QStringList Entries(const QString &dir)
{
    // Hidden brings in names with a leading dot, such as temporary files, and System brings in
    // FIFOs and broken links. Without them the checks for leftovers would pass while something was
    // still there.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Bytes(const QString &path)
{
    // A file that cannot be opened gives a marker text, so it is not mistaken for an empty file in
    // a comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A failed check in here returns from this helper and marks the test as failed, but the calling
// test goes on with its next line.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

#ifndef Q_OS_WIN
// At a name of any bytes.
void WriteRaw(const QByteArray &path, const QByteArray &bytes)
{
    // Takes the name as plain bytes. QFile would need a QString, which cannot carry a name such as
    // \x82\xff unchanged.
    FILE *f = std::fopen(path.constData(), "wb");
    QVERIFY(f);
    QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f), size_t(bytes.size()));
    QCOMPARE(std::fclose(f), 0);
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

int Mode(const QString &path)
{
    // lstat looks at a link itself and not at its target. The mask keeps the setgid and sticky
    // bits beside the permissions, and -1 for a failure equals no mode.
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
#endif

// The build may set the helper's path through a macro; without it, the helper is expected beside
// the test program.
QString Helper()
{
#ifdef MESSAGE_HELPER
    return QStringLiteral(MESSAGE_HELPER);
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/message_helper.exe");
#endif
}

// Repeats the rule for the host part of a file name, so that roundTrip() can predict it on
// whatever machine it runs: ASCII letters, digits and hyphens stay, at most 32 of them, and pc
// stands in when nothing is left.
QString PcOfThisHost()
{
    QString pc;
    for (QChar c : QSysInfo::machineHostName()) {
        // The test for ASCII is needed because isLetterOrNumber() is also true for kana and kanji.
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-'))
            pc += c;
    }
    return pc.left(32).isEmpty() ? QStringLiteral("pc") : pc.left(32);
}

// Two well-formed names with Memo()'s time stamp that differ in their hex digits, for entries
// planted by hand.
const QByteArray AName = "20261221-140509-pc-0123456789abcdef.txt";
const QByteArray BName = "20261221-140509-pc-fedcba9876543210.txt";

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Both paths are set anew by init() and lie inside dir_, which lasts as long as the test
    // object.
    QString share_;
    QString outside_;

private slots:
    void init()
    {
        // A fault left over from an earlier test would make the preparation below fail. The test
        // name and row tag form the folder name, and a slash in a tag, as in the row about read/,
        // is replaced because it would start a subfolder.
        SetWriteFault(std::nullopt);
        // A share of its own for each test; the pin holds the first.
        share_ = dir_.path() + u'/' + QString::fromLatin1(QTest::currentTestFunction()) + u'-'
                 + QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-');
        // Stands beside the share and not in it, so that whatever happens there has left the
        // share.
        outside_ = share_ + QStringLiteral("-outside");
        QVERIFY(QDir().mkpath(share_));
        QVERIFY(QDir().mkpath(outside_));
        QString error;
        // Creates 佐藤's folder with an empty read/ inside, the state the tests start from.
        QVERIFY2(PrepareOwnMessageFolder(share_, Sato, &error), qPrintable(error));
    }

    // The unlink does nothing unless a row has planted that name, and its result is ignored for
    // that reason. A file left there would keep the temporary folder from being removed.
    void cleanup()
    {
        SetWriteFault(std::nullopt);
#ifndef Q_OS_WIN
        // A name QTemporaryDir cannot spell.
        ::unlink((Native(PersonDir(share_, Sato)) + "/\x82\xff.txt").constData());
#endif
    }

    // Follows one message through its whole life: left, listed, counted, marked read and at last
    // expired, with a second one removed unread along the way. Each step builds on the folder as
    // the step before left it.
    void roundTrip()
    {
        const QString folder = PersonDir(share_, Sato);
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("read")});
        QString error;
        QVERIFY2(LeaveMessage(share_, Memo(), &error), qPrintable(error));

        // Sorted by name, and digits come before letters, so the message is the first entry and
        // read/ the second.
        const QStringList entries = Entries(folder);
        QCOMPARE(entries.size(), 2);
        const QString name = entries.at(0);
        QCOMPARE(entries.at(1), QStringLiteral("read"));
        // \A and \z tie the pattern to the whole name. The host part is escaped and the 16 hex
        // digits are left open, since they cannot be predicted.
        const QRegularExpression form(QStringLiteral("\\A20261221-140509-%1-[0-9a-f]{16}\\.txt\\z")
                                          .arg(QRegularExpression::escape(PcOfThisHost())));
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
        QCOMPARE(Bytes(folder + u'/' + name),
                 QByteArray::fromHex("50656c6d6f7269612093608cbe20310d0a88b690e63a208db293a10d0a93fa8e9e3a203230"
                                     "32362f31322f32312031343a30353a30390d0a918a8ee83a208e5293638fa48e9620228e52"
                                     "9363222c2091be98590d0a97708c8f3a209364986282aa82a082e882dc82b582bd814190dc"
                                     "82e895d482b582a89364986282ad82be82b382a20d0a9364986294d48d863a2030332d3132"
                                     "33342d353637380d0a8ef395748ed23a208ef395742097e996d80d0a967b95b63a0d0a96be"
                                     "93fa82cc8c8f82c581420d0a88c88fe30d0a"));

        QList<StoredMessage> unread;
        QVERIFY(UnreadMessages(share_, Sato, &unread, &error));
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.at(0).fileName, name.toLatin1());
        QCOMPARE(unread.at(0).message, Memo());
        QCOMPARE(MessageCounter(share_).Counts(), (QHash<QString, int>{{Sato, 1}}));

        const QDateTime readOn(QDate(2026, 12, 22), QTime(9, 0));
        QVERIFY2(MarkMessageRead(share_, Sato, name.toLatin1(), readOn, &error), qPrintable(error));
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("read")});
        // Marking moves the file into read/ and puts the day of reading in front of its old name.
        QCOMPARE(Entries(folder + QStringLiteral("/read")), QStringList{QStringLiteral("20261222-") + name});
        // The move must leave the content as it was.
        QCOMPARE(Bytes(folder + QStringLiteral("/read/20261222-") + name), ComposeMessageBytes(Memo()));
        QVERIFY(UnreadMessages(share_, Sato, &unread, &error));
        QVERIFY(unread.isEmpty());
        // A person whose folder holds no unread message is still in the result, with 0. noFolder()
        // shows the other case, where a person without a folder is missing from it.
        QCOMPARE(MessageCounter(share_).Counts(), (QHash<QString, int>{{Sato, 0}}));
        // Once only: it is no longer there to be read.
        QVERIFY(!MarkMessageRead(share_, Sato, name.toLatin1(), readOn, &error));

        QVERIFY(LeaveMessage(share_, Memo(QStringLiteral("二通目")), &error));
        QVERIFY(UnreadMessages(share_, Sato, &unread, &error));
        QCOMPARE(unread.size(), 1);
        // The name comes from the listing, as its hex digits are not known beforehand.
        QVERIFY2(RemoveMessage(share_, Sato, unread.at(0).fileName, &error), qPrintable(error));
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("read")});

        // Kept for 30 days from the day it was read.
        QCOMPARE(RemoveOldReadMessages(share_, Sato, QDateTime(QDate(2027, 1, 21), QTime(23, 59))), 0);
        // Days count, not hours: 30 days after 22 December is 21 January, which is still kept at
        // 23:59, and the message goes at midnight although it was read at 9:00.
        QCOMPARE(RemoveOldReadMessages(share_, Sato, QDateTime(QDate(2027, 1, 22), QTime(0, 0))), 1);
        QCOMPARE(Entries(folder + QStringLiteral("/read")), QStringList());
    }

    void newestFirst()
    {
        QString error;
        // Left neither in time order nor in its reverse, so the expected order cannot come from
        // the order of writing.
        const QList<QTime> times = {QTime(9, 0), QTime(17, 30), QTime(12, 0)};
        for (const QTime &t : times) {
            // The text repeats the time, which lets the order be read off the texts below.
            Message m = Memo(t.toString());
            m.when.setTime(t);
            QVERIFY2(LeaveMessage(share_, m, &error), qPrintable(error));
        }
        QList<StoredMessage> unread;
        QVERIFY(UnreadMessages(share_, Sato, &unread, &error));
        QStringList texts;
        for (const StoredMessage &m : unread)
            texts << m.message.text;
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("17:30:00"), QStringLiteral("12:00:00"), QStringLiteral("09:00:00")}));
    }

#ifndef Q_OS_WIN
    // Under umask 077 a folder made with 0775 would end up as 0700. The expected 03775 lets the
    // group write, hands the folder's group on to new entries (setgid), and lets users delete or
    // rename just their own entries (sticky).
    void folderModes()
    {
        // Whatever the umask: the mode is set after the folder is made.
        const mode_t old = ::umask(077);
        QString error;
        QVERIFY(PrepareOwnMessageFolder(share_, Yamada, &error));
        ::umask(old);
        for (const QString &path : {share_ + u'/' + MessageFolderName, PersonDir(share_, Yamada),
                                    PersonDir(share_, Yamada) + QStringLiteral("/read")})
            QCOMPARE(Mode(path), 03775);
        // Made once: a second start keeps it.
        QVERIFY(PrepareOwnMessageFolder(share_, Yamada, &error));
    }
#endif

    // Leaving a message must not create the recipient's folder: that is done by
    // PrepareOwnMessageFolder(). For the reader a missing folder is no error but an empty list.
    void noFolder()
    {
        Message m = Memo();
        m.to = Yamada;
        QString error;
        QVERIFY(!LeaveMessage(share_, m, &error));
        QCOMPARE(error, QStringLiteral(
                            "山田 さんはまだ伝言を受け取れません（Pelmoria を起動すると受け取れるようになります）"));
        QVERIFY(!QFileInfo::exists(PersonDir(share_, Yamada)));
        QList<StoredMessage> unread;
        QVERIFY(UnreadMessages(share_, Yamada, &unread, &error));
        QVERIFY(unread.isEmpty());
        QCOMPARE(MessageCounter(share_).Counts(), (QHash<QString, int>{{Sato, 0}}));
    }

    // The share itself missing is not a person without a folder.
    void noShare()
    {
        // Here reading fails as well, unlike in noFolder(). Otherwise a lost share would look like
        // an empty mailbox.
        const QString gone = share_ + QStringLiteral("-gone");
        QString error;
        QVERIFY(!LeaveMessage(gone, Memo(), &error));
        // Just the end is compared, because the text before it holds a path that changes from run
        // to run.
        QVERIFY2(
            error.endsWith(QStringLiteral("に伝言を書き込めません。\nファイルまたはディレクトリが見つかりません。")),
            qPrintable(error));
        QList<StoredMessage> unread;
        QVERIFY(!UnreadMessages(gone, Sato, &unread, &error));
        QVERIFY2(error.endsWith(QStringLiteral("を読み込めません。\nファイルまたはディレクトリが見つかりません。")),
                 qPrintable(error));
        // Counts() takes no error argument, so an unreachable share gives an empty result.
        QVERIFY(MessageCounter(gone).Counts().isEmpty());
    }

    // The store applies the form's rules itself: the same sentence comes back, and no file is left
    // in the folder.
    void refused()
    {
        Message m = Memo(QString(401, QChar(u'a')));
        QString error;
        QVERIFY(!LeaveMessage(share_, m, &error));
        QCOMPARE(error, QStringLiteral("本文は 400 文字までです（今は 401 文字です）。"));
        QCOMPARE(Entries(PersonDir(share_, Sato)), QStringList{QStringLiteral("read")});
    }

    void unreadLimit_data()
    {
        QTest::addColumn<int>("already");
        QTest::addColumn<bool>("taken");
        // With 499 there is room for one more, which makes 500; at 500 the next one is refused.
        QTest::newRow("499") << UnreadLimit - 1 << true;
        QTest::newRow("500") << UnreadLimit << false;
    }

    void unreadLimit()
    {
        QFETCH(int, already);
        QFETCH(bool, taken);
        const QString folder = PersonDir(share_, Sato);
        const QByteArray bytes = ComposeMessageBytes(Memo());
        // The loop number goes into the hex digits, so the files share a time stamp and still have
        // different names.
        for (int i = 0; i < already; ++i)
            Write(folder + u'/' + QString::fromLatin1(MessageFileName(Memo().when, QStringLiteral("pc"), quint64(i))),
                  bytes);
        // Read ones do not count.
        Write(folder + QStringLiteral("/read/20261221-") + QString::fromLatin1(AName), bytes);
        QCOMPARE(MessageCounter(share_).Counts().value(Sato), already);
        QString error;
        QCOMPARE(LeaveMessage(share_, Memo(), &error), taken);
        if (!taken)
            QCOMPARE(error, QStringLiteral("伝言が多すぎます（500件）。佐藤 さんが読むまで新しい伝言は残せません。"));
        // read/ is one entry, and a message taken is another: 499 + 2 and 500 + 1 both give 501.
        QCOMPARE(Entries(folder).size(), already + (taken ? 2 : 1));
    }

#ifndef Q_OS_WIN
    // Links, FIFOs and names of any bytes are POSIX's.
    void hostile_data()
    {
        QTest::addColumn<Setup>("setup");
        // Counting does not judge contents, so a regular file with a proper name counts even if it
        // is too large or malformed, and the number is 2 although one message is listed. Links,
        // FIFOs, folders, wrong names and empty files leave it at 1.
        QTest::addColumn<int>("counted"); // of Sato's entries, with the one real message

        const auto in = [](const QString &share, const QByteArray &name) {
            return Native(PersonDir(share, Sato)) + '/' + name;
        };
        const auto link = [](const QByteArray &target, const QByteArray &at) { QCOMPARE(::symlink(target, at), 0); };
        QTest::newRow("a link to a message outside") << Setup([=](const QString &share, const QString &outside) {
            link(Native(outside) + "/m.txt", in(share, AName));
        }) << 1;
        // Opening a FIFO for reading waits until someone writes to it, so a reader that does not
        // look at the file type first would hang here.
        QTest::newRow("a FIFO") << Setup([=](const QString &share, const QString &) {
            QCOMPARE(::mkfifo(in(share, AName).constData(), 0666), 0);
        }) << 1;
        QTest::newRow("a folder") << Setup([=](const QString &share, const QString &) {
            QVERIFY(QDir().mkdir(QFile::decodeName(in(share, AName))));
        }) << 1;
        QTest::newRow("a name that is no message's") << Setup([=](const QString &share, const QString &outside) {
            // The contents are a valid message in all three, so the name is the sole ground for
            // leaving them out: bytes that are not UTF-8, no time stamp, and hex digits in upper
            // case.
            WriteRaw(in(share, "\x82\xff.txt"), Bytes(outside + QStringLiteral("/m.txt")));
            WriteRaw(in(share, "message.txt"), Bytes(outside + QStringLiteral("/m.txt")));
            WriteRaw(in(share, "20261221-140509-pc-0123456789ABCDEF.txt"), Bytes(outside + QStringLiteral("/m.txt")));
        }) << 1;
        QTest::newRow("a file beyond 16 KiB") << Setup([=](const QString &share, const QString &) {
            // Starts with a complete message, so reading just the first part and stopping at the
            // limit would be misleading.
            Write(QFile::decodeName(in(share, AName)),
                  ComposeMessageBytes(Memo()) + QByteArray(MessageFileLimit, 'a') + "\r\n");
        }) << 2;
        // A writer may have taken the name and not filled it yet, so the file is neither listed
        // nor counted.
        QTest::newRow("an empty file: a name being taken")
            << Setup([=](const QString &share, const QString &) { WriteRaw(in(share, AName), {}); }) << 1;
        QTest::newRow("a file that is no message") << Setup([=](const QString &share, const QString &) {
            Write(QFile::decodeName(in(share, AName)), "Pelmoria 伝言 1\r\n");
        }) << 2;
        QTest::newRow("another's leftover temporary file") << Setup([=](const QString &share, const QString &outside) {
            WriteRaw(in(share, "." + AName + ".pelmoria-Ab12Cd"), Bytes(outside + QStringLiteral("/m.txt")));
        }) << 1;
        QTest::newRow("read/ a link outside") << Setup([=](const QString &share, const QString &outside) {
            const QByteArray read = in(share, "read");
            // rmdir works because read/ is still empty at this point, and the link needs the name
            // to be free.
            QCOMPARE(::rmdir(read.constData()), 0);
            link(Native(outside), read);
        }) << 1;
    }

    // A genuine message beside the hostile entry: it alone is listed and
    // counted, marked read and removed; nothing outside is read or changed.
    void hostile()
    {
        QFETCH(Setup, setup);
        QFETCH(int, counted);
        // Has a text different from Memo()'s, so a listing that followed a link would be noticed.
        // The file must exist before setup() runs, since some rows copy its bytes.
        const QByteArray outsideBytes = ComposeMessageBytes(Memo(QStringLiteral("外のファイル")));
        Write(outside_ + QStringLiteral("/m.txt"), outsideBytes);
        // Named like a message read long ago. If read/ is a link to this folder and the clearing
        // followed it, this file would be deleted.
        Write(outside_ + u'/' + QString::fromLatin1("20261222-" + AName), outsideBytes);
        setup(share_, outside_);
        QString error;
        // Comes after setup(), so the writer meets the planted entry as well.
        QVERIFY2(LeaveMessage(share_, Memo(), &error), qPrintable(error));

        const QByteArray fifo = Native(PersonDir(share_, Sato)) + '/' + AName;
        // Set up before the first call that could block on the FIFO and asked after the last of
        // them, so a call that waits is reported as a failure.
        FifoWatchdog watchdog({fifo}, std::chrono::seconds(5));
        QList<StoredMessage> unread;
        QVERIFY(UnreadMessages(share_, Sato, &unread, &error));
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.at(0).message, Memo());
        QCOMPARE(MessageCounter(share_).Counts(), (QHash<QString, int>{{ Sato, counted }}));
        // Never an entry that is no regular file, whatever its name.
        struct stat st {};
        // True in the rows where a link, a FIFO or a folder stands at this name. The name itself
        // is valid there, so the refusal has to come from the file type.
        if (::lstat(fifo.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            QVERIFY(!MarkMessageRead(share_, Sato, AName, QDateTime(QDate(2026, 12, 22), QTime(9, 0)), &error));
            QVERIFY(!RemoveMessage(share_, Sato, AName, &error));
        }
        // The date lies far beyond the 30 days, so nothing but the refusal to follow a link
        // protects the file outside.
        QCOMPARE(RemoveOldReadMessages(share_, Sato, QDateTime(QDate(2027, 6, 1), QTime(0, 0))), 0);
        QVERIFY(!watchdog.Fired());

        // Looked at before marking. With read/ linked, the move would carry the message out of the
        // share, so marking has to fail.
        const bool readLinked = QFileInfo(PersonDir(share_, Sato) + QStringLiteral("/read")).isSymLink();
        QCOMPARE(
            MarkMessageRead(share_, Sato, unread.at(0).fileName, QDateTime(QDate(2026, 12, 22), QTime(9, 0)), &error),
            !readLinked);
        // Nothing may have been added, removed or changed outside, whichever row ran.
        QCOMPARE(Entries(outside_), (QStringList{QString::fromLatin1("20261222-" + AName), QStringLiteral("m.txt")}));
        QCOMPARE(Bytes(outside_ + QStringLiteral("/m.txt")), outsideBytes);
        QCOMPARE(Bytes(outside_ + u'/' + QString::fromLatin1("20261222-" + AName)), outsideBytes);
    }

    void hostileFolders_data()
    {
        QTest::addColumn<QString>("linked"); // relative to the share
        QTest::newRow("a person's folder") << MessageFolderName + u'/' + Yamada;
        QTest::newRow("the top folder") << MessageFolderName;
    }

    // A folder of the store that is a link out of the share: refused.
    void hostileFolders()
    {
        QFETCH(QString, linked);
        const QString at = share_ + u'/' + linked;
        // The link needs a free name. removeRecursively() also returns true for a folder that does
        // not exist, which is the case for 山田 here.
        QVERIFY(QDir(at).removeRecursively());
        // The outside folder gets a complete and valid layout for both people, so a refusal can
        // have no cause other than the link.
        QVERIFY(QDir().mkpath(outside_ + QStringLiteral("/") + Yamada + QStringLiteral("/read")));
        QVERIFY(QDir().mkpath(outside_ + QStringLiteral("/") + Sato + QStringLiteral("/read")));
        const QByteArray bytes = ComposeMessageBytes(Memo());
        Write(outside_ + u'/' + Yamada + u'/' + QString::fromLatin1(AName), bytes);
        Write(outside_ + u'/' + Sato + u'/' + QString::fromLatin1(AName), bytes);
        // A link at the top replaces the folder that holds all people, so it points to outside_
        // itself; otherwise it points to one person's folder.
        const QString target = linked == MessageFolderName ? outside_ : outside_ + u'/' + Yamada;
        QCOMPARE(::symlink(Native(target).constData(), Native(at).constData()), 0);

        // A link at the top affects both people, one at 山田's folder just him.
        const QStringList people = linked == MessageFolderName ? QStringList{Yamada, Sato} : QStringList{Yamada};
        for (const QString &person : people) {
            QString error;
            Message m = Memo();
            m.to = person;
            QVERIFY(!LeaveMessage(share_, m, &error));
            // A link counts as something that is not a directory, even though its target is one.
            QVERIFY2(error.contains(QStringLiteral("パスの途中にディレクトリではないものがあります。")),
                     qPrintable(error));
            QList<StoredMessage> unread;
            QVERIFY(!UnreadMessages(share_, person, &unread, &error));
            QVERIFY(unread.isEmpty());
            QVERIFY(!MarkMessageRead(share_, person, AName, QDateTime(QDate(2026, 12, 22), QTime(9, 0)), &error));
            QVERIFY(!RemoveMessage(share_, person, AName, &error));
            QVERIFY(!PrepareOwnMessageFolder(share_, person, &error));
        }
        // 佐藤 is not checked here, because in the row that links 山田's folder his own is real and is
        // counted.
        QVERIFY(!MessageCounter(share_).Counts().contains(Yamada));
        QCOMPARE(Entries(outside_ + u'/' + Yamada), (QStringList{QString::fromLatin1(AName), QStringLiteral("read")}));
        QCOMPARE(Entries(outside_ + u'/' + Sato), (QStringList{QString::fromLatin1(AName), QStringLiteral("read")}));
    }
#endif

    // The temporary files a killed writer of this user's left: removed at
    // its next message once they are old; a fresh one may be a write under
    // way, and stays.
    void leftovers()
    {
        const QString folder = PersonDir(share_, Sato);
        const QString old = folder + u'/' + QString::fromLatin1("." + AName + ".pelmoria-Ab12Cd");
        const QString fresh = folder + u'/' + QString::fromLatin1("." + BName + ".pelmoria-Ef34Gh");
        // Just as old as the first one, but what stands between the dot and the suffix is no
        // message file name, so it must stay.
        const QString notOurs = folder + QStringLiteral("/.notes.pelmoria-Ab12Cd");
        for (const QString &path : {old, fresh, notOurs})
            Write(path, "half");
        for (const QString &path : {old, notOurs}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Two hours back. The file has to be open for its time to be set.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
        }
        QString error;
        // Leaving a message is what triggers the clearing; no separate call is made for it.
        QVERIFY(LeaveMessage(share_, Memo(), &error));
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(notOurs));
    }

    void writeFault_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("accepted");
        QTest::newRow("create") << int(WriteFault::Step::Create) << qint64(0);
        // Of the four steps this one lets bytes through: 100 are taken before the failure, which
        // leaves a partly written file to clean up.
        QTest::newRow("write, half taken") << int(WriteFault::Step::Write) << qint64(100);
        QTest::newRow("sync") << int(WriteFault::Step::Sync) << qint64(0);
        QTest::newRow("rename") << int(WriteFault::Step::Rename) << qint64(0);
    }

    // Nothing partial appears, and nothing is left behind.
    void writeFault()
    {
        QFETCH(int, step);
        QFETCH(qint64, accepted);
        WriteFault fault;
        // Ties the fault to paths that begin with 佐藤's folder.
        fault.pathPrefix = QDir::toNativeSeparators(PersonDir(share_, Sato));
        fault.step = WriteFault::Step(step);
        fault.acceptedBytes = accepted;
        // The system error for a full disk, which has to come back as the sentence checked below.
        fault.error = ENOSPC;
        SetWriteFault(fault);
        QString error;
        QVERIFY(!LeaveMessage(share_, Memo(), &error));
        QVERIFY2(error.endsWith(QStringLiteral("に伝言を書き込めません。\nディスクの空き容量が足りません。")),
                 qPrintable(error));
        // The listing includes hidden names, so this rules out a leftover temporary file as well
        // as a partial message.
        QCOMPARE(Entries(PersonDir(share_, Sato)), QStringList{QStringLiteral("read")});
    }

    // Two boards leaving messages for one person at once lose none.
    void twoWriters()
    {
        QList<QProcess *> writers;
        for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b")}) {
            auto *p = new QProcess(this);
            // Error output lands in readAll() too, so the empty output expected below means the
            // helper complained about nothing.
            p->setProcessChannelMode(QProcess::MergedChannels);
            // Asks for 50 messages whose texts are the tag and a number, such as a 1. Both
            // processes are started before either is waited for, so that their writes can overlap.
            p->start(Helper(), {share_, QStringLiteral("leave"), Sato, QStringLiteral("50"), tag});
            writers << p;
        }
        for (QProcess *p : writers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->readAll(), QByteArray());
            QCOMPARE(p->exitCode(), 0);
        }
        QList<StoredMessage> unread;
        QString error;
        QVERIFY(UnreadMessages(share_, Sato, &unread, &error));
        QSet<QString> texts;
        for (const StoredMessage &m : unread)
            texts.insert(m.message.text);
        // The count and the set of texts are both needed: with one message lost and another
        // doubled, the count would still be 100.
        QCOMPARE(unread.size(), 100);
        for (int i = 1; i <= 50; ++i) {
            QVERIFY(texts.contains(QStringLiteral("a %1").arg(i)));
            QVERIFY(texts.contains(QStringLiteral("b %1").arg(i)));
        }
        // 100 messages and read/, with no temporary file among them.
        QCOMPARE(Entries(PersonDir(share_, Sato)).size(), 101);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("name");
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        // The number 0xff is padded with zeros to 16 lower-case digits. A hyphen in the host
        // stays, so a name cannot be taken apart by simply splitting at hyphens.
        QTest::newRow("plain") << QStringLiteral("desk-1") << QByteArray("20260102-030405-desk-1-00000000000000ff.txt");
        QTest::newRow("dots, blanks and kana go")
            << QStringLiteral("受付 pc.office_1") << QByteArray("20260102-030405-pcoffice1-00000000000000ff.txt");
        QTest::newRow("nothing left") << QStringLiteral("受付")
                                      << QByteArray("20260102-030405-pc-00000000000000ff.txt");
        // Of the 40 letters, 32 remain.
        QTest::newRow("at most 32") << QString(40, QLatin1Char('x'))
                                    << "20260102-030405-" + QByteArray(32, 'x') + "-00000000000000ff.txt";
    }

    void fileNames()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, name);
        QCOMPARE(MessageFileName(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), host, 0xff), name);
        // The two kinds of names exclude each other: with a date in front, the second field has
        // eight digits where a message name has a time of six. A leading dot or an added suffix
        // also rules a name out, which keeps temporary files from passing as messages.
        QVERIFY(IsMessageFileName(name));
        QVERIFY(IsReadMessageFileName("20261222-" + name));
        QVERIFY(!IsMessageFileName("20261222-" + name));
        QVERIFY(!IsMessageFileName(name.toUpper()));
        QVERIFY(!IsMessageFileName("." + name));
        QVERIFY(!IsMessageFileName(name + ".pelmoria-Ab12Cd"));
    }
};

// Provides the QCoreApplication that Helper() needs when it asks for the program's folder.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
