#include "common/atomicwrite.h"
#include "common/destinationlist.h"
#include "common/lastdestination.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/textfile.h"
#include "fixture.h"

#include <QTest>

// A write that fails (full disk, a name the file system refuses) leaves the
// old file as it was and is reported, naming the file.

using Operation = std::function<bool()>;
Q_DECLARE_METATYPE(Operation)

namespace {

// What each writer of the board writes, with whether it returns the outcome.
struct Writer {
    const char *name;
    const char *file;  // relative to the program directory
    bool returnsResult;
    bool needsOldFile;
    Operation op;
};

QList<Writer> Writers()
{
    return {
        {"settings", "pelmoria.ini", true, false, [] { return SaveSettings(); }},
        {"destination list", "pelmoria.dat", true, false,
         [] { return WriteDestinationList({QStringLiteral("会議室"), QStringLiteral("食堂")}); }},
        {"last destination", "pelmoria.prv", true, false,
         [] { return SaveLastDestination(QStringLiteral("会議室"), 1); }},
        {"status file", "share/私.txt", true, false,
         [] { return WriteStatusFile(QStringLiteral("私  は下記にいます")); }},
        {"PostStatus", "share/私.txt", false, false, [] {
             PostStatus(QStringLiteral("私\u3000は\r\n帰宅しました"));
             return true;
         }},
        {"PostAtSeat", "share/私.txt", false, true, [] {
             PostAtSeat();
             return true;
         }},
    };
}

QByteArray OldContent()
{
    QByteArray old = "old content, kept whole\r\n";
    for (int i = 0; i < 200; ++i)
        old += QByteArray::fromHex("89EF8B638EBA") + QByteArray::number(i) + "\r\n";
    return old;
}

} // namespace

class TstFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void failedWriteCreatesNothing_data();
    void failedWriteCreatesNothing();
    void unwritablePaths_data();
    void unwritablePaths();
    void replaceFile();

private:
    void Check(const QString &path, const QByteArray &expected, const QStringList &entriesBefore);
    std::unique_ptr<BoardFixture> fx_;
};

void TstFaults::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(fx_->dir.isValid());
    QVERIFY(QDir().mkdir(fx_->Path(QStringLiteral("share"))));
    Settings.Endsave = true;
    Settings.dir_ckeck = true;
    Settings.ikisaki_dir = fx_->Path(QStringLiteral("share"));
    Settings.name = QStringLiteral("私");
    Settings.F_size = 48;
    Settings.speed = 12;
    Settings.F_name = QStringLiteral("IPAGothic");
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50)); });
}

void TstFaults::cleanup()
{
    fx_.reset();
}

void TstFaults::Check(const QString &path, const QByteArray &expected, const QStringList &entriesBefore)
{
    if (expected.isNull())
        QVERIFY2(!QFileInfo::exists(path), "a failed write created the file");
    else
        QCOMPARE(ReadBytes(path).toHex(' '), expected.toHex(' '));
    // No temporary file is left beside it.
    QCOMPARE(EntriesOf(QFileInfo(path).path()), entriesBefore);

    const RecorderDesktop &d = fx_->desktop;
    QCOMPARE(d.messages.size(), 1);
    QCOMPARE(d.messages[0].title, QStringLiteral("File ERROR!"));
    QVERIFY2(d.messages[0].prompt.contains(path), qPrintable(d.messages[0].prompt));
    QCOMPARE(d.Count(QStringLiteral("end")), 0);
    QCOMPARE(d.Count(QStringLiteral("missingdir")), 0);
}

void TstFaults::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("returnsResult");
    QTest::addColumn<Operation>("op");
    QTest::addColumn<qint64>("accepted");
    QTest::addColumn<bool>("shortWrite");

    struct Fault {
        const char *name;
        qint64 accepted;
        bool shortWrite;
    };
    const Fault faults[] = {{"fails at once", 0, false}, {"a few bytes, then fails", 3, false},
                            {"a few bytes, reported short", 3, true}};
    for (const Writer &w : Writers())
        for (const Fault &f : faults)
            QTest::addRow("%s: %s", w.name, f.name)
                << QString::fromUtf8(w.file) << w.returnsResult << w.op << f.accepted << f.shortWrite;
}

void TstFaults::failedWriteKeepsOldFile()
{
    QFETCH(QString, file);
    QFETCH(bool, returnsResult);
    QFETCH(Operation, op);
    QFETCH(qint64, accepted);
    QFETCH(bool, shortWrite);

    const QString path = fx_->Path(file);
    const QByteArray old = OldContent();
    QVERIFY(WriteBytes(path, old));
    const QStringList before = EntriesOf(QFileInfo(path).path());

    InjectWriteFailure(accepted, shortWrite);
    const bool result = op();
    if (returnsResult)
        QVERIFY2(!result, "a failed write was reported as success");
    Check(path, old, before);

    // The same write on a sound disk goes through.
    ClearWriteFailure();
    fx_->desktop.messages.clear();
    QVERIFY(op());
    QVERIFY(ReadBytes(path) != old);
    QVERIFY(!ReadBytes(path).isEmpty());
    QVERIFY(fx_->desktop.messages.isEmpty());
}

