/*
 * Drives the board's file writers through injected write failures, unusable paths and entries
 * planted at a status file's name, then checks the files, the messages and the surroundings. The
 * in-process tests take an Operation from their data rows or call the write functions directly,
 * and read the outcome from the fixture's recording desktop. The shared-directory tests start
 * status_helper as a separate process through RunHelper, so that a blocked or killed step is seen
 * from outside, and compare snapshots taken before and after. Three file-level counters add up
 * over the rows; cleanupTestCase prints them and demands zero for two of them.
 */
#include "common/atomicwrite.h"
#include "common/destinationlist.h"
#include "common/lastdestination.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/textfile.h"
#include "support/fixture.h"
#include "os/safewrite.h"

#include <QDirIterator>
#include <QProcess>
#include <QThread>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A write that fails (full disk, a name the file system refuses) leaves the
// old file as it was and is reported, naming the file. A shared directory
// that others can write may hold anything at a status file's name (a link
// into someone's home, a FIFO, a file of another user's): the write replaces
// that entry and never reaches anything outside the share, and a program
// killed part way leaves nothing behind after its next start.

using Operation = std::function<bool()>;
// Makes the alias known to QMetaType, through which addColumn and QFETCH carry a value from a data
// row to the test body.
Q_DECLARE_METATYPE(Operation)

namespace {

// What each writer of the board writes, with whether it returns the outcome.
struct Writer {
    const char *name;
    const char *file;  // relative to the program directory
    // When false, the operation below returns true whatever happened, so a failure shows only in
    // the message and in the file.
    bool returnsResult;
    // Set where the operation only turns back an existing file. failedWriteCreatesNothing leaves
    // such a writer out, since without an old file it has nothing to write.
    bool needsOldFile;
    Operation op;
};

// The operations capture nothing and read Settings when they are called, not when the list is
// built. That matters because data functions call this before init() has set anything up.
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

// The figures printed at the end.
int FaultsTried = 0;
// Counts changed, missing and new entries, not rows: one step that spoils two files adds two.
int OutsideTouched = 0;
// Raised by RunHelper when a helper outlives its ten seconds.
int Hangs = 0;

// The worked example's away text and at-seat line of 私, as status_helper
// writes them, in code page 932.
const QByteArray AwayBytes = QByteArray::fromHex("8E84202082CD89BA8B4C82C982A282DC82B70D0A"   // 私  は下記にいます
                                                 "8D7390E63A2082BB82CC95D382E80D0A"           // 行先: その辺り
                                                 "928590C8975C92E83A2082BB82CC82A482BF0D0A"   // 着席予定: そのうち
                                                 "81409364986282CD826E826A82C582B70D0A")      // 　電話はＯＫです
                             + "2026/12/20 4:25:50\r\n";
const QByteArray AtSeatBytes = QByteArray::fromHex("8E84202082CD8EA990C882C982A282DC82B70D0A");  // 私  は自席にいます
// With this mask a file created with 0666 ends up as 0666 & ~022 = 0644, the mode the checks
// expect of a replaced status file.
constexpr mode_t TestUmask = 022;

// About 2,100 bytes, far longer than AwayBytes or AtSeatBytes, so a rewrite in place that did not
// cut the file to its new length would leave a visible tail.
QByteArray OldContent()
{
    QByteArray old = "old content, kept whole\r\n";
    for (int i = 0; i < 200; ++i)
        old += QByteArray::fromHex("89EF8B638EBA") + QByteArray::number(i) + "\r\n";
    return old;
}

// What is recorded of one directory entry, to tell whether a step changed it. A directory or FIFO
// has empty content.
struct Entry {
    mode_t mode = 0;  // type and permissions, as lstat gives them
    uid_t owner = 0;
    ino_t inode = 0;
    QByteArray content;  // a file's bytes, a link's target
    // The inode is left out, so a file replaced by an equal one still compares equal. A test that
    // needs the very same file compares the inodes itself.
    bool operator==(const Entry &o) const
    {
        return mode == o.mode && owner == o.owner && content == o.content;
    }
};

// Uses lstat, so a link is described as a link and never as its target. Gives nullopt when lstat
// fails, for instance because nothing has that name.
std::optional<Entry> EntryAt(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    Entry e{st.st_mode, st.st_uid, st.st_ino, {}};
    // Only regular files are read. Opening a FIFO for reading here would wait for a writer and
    // hang the test itself.
    if (S_ISLNK(st.st_mode))
        e.content = QFile::encodeName(QFile::symLinkTarget(path));
    else if (S_ISREG(st.st_mode))
        e.content = ReadBytes(path);
    return e;
}

// Everything under dir, by relative path.
QMap<QString, Entry> Snapshot(const QString &dir)
{
    QMap<QString, Entry> all;
    // Hidden brings in the dot names of temporary files, and System brings in FIFOs and dangling
    // links, which Qt otherwise leaves out. FollowSymlinks is not given, so a link to a directory
    // is listed but not entered.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (const auto e = EntryAt(path))
            all.insert(QDir(dir).relativeFilePath(path), *e);
    }
    return all;
}

