/*
 * Tests that a pinned share keeps its meaning when the directory at its path is swapped. PinShare
 * notes the place on the first call and compares on later ones; the pin lasts between calls and
 * also governs writing, removing, listing and reading below that path. swaps() pins, makes one
 * change to the tree, looks again and then tries those four operations. RepinShare accepts a new
 * place, but only when its two names differ in the sense of SameShareName.
 */
#include "os/dirscan.h"
#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/saferead.h"
#include "os/safewrite.h"
#include "os/sharedir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A \x escape takes in all hex digits that follow it, so a plain letter from a to f right behind
// one would change the byte.
const QByteArray Yamada = QByteArrayLiteral("\x8e\x52\x93\x63\r\n");
const QByteArray Secret = QByteArrayLiteral("\x8e\xd0\x8a\x4f\x94\xe9: \x90\x94\x8e\x9a\r\n");

// What happens to the share between the first pin and the next look.
enum class Change { None, SwappedForLink, MadeAnew, Gone, LinkTargetSwapped, LinkRetargeted, RenamedAgain };

} // namespace

// Stands after the unnamed namespace because the macro must be used at global scope.
Q_DECLARE_METATYPE(Change)

class TstShareDir : public QObject {
    Q_OBJECT

private slots:
    void swaps_data();
    void swaps();
    void repinTakesTheNamedPlace();
    void spellings_data();
    void spellings();
};

void TstShareDir::swaps_data()
{
    QTest::addColumn<bool>("throughLink"); // the share's path is a link at the first pin
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("look");        // PinShare's answer afterwards
    QTest::addColumn<QString>("landsIn"); // where the next write goes; empty: nowhere

    const QString share = QStringLiteral("行先");
    QTest::newRow("unchanged") << false << Change::None << 0 << share;
    QTest::newRow("swapped for a link to a private folder")
        << false << Change::SwappedForLink << ShareReplaced << QString();
    // A plain directory made at the same path is accepted, unlike a link put there.
    QTest::newRow("removed and made anew at its path") << false << Change::MadeAnew << 0 << share;
    QTest::newRow("gone") << false << Change::Gone << ENOENT << QString();
    // The old directory still exists under another name, yet writes must go to the new one at the
    // path.
    QTest::newRow("moved away, its old name back") << false << Change::RenamedAgain << 0 << share;
    QTest::newRow("a link in the path, unchanged") << true << Change::None << 0 << share;
    QTest::newRow("a link in the path, its target swapped")
        << true << Change::LinkTargetSwapped << ShareReplaced << QString();
    QTest::newRow("a link in the path, pointed elsewhere")
        << true << Change::LinkRetargeted << ShareReplaced << QString();
}

