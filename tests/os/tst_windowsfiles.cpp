/*
 * Runs the file calls and the single-start lock against the real Windows system. Every test starts
 * in a fresh temporary directory with no write fault set, writes through the safe replace and then
 * looks at three things: the returned errno value, the bytes on disk and the full list of entries,
 * which would show a temporary file left behind. Write faults are set from outside the replace
 * call and stay until they are cleared, so a test that sets one has to take it back. Error numbers
 * are also followed to the sentence the user reads.
 */
#include "os/dirscan.h"
#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/saferead.h"
#include "os/safewrite.h"
#include "desktop/singleinstance.h"
#include "os/win32error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <windows.h>

// The Windows file calls under the same rules as the Linux ones: a status
// file replaced whole or not at all, nothing read or written through what
// someone put at its name, the reasons in Japanese.
class TestWindowsFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void replaceWritesAndReadsBack();
    void replaceTakesANewFile();
    void directoryAtTheName();
    void missingDirectory();
    void deviceNameIsNeverRead();
    void linkAtTheNameIsReplacedNotFollowed();
    void failedStepLeavesTheOldFile_data();
    void failedStepLeavesTheOldFile();
    void fileHeldByAnotherProgram();
    void leftoversOfOurOwnGo();
    void scanListsEntries();
    void removeTakesTheEntry();
    void reasons_data();
    void reasons();
    void oneCopyPerSession();

private:
    // Joins with a forward slash, which Qt accepts; paths handed straight to a Windows call go
    // through toNativeSeparators first.
    QString At(const QString &name) const { return dir_->path() + u'/' + name; }
    // Hidden and system entries are included, so a temporary file cannot escape the comparison by
    // its attributes. The list is sorted by name.
    QStringList Entries() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }
    // Made anew by init() before each test; assigning the new one deletes the previous directory
    // with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

namespace {

// Kept as raw bytes, so the comparisons are exact and no text codec takes part.
const QByteArray Away = QByteArray::fromHex("8E84202082CD89BA8B4C82C982A282DC82B70D0A");
// As long as Away, 20 bytes, so the size alone cannot tell a replaced file from the old one; the
// contents and the stamp have to.
const QByteArray AtSeat = QByteArray::fromHex("8E84202082CD8EA990C882C982A282DC82B70D0A");

// Reads through QFile and not through the code under test, as an independent witness. The marker
// text keeps a file that cannot be opened apart from an empty one.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

void TestWindowsFiles::init()
{
    // The fault outlives a single call, so each test clears it before its first write.
    SetWriteFault(std::nullopt);
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestWindowsFiles::replaceWritesAndReadsBack()
{
    // Returns 0 on success and an errno value otherwise, on Windows too.
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    QCOMPARE(Entries(), QStringList{"私.txt"});
    const ReadResult read = ReadRegularFile(At("私.txt"), 1000);
    QCOMPARE(read.outcome, ReadOutcome::Ok);
    // Hex text makes a failed comparison readable, since the bytes are not UTF-8.
    QCOMPARE(read.bytes.toHex(' '), Away.toHex(' '));
    QVERIFY(!read.truncated);
    QCOMPARE(read.stamp.size, Away.size());
    // The limit cuts the result and says so: 4 of the 20 bytes come back and truncated is set,
    // whereas the limit of 1000 above left it unset.
    const ReadResult part = ReadRegularFile(At("私.txt"), 4);
    QCOMPARE(part.bytes, Away.left(4));
    QVERIFY(part.truncated);
}

void TestWindowsFiles::replaceTakesANewFile()
{
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    const ReadResult before = ReadRegularFile(At("私.txt"), 1000);
    QCOMPARE(ReplaceFileSafely(At("私.txt"), AtSeat), 0);
    const ReadResult after = ReadRegularFile(At("私.txt"), 1000);
    QCOMPARE(after.bytes.toHex(' '), AtSeat.toHex(' '));
    // A reader that holds the old file's stamp sees a new one.
    QVERIFY(before.stamp != after.stamp);
    QCOMPARE(Entries(), QStringList{"私.txt"});
}

void TestWindowsFiles::directoryAtTheName()
{
    QVERIFY(QDir().mkdir(At("私.txt")));
    // A directory at the name is neither replaced nor removed. Both calls answer EISDIR, and the
    // entry list at the end shows that the failed replace left nothing beside it.
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), EISDIR);
    QCOMPARE(ReadRegularFile(At("私.txt"), 1000).outcome, ReadOutcome::NotRegular);
    QCOMPARE(RemoveFileEntry(At("私.txt")), EISDIR);
    QVERIFY(QFileInfo(At("私.txt")).isDir());
    QCOMPARE(Entries(), QStringList{"私.txt"});
}