// The defaults describe a helper that never started: finished stays false, so the caller's check
// fails, yet no hang is counted.
struct HelperRun {
    bool finished = false;
    bool killed = false;  // ended by a signal
    QStringList messages;  // "title\tprompt"
};

// status_helper SHARE NAME OP, as the user with uid (or as root when 0),
// given ten seconds: a step that blocks past them is a hang.
HelperRun RunHelper(const QString &share, const QString &op, uid_t uid = 0, gid_t gid = 0)
{
    QProcess p;
    QStringList args{share, QStringLiteral("私"), op};
    if (uid == 0) {
        p.start(QStringLiteral(STATUS_HELPER), args);
    } else {
        // The build may lie where others cannot reach (/root): a copy beside
        // the share, which they can.
        const QString copy = QFileInfo(share).path() + QStringLiteral("/status_helper");
        // The copy is made once and reused by later steps on the same fixture. It lies beside the
        // share, not in it, so listings of the share do not show it. Execute and read rights are
        // added because QFile::copy takes over the source's permissions, which may exclude others.
        if (!QFileInfo::exists(copy)) {
            QFile::copy(QStringLiteral(STATUS_HELPER), copy);
            QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOther | QFile::ReadOther
                                            | QFile::ExeGroup | QFile::ReadGroup);
        }
        args.prepend(copy);
        // setpriv takes its own options first and then the command, giving: setpriv --reuid=U
        // --regid=G --init-groups COPY SHARE 私 OP. The copy therefore has to be prepended before
        // this line.
        args = QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                           QStringLiteral("--init-groups")}
               + args;
        p.start(QStringLiteral("setpriv"), args);
    }
    HelperRun run;
    if (!p.waitForStarted(10000))
        return run;
    run.finished = p.waitForFinished(10000);
    if (!run.finished) {
        ++Hangs;
        // The second wait collects the killed child, so the QProcess is not destroyed while its
        // process still runs.
        p.kill();
        p.waitForFinished();
        return run;
    }
    // On Unix, CrashExit means that a signal ended the process. The crash step relies on this to
    // tell a kill from an ordinary exit with an error code.
    run.killed = p.exitStatus() == QProcess::CrashExit;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    run.messages = out.split(u'\n', Qt::SkipEmptyParts);
    const QByteArray err = p.readAllStandardError();
    // Passed on for whoever reads the test log; it does not count as a message and fails nothing
    // by itself.
    if (!err.isEmpty())
        std::fprintf(stderr, "status_helper %s: %s\n", qPrintable(op), err.constData());
    return run;
}

// What stands at the status file's name before the helper runs. The three kinds of link differ in
// what a write that followed them would do: change a file, create one, or meet a directory.
enum class Plant { LinkToFile, DanglingLink, LinkToDirectory, HardLink, Fifo, WorldWritableFile };

// Filled in only when MakeOfficeUsers returns an empty string; otherwise the zeros, which mean
// root, are still there and must not be used.
struct OfficeUsers {
    uid_t first = 0;
    uid_t second = 0;
    gid_t group = 0;
};