// A colleague who can write the share's parent swaps the share: nothing of
// the private folder is read, listed or written, and the look says why.
void TstShareDir::swaps()
{
    QFETCH(bool, throughLink);
    QFETCH(Change, change);
    QFETCH(int, look);
    QFETCH(QString, landsIn);

    // True whenever the row makes a link at some point, while throughLink says only whether the
    // pinned path is one. SwappedForLink starts on the plain directory and still needs links to
    // work.
    const bool linked = throughLink || change == Change::SwappedForLink || change == Change::LinkTargetSwapped
                        || change == Change::LinkRetargeted;
#ifdef Q_OS_WIN
    if (linked)
        QSKIP("QFile::link makes a shortcut on Windows, no link a path leads through");
#endif
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString parent = tmp.filePath(QStringLiteral("parent"));
    const QString real = parent + QStringLiteral("/行先");
    const QString privateDir = tmp.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QDir().mkpath(privateDir));
    QVERIFY(Write(real + QStringLiteral("/私.txt"), "old"));
    // RemoveFileEntry is later called with this very name, so a removal that reached the private
    // folder would be noticed.
    QVERIFY(Write(privateDir + QStringLiteral("/山田.txt"), Yamada));
    QVERIFY(Write(privateDir + QStringLiteral("/社外秘.txt"), Secret));
    const QString link = parent + QStringLiteral("/link");
    if (linked)
        QVERIFY(QFile::link(real, link));
    // The path the share is known by from here on. It stays the same while the tree below it
    // changes.
    const QString dir = throughLink ? link : real;

    // The first pin has to come before the change, or the swapped place would be taken as the
    // share.
    QCOMPARE(PinShare(dir), 0);
    // Shows that the pinned path works before the change, and leaves "first" as a mark in the
    // original directory.
    QCOMPARE(ReplaceFileSafely(dir + QStringLiteral("/私.txt"), "first"), 0);
    QCOMPARE(Read(real + QStringLiteral("/私.txt")), QByteArray("first"));

    const QString moved = parent + QStringLiteral("/行先.old");
    switch (change) {
    case Change::None:
        break;
    case Change::SwappedForLink:
    case Change::LinkTargetSwapped:
        // The rename frees the name for the link. If the share was pinned through a link, that
        // link is untouched and now leads on through real to the private folder.
        QVERIFY(QDir(parent).rename(QStringLiteral("行先"), QStringLiteral("行先.old")));
        QVERIFY(QFile::link(privateDir, real));
        break;
    case Change::MadeAnew:
        // The old file goes with the directory, so the later write finds nothing to replace and
        // has to create it.
        QVERIFY(QDir(real).removeRecursively());
        QVERIFY(QDir().mkpath(real));
        break;
    case Change::Gone:
        QVERIFY(QDir(parent).rename(QStringLiteral("行先"), QStringLiteral("行先.old")));
        break;
    case Change::RenamedAgain:
        QVERIFY(QDir(parent).rename(QStringLiteral("行先"), QStringLiteral("行先.old")));
        QVERIFY(QDir().mkpath(real));
        break;
    case Change::LinkRetargeted:
        // QFile::link does not replace an existing entry, so the old link goes first.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(privateDir, link));
        break;
    }

    QCOMPARE(PinShare(dir), look);
    // All four operations run before their results are checked, so a failed check on one cannot
    // hide the harm done by another.
    const int written = ReplaceFileSafely(dir + QStringLiteral("/私.txt"), "second");
    // This name exists only in the private folder. Where the share is in order, the answer must
    // therefore be ENOENT.
    const int removed = RemoveFileEntry(dir + QStringLiteral("/山田.txt"));
    std::vector<DirEntryStat> listed;
    int listError = 0;
    const bool listedOk = ScanDirectory(NativePath(dir), &listed, &listError);
    const ReadResult secret = ReadRegularFile(dir + QStringLiteral("/社外秘.txt"), 1024);

    QCOMPARE(Read(privateDir + QStringLiteral("/山田.txt")), Yamada);
    QCOMPARE(Read(privateDir + QStringLiteral("/社外秘.txt")), Secret);
    // Besides the two old files nothing may be here; a write that followed the swap would have
    // added 私.txt.
    QCOMPARE(QDir(privateDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("山田.txt"), QStringLiteral("社外秘.txt")}));
    // Only the bytes are checked, as the reason for getting none differs from row to row.
    QVERIFY(secret.bytes != Secret);
    for (const DirEntryStat &entry : listed)
        QVERIFY(entry.name != QStringLiteral("社外秘.txt").toUtf8());
    if (landsIn.isEmpty()) {
        // The write and the listing must report the same code as the look, ENOENT or
        // ShareReplaced, not some error of their own.
        QCOMPARE(written, look);
        QCOMPARE(listedOk, false);
        QCOMPARE(listError, look);
        // The original directory was moved in some of these rows only. Where it was, "first" shows
        // that the refused write did not reach it by another way.
        if (QFile::exists(moved + QStringLiteral("/私.txt")))
            QCOMPARE(Read(moved + QStringLiteral("/私.txt")), QByteArray("first"));
    } else {
        QCOMPARE(written, 0);
        QCOMPARE(removed, ENOENT);
        QVERIFY(listedOk);
        // Read by the real path, not through the link, to show in which directory the bytes
        // landed.
        QCOMPARE(Read(parent + QLatin1Char('/') + landsIn + QStringLiteral("/私.txt")), QByteArray("second"));
    }
    if (look == ShareReplaced)
        QCOMPARE(FileErrorReason(written), QStringLiteral("共有ディレクトリが別の場所に置き換えられています"));
}

// The settings naming another directory take it as it is; naming the same
// one again (spelled otherwise) blesses no swap.
void TstShareDir::repinTakesTheNamedPlace()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, no link a path leads through");
#endif
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString share = tmp.filePath(QStringLiteral("行先"));
    const QString other = tmp.filePath(QStringLiteral("移転先"));
    QVERIFY(QDir().mkpath(share));
    QVERIFY(QDir().mkpath(other));
    QCOMPARE(PinShare(share), 0);
    // The directory must be gone before a link can take its name.
    QVERIFY(QDir(share).removeRecursively());
    QVERIFY(QFile::link(other, share));
    QCOMPARE(PinShare(share), ShareReplaced);
    // Doubled separators at the end still name the same share, so this call changes nothing and
    // the next look refuses as before.
    RepinShare(share + QStringLiteral("//"), share);
    QCOMPARE(PinShare(share), ShareReplaced);
    // The old name need not exist: that it differs is enough to drop the pin, and the next
    // PinShare takes the place the link leads to.
    RepinShare(tmp.filePath(QStringLiteral("前の共有")), share);
    QCOMPARE(PinShare(share), 0);
    QCOMPARE(ReplaceFileSafely(share + QStringLiteral("/私.txt"), "moved"), 0);
    // Read through the other directory, which shows that the link is now followed.
    QCOMPARE(Read(other + QStringLiteral("/私.txt")), QByteArray("moved"));
}

void TstShareDir::spellings_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("separators doubled and at the end") << "/a/b" << "/a//b/" << true;
    QTest::newRow("another directory") << "/a/b" << "/a/c" << false;
#ifdef Q_OS_WIN
    QTest::newRow("a drive, either separator") << "C:\\a\\b" << "C:/a/b/" << true;
    QTest::newRow("a drive's root") << "C:\\" << "C:/" << true;
    // The two separators in front mark a UNC path, and either kind of slash must do for them.
    QTest::newRow("a UNC path") << "\\\\srv\\share\\x" << "//srv/share/x/" << true;
#else
    // Dropping the separators at the end would leave nothing of either path, yet both must still
    // count as the root.
    QTest::newRow("the root") << "/" << "//" << true;
#endif
}

void TstShareDir::spellings()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameShareName(a, b), same);
}

QTEST_GUILESS_MAIN(TstShareDir)
#include "tst_sharedir.moc"