void TestWindowsFiles::missingDirectory()
{
    // The parent directory is not created on the way; its absence is reported.
    const int error = ReplaceFileSafely(At("gone/私.txt"), Away);
    QCOMPARE(error, ENOENT);
    QCOMPARE(FileErrorReason(error), QStringLiteral("ファイルまたはディレクトリが見つかりません。"));
    // A missing directory and a missing file are different Windows errors, yet a reader gets the
    // same outcome for both.
    QCOMPARE(ReadRegularFile(At("gone/私.txt"), 1000).outcome, ReadOutcome::Missing);
    QCOMPARE(ReadRegularFile(At("none.txt"), 1000).outcome, ReadOutcome::Missing);
}

void TestWindowsFiles::deviceNameIsNeverRead()
{
    // "NUL" and "CON" open devices in every directory.
    for (const char *device : {"NUL", "CON", "nul.txt"}) {
        // An extension does not make "nul.txt" an ordinary file under the classic device name
        // rules. Either refusal is accepted, as long as no bytes come back.
        const ReadResult read = ReadRegularFile(At(QString::fromLatin1(device)), 1000);
        QVERIFY2(read.outcome == ReadOutcome::NotRegular || read.outcome == ReadOutcome::Unreadable, device);
        QVERIFY(read.bytes.isEmpty());
    }
}