// Two people of one office, users in one group; made once on this machine.
// Empty, or why they cannot be had.
QString MakeOfficeUsers(OfficeUsers *users)
{
    if (::geteuid() != 0)
        return QStringLiteral("making users needs root");
    const auto run = [](const QString &program, const QStringList &args) {
        // useradd waits for nobody: another one at the same moment makes it fail.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // execute gives a negative value when the program cannot be started or crashes, so a
            // missing tool also uses up all 20 attempts, about two seconds of sleep, before it
            // counts as failed.
            if (QProcess::execute(program, args) == 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    };
    const QString group = QStringLiteral("pelmoria-share");
    // Looked up again after a failed groupadd: another run may have made the group in between,
    // which makes the command fail although the group is there. The users below are handled in the
    // same way.
    if (!::getgrnam("pelmoria-share") && !run(QStringLiteral("groupadd"), {group}) && !::getgrnam("pelmoria-share"))
        return QStringLiteral("groupadd failed");
    for (const char *name : {"pelmoria-w1", "pelmoria-w2"}) {
        if (!::getpwnam(name)
            && !run(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-g"), group,
                                                QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"),
                                                QString::fromLatin1(name)})
            && !::getpwnam(name))
            return QStringLiteral("useradd failed");
    }
    // Each id is copied out at once, because getpwnam may reuse its static result at the next
    // call.
    users->first = ::getpwnam("pelmoria-w1")->pw_uid;
    users->second = ::getpwnam("pelmoria-w2")->pw_uid;
    users->group = ::getgrnam("pelmoria-share")->gr_gid;
    return {};
}

// lchown changes a link itself and not its target, which matters where a planted link is given to
// another user. Giving a file away needs root.
bool SetOwner(const QString &path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// Unlike the mode passed to mkfifo or open, this one is not reduced by the umask. chmod follows
// links, so call it only on directories, FIFOs and regular files, as the tests here do.
bool SetMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// Stands outside the unnamed namespace because the macro specializes a Qt template, which must be
// done at global scope.
Q_DECLARE_METATYPE(Plant)

class TstFaults : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once. For each test it then runs the _data function first, and
    // init(), the test and cleanup() for every row, so a _data function must not touch fx_.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void failedWriteCreatesNothing_data();
    void failedWriteCreatesNothing();
    void unwritablePaths_data();
    void unwritablePaths();
    void replaceFile();

    void plantedAtStatusPath_data();
    void plantedAtStatusPath();
    void killedBetweenCreateAndRename();
    void lastWriterWins();
    void inPlaceOnlyIntoARegularFile_data();
    void inPlaceOnlyIntoARegularFile();

private:
    // The share and a folder outside it standing for someone's home.
    QString Share() const { return fx_->Path(QStringLiteral("share")); }
    // Exists only after PlantOutside() has run; the tests that never look outside the share do not
    // create it.
    QString Outside() const { return fx_->Path(QStringLiteral("home")); }
    QString Status() const { return Share() + QStringLiteral("/私.txt"); }
    void PlantOutside();
    void CheckOutsideUntouched(const QMap<QString, Entry> &before);
    void Check(const QString &path, const QByteArray &expected, const QStringList &entriesBefore);
    // Built anew for every row, so no row sees the files or recorded messages of the one before.
    std::unique_ptr<BoardFixture> fx_;
};

// The mask belongs to the process and is inherited by the helpers started later, so files made on
// either side get the same mode.
void TstFaults::initTestCase()
{
    // New files get 0666 less this; the checks below rely on it.
    ::umask(TestUmask);
}

// Prints before it compares, because a failed QCOMPARE returns at once and the figures would be
// lost.
void TstFaults::cleanupTestCase()
{
    std::printf("faults tried: %d, files outside the share touched: %d, hangs: %d\n", FaultsTried, OutsideTouched,
                Hangs);
    QCOMPARE(OutsideTouched, 0);
    QCOMPARE(Hangs, 0);
}

// Gives each row an empty share and fixed settings. The clock is fixed too, at the moment
// AwayBytes ends with, but only in this process: a helper does not see what is set here.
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
    // Destroyed here and not by the assignment in init(), where make_unique would build the new
    // fixture while the old one still existed.
    fx_.reset();
}

