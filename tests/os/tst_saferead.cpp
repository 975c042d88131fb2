/*
 * Checks what ReadRegularFile gives for the kinds of entry a directory can hold, how it treats its
 * size bound, and that it takes a name as raw bytes. initTestCase makes the entries once, in a
 * directory all the tests share, so a test may add files but must leave those as they are. Each
 * entry is read twice, first without and then with links followed, and the table holds an expected
 * outcome for both.
 */
#include "os/saferead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestSafeRead : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString At(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }
    void Write(const char *name, const QByteArray &bytes)
    {
        QFile f(At(name));
        // A failed check returns from this helper only, but QTest still marks the running test as
        // failed; in initTestCase that keeps the other tests from running.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        Write("plain.txt", "abc\r\n");
        Write("secret", "not for the share");
        QVERIFY(QFile::link(At("secret"), At("link.txt")));
        // A link can be made to a name that does not exist, which gives the dangling case.
        QVERIFY(QFile::link(At("nowhere"), At("dangling.txt")));
        QCOMPARE(::mkfifo(QFile::encodeName(At("fifo.txt")).constData(), 0600), 0);
        QVERIFY(QFile::link(At("fifo.txt"), At("fifo-link.txt")));
        QVERIFY(QDir(dir_.path()).mkdir("dir.txt"));
    }

    // A FIFO with no writer would block a plain open for good; a link is
    // never followed, whatever it points at, unless the reader follows
    // links, and then only to a regular file.
    void outcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("followed");
        QTest::addColumn<QByteArray>("bytes");
        // Held as int, so that the columns need no meta-type declaration for ReadOutcome.
        const int ok = int(ReadOutcome::Ok), missing = int(ReadOutcome::Missing), other = int(ReadOutcome::NotRegular);
        QTest::newRow("regular") << "plain.txt" << ok << ok << QByteArray("abc\r\n");
        QTest::newRow("missing") << "gone.txt" << missing << missing << QByteArray();
        // The bytes are the target's and are expected only from the read that follows links.
        QTest::newRow("link") << "link.txt" << other << ok << QByteArray("not for the share");
        // The link itself exists, so the plain read finds something that is not a regular file;
        // following it leads to nothing, hence Missing.
        QTest::newRow("dangling link") << "dangling.txt" << other << missing << QByteArray();
        QTest::newRow("link to a fifo") << "fifo-link.txt" << other << other << QByteArray();
        QTest::newRow("fifo") << "fifo.txt" << other << other << QByteArray();
        QTest::newRow("directory") << "dir.txt" << other << other << QByteArray();
    }
    void outcomes()
    {
        QFETCH(QString, name);
        QFETCH(int, outcome);
        QFETCH(int, followed);
        QFETCH(QByteArray, bytes);
        const ReadResult r = ReadRegularFile(dir_.filePath(name), 1024);
        QCOMPARE(int(r.outcome), outcome);
        // An outcome other than Ok must come without bytes, so a caller that overlooks the outcome
        // still gets nothing of the target.
        QCOMPARE(r.bytes, outcome == int(ReadOutcome::Ok) ? bytes : QByteArray());
        const ReadResult f = ReadRegularFile(dir_.filePath(name), 1024, Links::Followed);
        QCOMPARE(int(f.outcome), followed);
        QCOMPARE(f.bytes, followed == int(ReadOutcome::Ok) ? bytes : QByteArray());
    }

    void truncatesAtTheBound()
    {
        Write("long.txt", QByteArray(100, 'x'));
        ReadResult r = ReadRegularFile(At("long.txt"), 100);
        // 100 bytes under a bound of 100 are a whole file, not a cut one. With a bound of 99 the
        // same file loses a byte and must say so, so a full buffer alone is no sign of truncation.
        QCOMPARE(r.bytes.size(), 100);
        QVERIFY(!r.truncated);
        r = ReadRegularFile(At("long.txt"), 99);
        QCOMPARE(r.bytes.size(), 99);
        QVERIFY(r.truncated);
    }

    // Shift_JIS bytes in a name, as another client may write them.
    void nameThatIsNotUtf8()
    {
        // The path is joined as bytes, because a QString would be encoded anew on its way to the
        // system and name another file.
        const QByteArray native = QFile::encodeName(dir_.path()) + "/\x8e\x52\x93\x63.txt";
        FILE *f = std::fopen(native.constData(), "wb");
        QVERIFY(f);
        std::fputs("yamada", f);
        std::fclose(f);
        const ReadResult r = ReadRegularFile(native, 64);
        QCOMPARE(int(r.outcome), int(ReadOutcome::Ok));
        // QTemporaryDir cannot remove a name that is not UTF-8.
        ::unlink(native.constData());
        QCOMPARE(r.bytes, QByteArray("yamada"));
    }
};

QTEST_GUILESS_MAIN(TestSafeRead)
#include "tst_saferead.moc"