void TestWindowsFiles::linkAtTheNameIsReplacedNotFollowed()
{
    QFile target(At("thesis.txt"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("the thesis");
    target.close();
    const std::wstring link = QDir::toNativeSeparators(At("私.txt")).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(At("thesis.txt")).toStdWString();
    // The flag lets an ordinary user make the link where developer mode is on. Elsewhere the call
    // fails and the test is skipped.
    if (!CreateSymbolicLinkW(link.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        QSKIP("this system makes no symbolic links for this user");
    // Has to be asked before the replace, which puts a regular file where the link was.
    const bool linkWorks = ReadRegularFile(At("私.txt"), 1000, Links::Followed).bytes == "the thesis";
    // Windows opens the link itself and finds a reparse point; Wine 8 cannot
    // open a link itself and says there is nothing. Neither reads through.
    const ReadResult read = ReadRegularFile(At("私.txt"), 1000);
    QVERIFY(read.outcome == ReadOutcome::NotRegular || read.outcome == ReadOutcome::Missing);
    QVERIFY(read.bytes.isEmpty());
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    // The file the link pointed to keeps its contents: the replace changed the entry at the name
    // and did not write through it.
    QCOMPARE(Read(At("thesis.txt")), QByteArray("the thesis"));
    // Read without following links, so getting the bytes shows that a regular file now stands at
    // the name.
    QCOMPARE(ReadRegularFile(At("私.txt"), 1000).bytes.toHex(' '), Away.toHex(' '));
    if (!linkWorks)
        QSKIP("the link made here leads nowhere (Wine 8): only the replace was checked");
}

// One row for each step at which a replace can be made to fail, with the error that step is to
// report.
void TestWindowsFiles::failedStepLeavesTheOldFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("create") << int(WriteFault::Step::Create) << ENOSPC;
    QTest::newRow("write") << int(WriteFault::Step::Write) << ENOSPC;
    QTest::newRow("sync") << int(WriteFault::Step::Sync) << EIO;
    QTest::newRow("rename") << int(WriteFault::Step::Rename) << EACCES;
}

void TestWindowsFiles::failedStepLeavesTheOldFile()
{
    QFETCH(int, step);
    QFETCH(int, error);
    // Puts the old file in place before the fault is set, so this write goes through.
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    WriteFault fault;
    fault.step = WriteFault::Step(step);
    fault.error = error;
    fault.acceptedBytes = 5;
    SetWriteFault(fault);
    // The result is only kept here and compared later: a failed comparison leaves the function at
    // once and would skip the line that clears the fault.
    const int got = ReplaceFileSafely(At("私.txt"), AtSeat);
    SetWriteFault(std::nullopt);
    // Where no file can be made, the old one is rewritten in place instead.
    if (fault.step == WriteFault::Step::Create && error == EACCES)
        return;
    // The caller gets the error of the failed step itself, not one from the clean-up after it.
    QCOMPARE(got, error);
    QCOMPARE(Read(At("私.txt")).toHex(' '), Away.toHex(' '));
    // Just the one name may remain, so the temporary file of the failed attempt must be gone as
    // well.
    QCOMPARE(Entries(), QStringList{"私.txt"});
}

void TestWindowsFiles::fileHeldByAnotherProgram()
{
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    // A program that opens the file without letting others delete it (an
    // editor) keeps it from being replaced: the replace fails whole.
    const std::wstring path = QDir::toNativeSeparators(At("私.txt")).toStdWString();
    // Sharing is given for reading only, without FILE_SHARE_DELETE, so the system refuses to
    // rename over the file or delete it while this handle is open.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const int error = ReplaceFileSafely(At("私.txt"), AtSeat);
    // Closed before the checks, so that a failed one does not leave the file held and the
    // temporary directory impossible to remove.
    CloseHandle(held);
    // The system may report the held file as a sharing violation or as denied access, and both
    // answers are accepted.
    QVERIFY2(error == EBUSY || error == EACCES, qPrintable(FileErrorReason(error)));
    // These words belong to the fallback sentence for unknown errors, so their absence shows that
    // the user gets a real reason.
    QVERIFY(!FileErrorReason(error).contains(u"エラー番号"));
    QCOMPARE(Read(At("私.txt")).toHex(' '), Away.toHex(' '));
    QCOMPARE(Entries(), QStringList{"私.txt"});
    // Once it is let go, the next replace goes through.
    QCOMPARE(ReplaceFileSafely(At("私.txt"), AtSeat), 0);
    QCOMPARE(Read(At("私.txt")).toHex(' '), AtSeat.toHex(' '));
}

void TestWindowsFiles::leftoversOfOurOwnGo()
{
    // A leftover is a dot, the file's own name, the fixed middle part and exactly six characters.
    // The first two fit; the third has eight characters after the dash and the fourth belongs to
    // another file.
    for (const char *name : {".私.txt.pelmoria-Ab12Cd", ".私.txt.pelmoria-zzzzzz", ".私.txt.pelmoria-toolong1",
                             ".他.txt.pelmoria-Ab12Cd"}) {
        // The file is closed at the end of each turn, so no open handle stands in the way of the
        // removal.
        QFile f(At(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The name fits with its six characters, but it is a directory and must stay.
    QVERIFY(QDir().mkdir(At(".私.txt.pelmoria-Dir000")));
    QVERIFY(IsTemporaryNameFor(QStringLiteral(".私.txt.pelmoria-Ab12Cd"), QStringLiteral("私.txt")));
    QVERIFY(!IsTemporaryNameFor(QStringLiteral(".私.txt.pelmoria-toolong1"), QStringLiteral("私.txt")));
    // Returns how many entries were removed: the two files whose names fit.
    QCOMPARE(RemoveOwnLeftovers(At("私.txt")), 2);
    QCOMPARE(Entries(), (QStringList{".他.txt.pelmoria-Ab12Cd", ".私.txt.pelmoria-Dir000", ".私.txt.pelmoria-toolong1"}));
}

void TestWindowsFiles::scanListsEntries()
{
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    QCOMPARE(ReplaceFileSafely(At(".hidden.txt"), AtSeat), 0);
    QVERIFY(QDir().mkdir(At("sub")));
    std::vector<DirEntryStat> entries;
    // Starts at a value that is not success, so the 0 below shows that the call has set it.
    int error = -1;
    QVERIFY(ScanDirectory(NativePath(dir_->path()), &entries, &error));
    QCOMPARE(error, 0);
    // The two files and the directory; "." and ".." are not reported. The name that begins with a
    // dot is listed like the others.
    QCOMPARE(int(entries.size()), 3);
    QStringList names;
    for (const DirEntryStat &e : entries) {
        const QString name = PathFromNative(e.name);
        names << name;
        QCOMPARE(e.regular, name != u"sub");
        QVERIFY(!e.link);
        if (name == u"私.txt")
            QCOMPARE(e.size, Away.size());
    }
    // The scan promises no order here, so the names are sorted before they are compared.
    names.sort();
    QCOMPARE(names, (QStringList{".hidden.txt", "sub", "私.txt"}));
    // A directory that cannot be opened gives false with the reason in error, unlike an empty one.
    QVERIFY(!ScanDirectory(NativePath(At("gone")), &entries, &error));
    QCOMPARE(error, ENOENT);
}

void TestWindowsFiles::removeTakesTheEntry()
{
    QCOMPARE(ReplaceFileSafely(At("私.txt"), Away), 0);
    QCOMPARE(RemoveFileEntry(At("私.txt")), 0);
    QVERIFY(Entries().isEmpty());
    // Removing what is already gone is reported and not passed off as success.
    QCOMPARE(RemoveFileEntry(At("私.txt")), ENOENT);
}

void TestWindowsFiles::reasons_data()
{
    // Different Windows errors may share a sentence: a missing file and a missing path read the
    // same, and so do the two network errors.
    QTest::addColumn<int>("win32");
    QTest::addColumn<QString>("text");
    QTest::newRow("not found") << int(ERROR_FILE_NOT_FOUND) << "ファイルまたはディレクトリが見つかりません。";
    QTest::newRow("no path") << int(ERROR_PATH_NOT_FOUND) << "ファイルまたはディレクトリが見つかりません。";
    QTest::newRow("denied") << int(ERROR_ACCESS_DENIED) << "アクセスする権限がありません。";
    QTest::newRow("in use") << int(ERROR_SHARING_VIOLATION) << "ファイルが使用中です。";
    QTest::newRow("disk full") << int(ERROR_DISK_FULL) << "ディスクの空き容量が足りません。";
    QTest::newRow("write protected") << int(ERROR_WRITE_PROTECT) << "読み取り専用のファイルシステムです。";
    QTest::newRow("share gone") << int(ERROR_NETNAME_DELETED) << "ネットワークの接続が切れています。";
    QTest::newRow("no such share") << int(ERROR_BAD_NETPATH) << "ネットワークの接続が切れています。";
    QTest::newRow("not ready") << int(ERROR_NOT_READY) << "デバイスの準備ができていません。";
    QTest::newRow("credentials") << int(ERROR_LOGON_FAILURE) << "共有フォルダーに接続する資格情報が正しくありません。";
    // A code without a sentence of its own must keep its number through the conversion to an errno
    // value, since 1234 has to turn up in the text.
    QTest::newRow("unknown") << 1234 << "システムエラーが発生しました（Windows のエラー番号 1234）。";
}

void TestWindowsFiles::reasons()
{
    QFETCH(int, win32);
    QFETCH(QString, text);
    // Checks both steps together, from the Windows code to the errno value and from there to the
    // sentence.
    QCOMPARE(FileErrorReason(ErrnoFromWin32(DWORD(win32))), text);
}

void TestWindowsFiles::oneCopyPerSession()
{
    QVERIFY(InstanceLockPath(QStringLiteral("pelmoria")).startsWith(u"Local\\"));
    // The process id keeps two runs of this test at the same time from meeting in one name.
    const QString key = QStringLiteral("pelmoria-test-%1").arg(GetCurrentProcessId());
    QVERIFY(AcquireSingleInstance(key));
    // The same process asking again keeps it.
    QVERIFY(AcquireSingleInstance(key));
    // Another holder of the name in this session: the next start is refused.
    const std::wstring other = InstanceLockPath(key + u'2').toStdWString();
    // Created without taking ownership: that the name exists is enough for the refusal below. The
    // handle is made outside AcquireSingleInstance, so it counts as a stranger's although the
    // process is the same.
    const HANDLE held = CreateMutexW(nullptr, FALSE, other.c_str());
    QVERIFY(held);
    QVERIFY(!AcquireSingleInstance(key + u'2'));
    // The system drops the name with its last handle. A refused call that kept its own handle open
    // would hold the name alive and spoil the start below.
    CloseHandle(held);
    // Once it has ended, the start goes through.
    QVERIFY(AcquireSingleInstance(key + u'2'));
}

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