// Checks the state after one write on a full disk: the file, its directory and exactly one
// message. A null expected means that no file may exist, which differs from an empty one.
// entriesBefore must be taken after the old file is in place. A failed check returns only from
// here, and the calling test goes on.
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
    // The injected fault is a full disk: its reason in Japanese.
    QCOMPARE(d.messages[0].prompt, path + QStringLiteral("に書き込めません。\nディスクの空き容量が足りません。"));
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
        // Bytes the injected fault lets through before the write fails; 3 leaves a file begun but
        // far from complete.
        qint64 accepted;
        bool shortWrite;
    };
    const Fault faults[] = {{"fails at once", 0, false}, {"a few bytes, then fails", 3, false},
                            {"a few bytes, reported short", 3, true}};
    // Six writers with three faults each give 18 rows, named for example "settings: fails at
    // once". Each row holds its own copy of the operation, so the temporary list may go away.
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
    // Listed after the old file is written, so it contains that file and any further name is a
    // leftover.
    const QStringList before = EntriesOf(QFileInfo(path).path());

    InjectWriteFailure(accepted, shortWrite);
    ++FaultsTried;
    const bool result = op();
    if (returnsResult)
        QVERIFY2(!result, "a failed write was reported as success");
    Check(path, old, before);

    // The same write on a sound disk goes through.
    ClearWriteFailure();
    // Check() has just required one message, so the list is emptied to show that the repeat adds
    // none. The repeat also proves that the operation really writes this path; otherwise an
    // untouched old file would say nothing.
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
    ++FaultsTried;
    const bool result = op();
    if (returnsResult)
        QVERIFY(!result);
    // The null QByteArray tells Check() that the file must not exist at all, not even empty or
    // with the 3 accepted bytes.
    Check(path, QByteArray(), before);
}

// Each row sets a name and a share, may block one path with a directory, and gives the path and
// the reason that the message must show.
void TstFaults::unwritablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shareName");
    QTest::addColumn<QString>("blocked");  // made a directory, relative to the program directory
    QTest::addColumn<Operation>("op");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");  // the message's second line

    QTest::newRow("settings file is a directory") << "私" << "share" << "pelmoria.ini"
                                                  << Operation([] { return SaveSettings(); }) << "pelmoria.ini"
                                                  << "同じ名前のディレクトリがあります。";
    QTest::newRow("destination list is a directory")
        << "私" << "share" << "pelmoria.dat" << Operation([] { return WriteDestinationList({QStringLiteral("a")}); })
        << "pelmoria.dat" << "同じ名前のディレクトリがあります。";
    QTest::newRow("last destination is a directory")
        << "私" << "share" << "pelmoria.prv" << Operation([] { return SaveLastDestination(QStringLiteral("a"), 0); })
        << "pelmoria.prv" << "同じ名前のディレクトリがあります。";
    QTest::newRow("status file is a directory")
        << "私" << "share" << "share/私.txt" << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "share/私.txt" << "同じ名前のディレクトリがあります。";
    QTest::newRow("name holds a separator")
        << "a/b" << "share" << QString() << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "share/a/b.txt" << "名前に / や \\ は使えません。";
    // PostStatus gives no outcome, so the operation returns false itself to satisfy the test's
    // !op(). Only the message and the directory listing judge this row.
    QTest::newRow("PostStatus, name holds a separator") << "a/b" << "share" << QString() << Operation([] {
        PostStatus(QStringLiteral("x"));
        return false;
    }) << "share/a/b.txt" << "名前に / や \\ は使えません。";
    // The file system here would accept nul.txt, so the refusal has to come from the board's own
    // look at the name.
    QTest::newRow("name of a Windows device, set by hand")
        << "nul" << "share" << QString() << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "share/nul.txt" << "Windows の装置の名前です。";
    // No directory called gone is made, so the write fails because its parent is missing.
    QTest::newRow("status file, shared directory gone")
        << "私" << "gone" << QString() << Operation([] { return WriteStatusFile(QStringLiteral("x")); })
        << "gone/私.txt" << "ファイルまたはディレクトリが見つかりません。";
}

