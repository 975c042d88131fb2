/*
 * Tests replacing and removing a file and recognizing temporary names, each test in a fresh
 * directory. Failures come from SetWriteFault, whose fault stays set for later calls until cleanup
 * clears it; cleanup also puts the umask back. Results are checked by the returned code, 0 for
 * success, and often by the directory's listing as well, since a leftover temporary file shows
 * only there.
 */
#include "os/errortext.h"
#include "os/safewrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WriteFault::Step)

namespace {

QByteArray Read(const QString &path)
{
    QFile f(path);
    // A file that cannot be read gives empty bytes, so comparisons need contents that are not
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Describes the entry itself, not what a link points at. If there is no entry, the struct stays
// all zero.
struct stat Lstat(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList Entries(const QString &dir)
{
    // Hidden entries matter here: the temporary names start with a dot and would be missed without
    // the flag.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The replacement itself: what it leaves at the name and beside it when
// each of its steps fails, where it writes in place, what it deletes.
class TestSafeWrite : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void replaces();
    void longNameStillFits();
    void failedStepLeavesAllAsItWas_data();
    void failedStepLeavesAllAsItWas();
    void inPlace_data();
    void inPlace();
    void removesTheEntryOnly();
    void temporaryNames_data();
    void temporaryNames();

private:
    // Usable only between init and cleanup, as dir_ is null outside a test.
    QString Path(const QString &name) const { return dir_->path() + u'/' + name; }
    std::unique_ptr<QTemporaryDir> dir_;
    mode_t umask_ = 0;
};

void TestSafeWrite::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // umask returns the mask it replaces, which cleanup restores. With 027 a new file asked for
    // with 0666 gets 0640, whatever mask the test was started with.
    umask_ = ::umask(027);
}

void TestSafeWrite::cleanup()
{
    // The fault is not tied to one test; left set, it would strike the next one's first write.
    SetWriteFault(std::nullopt);
    ::umask(umask_);
    dir_.reset();
}

void TestSafeWrite::replaces()
{
    const QString path = Path(QStringLiteral("私.txt"));
    QCOMPARE(ReplaceFileSafely(path, QByteArray("one\r\n")), 0);
    QCOMPARE(Read(path), QByteArray("one\r\n"));
    QVERIFY(Write(path, "old"));
    // 0666 differs from the 0640 expected below, so a mode copied from the old file would be
    // noticed.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    // The length is given because the text holds a NUL; without it the array would end after
    // "two".
    QCOMPARE(ReplaceFileSafely(path, QByteArray("two\0\r\n", 6)), 0);
    QCOMPARE(Read(path), QByteArray("two\0\r\n", 6));
    // The umask's mode, not the old file's.
    QCOMPARE(Lstat(path).st_mode & 07777, mode_t(0640));
    QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("私.txt")});
}

void TestSafeWrite::longNameStillFits()
{
    // 80 three-byte characters and ".txt": 244 bytes, the temporary name's
    // additions would pass 255.
    const QString name = QString(80, QChar(u'あ')) + QStringLiteral(".txt");
    // In the form temporaryNames_data shows, the name would gain a dot, ".pelmoria-" and six
    // letters: 244 + 1 + 10 + 6 is 261 bytes, more than the 255 many file systems allow.
    QCOMPARE(QFile::encodeName(name).size(), 244);
    QCOMPARE(ReplaceFileSafely(Path(name), "x\r\n"), 0);
    QCOMPARE(Entries(dir_->path()), QStringList{name});
}

void TestSafeWrite::failedStepLeavesAllAsItWas_data()
{
    QTest::addColumn<WriteFault::Step>("step");
    QTest::addColumn<bool>("oldFile");
    const std::pair<WriteFault::Step, const char *> steps[] = {{WriteFault::Step::Create, "create"},
                                                               {WriteFault::Step::Write, "write"},
                                                               {WriteFault::Step::Sync, "sync"},
                                                               {WriteFault::Step::Rename, "rename"}};
    for (const auto &[step, name] : steps) {
        // Each step is tried with and without an old file, because there must be nothing at the
        // name afterwards if nothing was there before.
        QTest::addRow("%s, over an old file", name) << step << true;
        QTest::addRow("%s, no file yet", name) << step << false;
    }
}

void TestSafeWrite::failedStepLeavesAllAsItWas()
{
    QFETCH(WriteFault::Step, step);
    QFETCH(bool, oldFile);
    const QString path = Path(QStringLiteral("a.txt"));
    if (oldFile)
        QVERIFY(Write(path, "old\r\n"));
    const QStringList before = Entries(dir_->path());
    WriteFault fault;
    fault.step = step;
    fault.acceptedBytes = 2;
    fault.error = EDQUOT;
    SetWriteFault(fault);
    // The caller must get the injected error itself, whichever step it struck.
    QCOMPARE(ReplaceFileSafely(path, QByteArray(5000, 'n')), EDQUOT);
    // Neither a temporary file nor, where there was no old file, a half-written a.txt may be left.
    QCOMPARE(Entries(dir_->path()), before);
    if (oldFile)
        QCOMPARE(Read(path), QByteArray("old\r\n"));
}