void TstFaults::failedWriteCreatesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("returnsResult");
    QTest::addColumn<Operation>("op");
    for (const Writer &w : Writers())
        if (!w.needsOldFile)
            QTest::newRow(w.name) << QString::fromUtf8(w.file) << w.returnsResult << w.op;
}

void TstFaults::failedWriteCreatesNothing()
{
    QFETCH(QString, file);
    QFETCH(bool, returnsResult);
    QFETCH(Operation, op);
    const QString path = fx_->Path(file);
    const QStringList before = EntriesOf(QFileInfo(path).path());
    InjectWriteFailure(3);
    const bool result = op();
    if (returnsResult)
        QVERIFY(!result);
    Check(path, QByteArray(), before);
}

void TstFaults::unwritablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shareName");
    QTest::addColumn<QString>("blocked");  // made a directory, relative to the program directory
    QTest::addColumn<Operation>("op");
    QTest::addColumn<QString>("file");

    QTest::newRow("settings file is a directory") << "私" << "share" << "pelmoria.ini"
                                                  << Operation([] { return SaveSettings(); }) << "pelmoria.ini";
    QTest::newRow("destination list is a directory")
        << "私" << "share" << "pelmoria.dat" << Operation([] { return WriteDestinationList({QStringLiteral("a")}); })
        << "pelmoria.dat";
    QTest::newRow("last destination is a directory")
        << "私" << "share" << "pelmoria.prv" << Operation([] { return SaveLastDestination(QStringLiteral("a"), 0); })
        << "pelmoria.prv";
    QTest::newRow("status file is a directory")
        << "私" << "share" << "share/私.txt" << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "share/私.txt";
    QTest::newRow("name holds a separator")
        << "a/b" << "share" << QString() << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "share/a/b.txt";
    QTest::newRow("PostStatus, name holds a separator") << "a/b" << "share" << QString() << Operation([] {
        PostStatus(QStringLiteral("x"));
        return false;
    }) << "share/a/b.txt";
    QTest::newRow("status file, shared directory gone")
        << "私" << "gone" << QString() << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "gone/私.txt";
}

void TstFaults::unwritablePaths()
{
    QFETCH(QString, name);
    QFETCH(QString, shareName);
    QFETCH(QString, blocked);
    QFETCH(Operation, op);
    QFETCH(QString, file);

    Settings.name = name;
    Settings.ikisaki_dir = fx_->Path(shareName);
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkdir(fx_->Path(blocked)));
    const QStringList top = EntriesOf(fx_->dir.path());

    QVERIFY(!op());
    QCOMPARE(EntriesOf(fx_->dir.path()), top);
    const RecorderDesktop &d = fx_->desktop;
    QCOMPARE(d.messages.size(), 1);
    QCOMPARE(d.messages[0].title, QStringLiteral("File ERROR!"));
    QVERIFY2(d.messages[0].prompt.contains(fx_->Path(file)), qPrintable(d.messages[0].prompt));
    QCOMPARE(d.Count(QStringLiteral("end")), 0);
    if (!blocked.isEmpty())
        QVERIFY(QFileInfo(fx_->Path(blocked)).isDir());
}

void TstFaults::replaceFile()
{
    const QString path = fx_->Path(QStringLiteral("f.bin"));
    QString error;
    QVERIFY(ReplaceFile(path, QByteArray("new\0bytes", 9), &error));
    QCOMPARE(ReadBytes(path), QByteArray("new\0bytes", 9));

    InjectWriteFailure(2);
    error.clear();
    QVERIFY(!ReplaceFile(path, QByteArray(10000, 'x'), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadBytes(path), QByteArray("new\0bytes", 9));
    QCOMPARE(EntriesOf(fx_->dir.path()), (QStringList{"f.bin", "share"}));

    ClearWriteFailure();
    error.clear();
    QVERIFY(!ReplaceFile(fx_->Path(QStringLiteral("none/f.bin")), "x", &error));
    QVERIFY(!error.isEmpty());

    // A failed close of a text file is told to the user, once, naming the file.
    fx_->desktop.messages.clear();
    const QString nowhere = fx_->Path(QStringLiteral("none/out.txt"));
    TextFileOut out(nowhere);
    PrintLine(out, 1);
    QVERIFY(!out.Close());
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));
    QVERIFY(fx_->desktop.messages[0].prompt.contains(nowhere));
}

QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