void TstFaults::unwritablePaths()
{
    QFETCH(QString, name);
    QFETCH(QString, shareName);
    QFETCH(QString, blocked);
    QFETCH(Operation, op);
    QFETCH(QString, file);
    QFETCH(QString, reason);

    // Overrides what init() set, for this row only, since the next init() sets both again.
    Settings.name = name;
    Settings.ikisaki_dir = fx_->Path(shareName);
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkdir(fx_->Path(blocked)));
    // Taken after the blocking directory is made, so that directory is not mistaken for something
    // the write left.
    const QStringList top = EntriesOf(fx_->dir.path());

    ++FaultsTried;
    QVERIFY(!op());
    QCOMPARE(EntriesOf(fx_->dir.path()), top);
    const RecorderDesktop &d = fx_->desktop;
    QCOMPARE(d.messages.size(), 1);
    QCOMPARE(d.messages[0].title, QStringLiteral("File ERROR!"));
    QCOMPARE(d.messages[0].prompt, fx_->Path(file) + QStringLiteral("に書き込めません。\n") + reason);
    QCOMPARE(d.Count(QStringLiteral("end")), 0);
    // The directory is empty and could easily be removed to make room for the file. The name
    // listing above would not show that swap, so the type is checked as well.
    if (!blocked.isEmpty())
        QVERIFY(QFileInfo(fx_->Path(blocked)).isDir());
}

void TstFaults::replaceFile()
{
    const QString path = fx_->Path(QStringLiteral("f.bin"));
    QString error;
    // The length is given because the array would otherwise end at the NUL: 3 + 1 + 5 = 9 bytes,
    // all of which must reach the file.
    QVERIFY(ReplaceFile(path, QByteArray("new\0bytes", 9), &error));
    QCOMPARE(ReadBytes(path), QByteArray("new\0bytes", 9));

    InjectWriteFailure(2);
    error.clear();
    // Only 2 of the 10000 bytes are accepted, and the 9 bytes written before must survive.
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
    // The parent directory does not exist, so this file can never be written. Creating it,
    // printing a line and closing it must together produce one message, not one each.
    TextFileOut out(nowhere);
    PrintLine(out, 1);
    QVERIFY(!out.Close());
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));
    QVERIFY(fx_->desktop.messages[0].prompt.contains(nowhere));
}

// Call before taking the outside snapshot. The empty autostart folder makes the dangling link's
// target creatable, so a write that followed the link would leave a new file and be noticed.
void TstFaults::PlantOutside()
{
    QVERIFY(QDir().mkpath(Outside() + QStringLiteral("/autostart")));
    QVERIFY(WriteBytes(Outside() + QStringLiteral("/thesis.txt"), "my thesis, chapter 1\r\n"));
}

// Compares in both directions: the first loop finds entries that changed or vanished, the second
// finds new ones.
void TstFaults::CheckOutsideUntouched(const QMap<QString, Entry> &before)
{
    const QMap<QString, Entry> after = Snapshot(Outside());
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) || !(after[it.key()] == it.value()))
            changed << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            changed << it.key() + QStringLiteral(" (new)");
    // Counted before the check, since a failing QVERIFY2 returns and the total would miss this
    // row.
    OutsideTouched += int(changed.size());
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u", ")));
}

void TstFaults::plantedAtStatusPath_data()
{
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("after");  // null: what was planted stays as it was

    const std::pair<Plant, const char *> plants[] = {
        {Plant::LinkToFile, "link to a file outside"},   {Plant::DanglingLink, "dangling link"},
        {Plant::LinkToDirectory, "link to a directory"}, {Plant::HardLink, "hard link to a file outside"},
        {Plant::Fifo, "FIFO of mode 0666"},              {Plant::WorldWritableFile, "file of mode 0666"},
    };
    for (const auto &[plant, name] : plants) {
        // Execute creates or replaces the file whatever stood there.
        QTest::addRow("実行 (PostStatus), %s", name) << plant << "away" << AwayBytes;
        // Start-up turns back only what FileExists calls a file.
        const bool aFile = plant != Plant::DanglingLink && plant != Plant::LinkToDirectory;
        QTest::addRow("start-up (PostAtSeat), %s", name) << plant << "atseat" << (aFile ? AtSeatBytes : QByteArray());
    }
}