void TestSafeWrite::inPlace_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("result");
    QTest::newRow("regular file") << "file" << 0;
    // A link is refused rather than written through, which would change a file elsewhere.
    QTest::newRow("link to a file") << "link" << NotARegularFile;
    QTest::newRow("FIFO") << "fifo" << NotARegularFile;
    QTest::newRow("directory") << "dir" << int(EISDIR);
    // With no file there to rewrite, the error from creating the new one is the answer.
    QTest::newRow("nothing") << "none" << int(EACCES);
}

// The directory refuses new files (as a share may while the file itself
// stays writable): only a regular file is rewritten, in place.
void TestSafeWrite::inPlace()
{
    QFETCH(QString, what);
    QFETCH(int, result);
    const QString path = Path(QStringLiteral("a.txt"));
    const QString target = Path(QStringLiteral("target"));
    // Made for all rows: a write that went through the link would show in this file.
    QVERIFY(Write(target, "target\r\n"));
    if (what == u"file")
        QVERIFY(Write(path, "old old old\r\n"));
    else if (what == u"link")
        QVERIFY(QFile::link(target, path));
    else if (what == u"fifo")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
    else if (what == u"dir")
        QVERIFY(QDir().mkdir(path));
    // In the "none" row there is no entry and this is 0; that branch below does not use it.
    const ino_t inode = Lstat(path).st_ino;
    WriteFault fault;
    fault.step = WriteFault::Step::Create;
    fault.error = EACCES;
    SetWriteFault(fault);

    QCOMPARE(ReplaceFileSafely(path, "new\r\n"), result);
    QCOMPARE(Read(target), QByteArray("target\r\n"));
    if (what == u"file") {
        // The same inode shows that the file was rewritten where it is; a rename over it would
        // have brought in another.
        QCOMPARE(Lstat(path).st_ino, inode);
        QCOMPARE(Read(path), QByteArray("new\r\n"));
    } else if (what == u"none") {
        QVERIFY(!QFileInfo::exists(path));
    } else {
        // The link, FIFO or directory is still the very entry made above, not a regular file put
        // in its place.
        QCOMPARE(Lstat(path).st_ino, inode);
    }
}

void TestSafeWrite::removesTheEntryOnly()
{
    const QString target = Path(QStringLiteral("target"));
    QVERIFY(Write(target, "target\r\n"));
    const QString link = Path(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(target, link));
    QCOMPARE(RemoveFileEntry(link), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(Read(target), QByteArray("target\r\n"));

    const QString dir = Path(QStringLiteral("dir.txt"));
    QVERIFY(QDir().mkdir(dir));
    // An empty directory is refused too, though the system could remove it.
    QCOMPARE(RemoveFileEntry(dir), int(EISDIR));
    QVERIFY(QFileInfo(dir).isDir());
    QCOMPARE(RemoveFileEntry(Path(QStringLiteral("none.txt"))), int(ENOENT));
    QCOMPARE(RemoveFileEntry(target), 0);
    // The link and its target were removed one by one above, so only the refused directory is
    // left.
    QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("dir.txt")});
}

void TestSafeWrite::temporaryNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ours");
    // The form is a dot, the file's name, ".pelmoria-" and six ASCII letters or digits.
    QTest::newRow("the form") << ".私.txt.pelmoria-Ab12Cd" << "私.txt" << true;
    QTest::newRow("another file's") << ".山田.txt.pelmoria-Ab12Cd" << "私.txt" << false;
    QTest::newRow("not hidden") << "私.txt.pelmoria-Ab12Cd" << "私.txt" << false;
    QTest::newRow("five letters") << ".私.txt.pelmoria-Ab12C" << "私.txt" << false;
    QTest::newRow("seven letters") << ".私.txt.pelmoria-Ab12Cde" << "私.txt" << false;
    QTest::newRow("not a letter") << ".私.txt.pelmoria-Ab-2Cd" << "私.txt" << false;
    // "Ab.txt" has the right length of six, so only its dot rules it out.
    QTest::newRow("ends in .txt") << ".私.txt.pelmoria-Ab.txt" << "私.txt" << false;
    QTest::newRow("the status file") << "私.txt" << "私.txt" << false;
    // The file's name starts with a dot itself, so the entry has two. Digits alone will do for the
    // last six.
    QTest::newRow("empty name's file") << "..txt.pelmoria-000000" << ".txt" << true;
}

void TestSafeWrite::temporaryNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    QFETCH(bool, ours);
    QCOMPARE(IsTemporaryNameFor(entry, file), ours);
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