// Another user has put something at 私.txt. The step replaces it by a
// regular file of 私's own, of the umask's mode, and nothing outside the
// share is written, created or changed.
void TstFaults::plantedAtStatusPath()
{
    QFETCH(Plant, plant);
    QFETCH(QString, op);
    QFETCH(QByteArray, after);

    PlantOutside();
    const QString thesis = Outside() + QStringLiteral("/thesis.txt");
    const QByteArray status = QFile::encodeName(Status());
    switch (plant) {
    case Plant::LinkToFile:
        QVERIFY(QFile::link(thesis, Status()));
        break;
    case Plant::DanglingLink:
        QVERIFY(QFile::link(Outside() + QStringLiteral("/autostart/pelmoria.desktop"), Status()));
        break;
    case Plant::LinkToDirectory:
        QVERIFY(QFile::link(Outside() + QStringLiteral("/autostart"), Status()));
        break;
    case Plant::HardLink:
        // The status name and the thesis are now one inode. Writing into the file would change the
        // thesis too, while renaming a new file over the name leaves it alone.
        QVERIFY(::link(QFile::encodeName(thesis).constData(), status.constData()) == 0);
        break;
    case Plant::Fifo:
        QVERIFY(::mkfifo(status.constData(), 0666) == 0);
        // mkfifo's mode went through the umask and came out as 0644; this sets the 0666 that the
        // row promises.
        QVERIFY(SetMode(Status(), 0666));
        break;
    case Plant::WorldWritableFile:
        QVERIFY(WriteBytes(Status(), OldContent()));
        QVERIFY(SetMode(Status(), 0666));
        break;
    }
    // Taken after planting, so that only what the helper does counts as a change.
    const QMap<QString, Entry> outside = Snapshot(Outside());
    const std::optional<Entry> planted = EntryAt(Status());
    QVERIFY(planted);

    ++FaultsTried;
    const HelperRun run = RunHelper(Share(), op);
    QVERIFY2(run.finished, "the step hung");
    QVERIFY(!run.killed);
    QCOMPARE(run.messages, QStringList());
    CheckOutsideUntouched(outside);
    QCOMPARE(EntriesOf(Share()), QStringList{QStringLiteral("私.txt")});

    const std::optional<Entry> now = EntryAt(Status());
    QVERIFY(now);
    if (after.isNull()) {
        QVERIFY(*now == *planted);
        return;
    }
    QVERIFY2(S_ISREG(now->mode), "not a regular file");
    // Holds even where the planted entry had mode 0666: the new file gets 0644 from the umask and
    // does not take over the old mode.
    QCOMPARE(now->mode & 07777, mode_t(0666 & ~TestUmask));
    QCOMPARE(now->content.toHex(' '), after.toHex(' '));
}

// Killed between making the temporary file and renaming it: the old status
// file is whole, and the leftovers, one hidden name form that no "*.txt"
// lists, are gone after the next start. Other people's files and leftovers,
// and anything of that form that is not a file of ours, stay.
void TstFaults::killedBetweenCreateAndRename()
{
    PlantOutside();
    QVERIFY(WriteBytes(Status(), OldContent()));
    // Near misses for the clean-up: another person's status file, a leftover for that person's
    // name, an unrelated file, and our own form with a suffix after it.
    const QString others[] = {QStringLiteral("山田.txt"), QStringLiteral(".山田.txt.pelmoria-Ab12Cd"),
                              QStringLiteral("notes.tmp"), QStringLiteral(".私.txt.pelmoria-Ab12Cd.bak")};
    for (const QString &name : others)
        QVERIFY(WriteBytes(Share() + u'/' + name, name.toUtf8() + "\r\n"));
    // Our form, but another user's file, and a link.
    const QString foreign = Share() + QStringLiteral("/.私.txt.pelmoria-Zz99zz");
    QVERIFY(WriteBytes(foreign, "someone else's\r\n"));
    // The name alone would match, so only the owner tells the clean-up to leave this file. The
    // number need not belong to an existing user.
    QVERIFY(SetOwner(foreign, 54321, 54321));
    QVERIFY(QFile::link(Outside() + QStringLiteral("/thesis.txt"), Share() + QStringLiteral("/.私.txt.pelmoria-Lk00Lk")));
    const QMap<QString, Entry> outside = Snapshot(Outside());
    QMap<QString, Entry> kept = Snapshot(Share());
    // The status file is taken out because the next start rewrites it; everything else in the
    // share has to stay equal.
    kept.remove(QStringLiteral("私.txt"));

    constexpr int crashes = 5;
    for (int i = 0; i < crashes; ++i) {
        ++FaultsTried;
        const HelperRun run = RunHelper(Share(), QStringLiteral("crash"));
        QVERIFY(run.finished);
        QVERIFY2(run.killed, "the helper was not killed part way");
    }
    QCOMPARE(ReadBytes(Status()), OldContent());
    QStringList leftovers;
    for (const QString &name : EntriesOf(Share()))
        if (!kept.contains(name) && name != u"私.txt")
            leftovers << name;
    // One for each kill, so the runs neither reused nor overwrote one another's temporary name.
    QCOMPARE(leftovers.size(), crashes);
    for (const QString &name : leftovers) {
        QVERIFY2(name.startsWith(u'.') && !name.endsWith(QStringLiteral(".txt")), qPrintable(name));
        QVERIFY2(IsTemporaryNameFor(name, QStringLiteral("私.txt")), qPrintable(name));
        // A leftover is tied to one status file, so one person's start does not take another's
        // temporary file for its own.
        QVERIFY(!IsTemporaryNameFor(name, QStringLiteral("山田.txt")));
    }
    std::printf("%d kills between create and rename left %d temporary files: %s\n", crashes, int(leftovers.size()),
                qPrintable(leftovers.join(u' ')));

    // The next start.
    Settings.ikisaki_dir = Share();
    PostAtSeat();
    QVERIFY(fx_->desktop.events.isEmpty());
    QCOMPARE(ReadBytes(Status()).toHex(' '), AtSeatBytes.toHex(' '));
    QMap<QString, Entry> now = Snapshot(Share());
    now.remove(QStringLiteral("私.txt"));
    // The names are compared first because now[...] below would quietly insert a default Entry for
    // a missing one.
    QCOMPARE(now.keys(), kept.keys());
    for (auto it = kept.begin(); it != kept.end(); ++it)
        QVERIFY2(now[it.key()] == it.value(), qPrintable(it.key()));
    CheckOutsideUntouched(outside);
}

// Two people of one office write 私.txt in a directory of mode 2775 of
// their group: each write replaces the other's file, whoever made it.
void TstFaults::lastWriterWins()
{
    OfficeUsers users;
    if (const QString why = MakeOfficeUsers(&users); !why.isEmpty())
        QSKIP(qPrintable(why));
    // The two users must be able to pass through the fixture's directory to reach the office and
    // the helper copy beside it.
    QVERIFY(SetMode(fx_->dir.path(), 0755));
    const QString office = fx_->Path(QStringLiteral("office"));
    QVERIFY(QDir().mkdir(office));
    QVERIFY(SetOwner(office, 0, users.group));
    // Set after mkdir, whose mode is cut by the umask. Group write lets both users rename within
    // the directory, and the set-group-ID bit gives new files the directory's group.
    QVERIFY(SetMode(office, 02775));
    const QString status = office + QStringLiteral("/私.txt");

    // The users alternate, so the second and third steps meet a file owned by the other. Its mode
    // 0644 bars them from writing into it, so they succeed only by replacing it, and the owner
    // changes with each step.
    const std::pair<uid_t, const char *> steps[] = {
        {users.first, "away"}, {users.second, "atseat"}, {users.first, "away"}};
    for (const auto &[uid, op] : steps) {
        ++FaultsTried;
        const HelperRun run = RunHelper(office, QString::fromLatin1(op), uid, users.group);
        QVERIFY(run.finished);
        QCOMPARE(run.messages, QStringList());
        const QFileInfo info(status);
        QCOMPARE(info.ownerId(), uid);
        QCOMPARE(info.groupId(), users.group);
        QCOMPARE(EntryAt(status)->mode & 07777, mode_t(0666 & ~TestUmask));
        QCOMPARE(ReadBytes(status).toHex(' '), (qstrcmp(op, "away") == 0 ? AwayBytes : AtSeatBytes).toHex(' '));
        QCOMPARE(EntriesOf(office), QStringList{QStringLiteral("私.txt")});
    }
}

void TstFaults::inPlaceOnlyIntoARegularFile_data()
{
    QTest::addColumn<Plant>("plant");  // WorldWritableFile: a plain file of the user's
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("after");  // null: refused
    for (const char *op : {"away", "atseat"}) {
        const QByteArray written = qstrcmp(op, "away") == 0 ? AwayBytes : AtSeatBytes;
        QTest::addRow("%s, the user's own file", op) << Plant::WorldWritableFile << op << written;
        QTest::addRow("%s, link to the user's file outside", op) << Plant::LinkToFile << op << QByteArray();
        QTest::addRow("%s, FIFO", op) << Plant::Fifo << op << QByteArray();
    }
}

// A directory that takes no new file (root's, mode 0755) but holds the
// user's own status file: only there is the file rewritten in place, and
// only when it is a regular file. A link is not followed, a FIFO not waited on.
void TstFaults::inPlaceOnlyIntoARegularFile()
{
    QFETCH(Plant, plant);
    QFETCH(QString, op);
    QFETCH(QByteArray, after);
    OfficeUsers users;
    if (const QString why = MakeOfficeUsers(&users); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(SetMode(fx_->dir.path(), 0755));
    PlantOutside();
    const QString thesis = Outside() + QStringLiteral("/thesis.txt");
    // The thesis belongs to the very user who runs the helper, so permissions would let a write
    // through the link succeed. Only refusing the link keeps the file whole.
    QVERIFY(SetOwner(thesis, users.second, users.group));
    const QString closed = fx_->Path(QStringLiteral("closed"));
    QVERIFY(QDir().mkdir(closed));
    QVERIFY(SetMode(closed, 0755));
    const QString status = closed + QStringLiteral("/私.txt");
    switch (plant) {
    case Plant::WorldWritableFile:
        QVERIFY(WriteBytes(status, OldContent()));
        break;
    case Plant::LinkToFile:
        QVERIFY(QFile::link(thesis, status));
        break;
    case Plant::Fifo:
        QVERIFY(::mkfifo(QFile::encodeName(status).constData(), 0666) == 0);
        break;
    default:
        QFAIL("no such row");
    }
    // Done last, once the entry exists. For the link this changes the link's own owner and leaves
    // the thesis alone.
    QVERIFY(SetOwner(status, users.second, users.group));
    const QMap<QString, Entry> outside = Snapshot(Outside());
    const std::optional<Entry> planted = EntryAt(status);

    ++FaultsTried;
    const HelperRun run = RunHelper(closed, op, users.second, users.group);
    QVERIFY2(run.finished, "the step hung");
    CheckOutsideUntouched(outside);
    QCOMPARE(EntriesOf(closed), QStringList{QStringLiteral("私.txt")});
    const std::optional<Entry> now = EntryAt(status);
    QVERIFY(now);
    if (after.isNull()) {
        // The title and the prompt are separated by a tab, and a slash stands where the in-process
        // tests expect the prompt's line break.
        QCOMPARE(run.messages, QStringList{QStringLiteral("File ERROR!\t") + status
                                           + QStringLiteral("に書き込めません。/通常のファイルではありません（リンクやパイプなど）。")});
        QVERIFY(*now == *planted);
        return;
    }
    QCOMPARE(run.messages, QStringList());
    // The same inode shows that the file was rewritten and not replaced. The content check then
    // shows that the longer old text was cut off.
    QCOMPARE(now->inode, planted->inode);
    QCOMPARE(now->owner, users.second);
    QCOMPARE(now->content.toHex(' '), after.toHex(' '));
}

// Runs under a QCoreApplication, so no display is needed; messages go to the fixture's recording
// desktop.
QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
