/*
 * Tests how two paths are judged to name one file or two. JudgeSameFile is first given made-up
 * identities and probe outcomes; IdentityOf, ProbeSameEntry and IsAnotherFile then work on real
 * files. Those lie in one directory reached by two spellings, which TwoSpellings prepares, or
 * under two names in a temporary directory. Make has to run before First, because it sets the
 * first spelling while it returns the second.
 */
#include "os/fileidentity.h"
#include "support/smbshare.h"
#include "support/uncshare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

#include <memory>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// QTest needs these declarations to carry the types in data columns. The macro specializes a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(FileIdentity)
Q_DECLARE_METATYPE(ProbeOutcome)
Q_DECLARE_METATYPE(Sameness)

namespace {

const QByteArray Status = QByteArray::fromHex("8E52936381408ECA90C882C982A282DC82B70D0A");

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, so a test never goes on with half a file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened from comparing equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList Entries(const QString &dir)
{
    // Hidden and system entries are listed too, so a probe left behind shows up even if its name
    // starts with a dot.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString Describe(const FileIdentity &id)
{
    if (!id.known)
        return QStringLiteral("no identity");
    return QStringLiteral("volume %1, file %2, %3")
        .arg(id.volume, 0, 16)
        .arg(id.file, 0, 16)
        .arg(id.lasting ? QStringLiteral("lasting") : QStringLiteral("not lasting"));
}

// One directory by two spellings; the second spelling's mount, if any, is
// undone first.
class TwoSpellings {
public:
    // The destructor's body runs before the members are destroyed, so the bind mount is gone by
    // the time temp_ removes the tree that holds the mount point.
    ~TwoSpellings()
    {
        if (!mounted_.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {mounted_});
    }

    // Empty when this system has no such spelling here.
    QString Make(const QString &kind)
    {
        if (kind == QLatin1String("smbnetfs")) {
            // smbnetfs takes a share's name in any case, and numbers a file
            // anew for each path: one share by two paths of one FUSE mount.
            smb_ = std::make_unique<SmbShare>();
            if (!smb_->Why().isEmpty())
                return {};
            first_ = smb_->Mounted();
            // Cuts the last six characters off the mount's path and puts the capitals in their
            // place: a path ending in /office becomes one ending in /OFFICE. This relies on a
            // share name of exactly six characters at the end.
            const QString second = first_.left(first_.size() - 6) + QStringLiteral("OFFICE");
            return QFileInfo::exists(second) ? second : QString();
        }
        if (kind == QLatin1String("link") || kind == QLatin1String("bind mount")) {
            if (!temp_.isValid())
                return {};
            first_ = temp_.filePath(QStringLiteral("share"));
            const QString second = temp_.filePath(QStringLiteral("second"));
            if (!QDir().mkpath(first_))
                return {};
            if (kind == QLatin1String("link"))
                return QFile::link(first_, second) ? second : QString();
#ifndef Q_OS_WIN
            // Mounting needs root, and the mount point must exist before mount runs. After a
            // failure mounted_ stays empty, so the destructor unmounts nothing.
            if (::geteuid() != 0 || !QDir().mkpath(second)
                || QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), first_, second}) != 0)
                return {};
            mounted_ = second;
            return second;
#endif
            return {};
        }
        // The Windows spellings of the share the Wine wrapper sets up.
        if (!unc_.isValid())
            return {};
        const QString letter = unc_.LetterPath();
        const QString share = qEnvironmentVariable("PELMORIA_UNC_SHARE");
        // The part of the UNC path after the share's own name, to be put behind other spellings of
        // the share. With \\h\s as the share and \\h\s\d as the path, it is \d.
        const QString rest = unc_.Path().mid(share.size());
        if (kind == QLatin1String("UNC, then drive letter")) {
            first_ = unc_.Path();
            // The letter may be empty; the caller then takes it as no second spelling and skips.
            return letter;
        }
        if (kind == QLatin1String("drive letter, then UNC")) {
            first_ = letter;
            // Without a drive letter there is no first spelling, so the UNC path, though valid, is
            // not offered as the second.
            return letter.isEmpty() ? QString() : unc_.Path();
        }
        if (kind == QLatin1String("UNC, then \\\\?\\UNC\\")) {
            first_ = unc_.Path();
            // mid(2) drops the two leading backslashes, as this form has its own: \\h\s becomes
            // \\?\UNC\h\s.
            return QStringLiteral("\\\\?\\UNC\\") + share.mid(2) + rest;
        }
        if (kind == QLatin1String("drive letter, then \\\\?\\")) {
            first_ = letter;
            return letter.isEmpty() ? QString() : QStringLiteral("\\\\?\\") + letter;
        }
        // A third spelling: the share's folder through Z:, Wine's drive of
        // the host's root.
        const QString prefix = qEnvironmentVariable("WINEPREFIX");
        // Z: stands for the host's root, so only a prefix given as a path from that root can be
        // put behind it. An unset WINEPREFIX is empty and falls through to the empty answer.
        if (kind == QLatin1String("drive letter, then Wine's Z:") && prefix.startsWith(u'/')) {
            first_ = letter;
            // A prefix of /w gives Z:\w\pelmoria-share, followed by the rest of the path.
            return letter.isEmpty()
                       ? QString()
                       : QDir::toNativeSeparators(QStringLiteral("Z:") + prefix + QStringLiteral("/pelmoria-share"))
                             + rest;
        }
        return {};
    }
    QString First() const
    {
        return first_;
    }

private:
    QTemporaryDir temp_;
    UncShare unc_;
    QString first_;
    // Set only after a mount has succeeded; the destructor goes by it.
    QString mounted_;
    std::unique_ptr<SmbShare> smb_;
};

} // namespace

class TstFileIdentity : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void oneFileByTwoSpellings_data();
    void oneFileByTwoSpellings();
    void twoFiles_data();
    void twoFiles();
};

void TstFileIdentity::judge_data()
{
    QTest::addColumn<FileIdentity>("a");
    QTest::addColumn<FileIdentity>("b");
    QTest::addColumn<ProbeOutcome>("probe");
    QTest::addColumn<Sameness>("sameness");
    // The values in the braces below are known, lasting, volume and file, in that order. The one
    // built by default has no identity.
    const FileIdentity none;
    const FileIdentity file{true, true, 1, 10};
    const FileIdentity otherFile{true, true, 1, 11};
    const FileIdentity fuseFile{true, false, 1, 10};
    const FileIdentity fuseOther{true, false, 1, 11};
    const FileIdentity otherVolume{true, true, 2, 11};
    // The typed parameters make the compiler check each value against its column; a bare newRow
    // would find a wrong type only at run time.
    const auto row = [](const char *name, FileIdentity a, FileIdentity b, ProbeOutcome probe, Sameness sameness) {
        QTest::newRow(name) << a << b << probe << sameness;
    };
    row("one number", file, file, ProbeOutcome::NotRun, Sameness::Same);
    // Equal numbers on one volume mean one file even if they do not last.
    row("one number, not lasting", fuseFile, fuseFile, ProbeOutcome::NotRun, Sameness::Same);
    // Both numbers last and the volume is one, so 10 and 11 must be two files. This is the only
    // row where numbers alone prove that.
    row("two numbers on one volume", file, otherFile, ProbeOutcome::NotRun, Sameness::Another);
    // One number that does not last is enough to spoil the proof: such a file system may give a
    // single file another number for each path.
    row("two numbers, one not lasting", file, fuseOther, ProbeOutcome::NotRun, Sameness::Unknown);
    row("two numbers, neither lasting", fuseFile, fuseOther, ProbeOutcome::NotRun, Sameness::Unknown);
    // File numbers mean something only within their volume, and one share mounted twice shows up
    // as two volumes, so the answer stays open.
    row("two volumes (two mounts of one share)", file, otherVolume, ProbeOutcome::NotRun, Sameness::Unknown);
    row("the first without identity", none, file, ProbeOutcome::NotRun, Sameness::Unknown);
    row("the second without identity", file, none, ProbeOutcome::NotRun, Sameness::Unknown);
    row("probe seen", none, none, ProbeOutcome::Seen, Sameness::Same);
    row("probe not seen", none, none, ProbeOutcome::NotSeen, Sameness::Another);
    // A probe that could not be written proves nothing, and the answer then leans to one file
    // rather than two.
    row("probe not written: kept as one", none, none, ProbeOutcome::Failed, Sameness::Same);
    // The same pair gives Unknown when no probe has run; a probe that was seen settles it.
    row("the probe over the numbers", fuseFile, fuseOther, ProbeOutcome::Seen, Sameness::Same);
}

void TstFileIdentity::judge()
{
    QFETCH(FileIdentity, a);
    QFETCH(FileIdentity, b);
    QFETCH(ProbeOutcome, probe);
    QFETCH(Sameness, sameness);
    QCOMPARE(JudgeSameFile(a, b, probe), sameness);
}

void TstFileIdentity::oneFileByTwoSpellings_data()
{
    QTest::addColumn<QString>("kind");
#ifdef Q_OS_WIN
    // The text is both the row's name and the key Make compares, so it has to match there letter
    // for letter. Make answers an unknown kind with an empty path, and the row would be skipped,
    // not failed.
    for (const char *kind : {"UNC, then drive letter", "drive letter, then UNC", "UNC, then \\\\?\\UNC\\",
                             "drive letter, then \\\\?\\", "drive letter, then Wine's Z:"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
#else
    QTest::newRow("link") << QStringLiteral("link");
    QTest::newRow("bind mount") << QStringLiteral("bind mount");
    QTest::newRow("smbnetfs, the share's name in capitals") << QStringLiteral("smbnetfs");
#endif
}

// The file is one, its numbers are one, and a probe through one spelling is
// seen through the other and leaves nothing behind.
void TstFileIdentity::oneFileByTwoSpellings()
{
    QFETCH(QString, kind);
    // QSKIP and a failed check return from the function early; the destructor undoes the mount on
    // those ways out too.
    TwoSpellings spellings;
    const QString second = spellings.Make(kind);
    if (second.isEmpty())
        QSKIP("no such second spelling here (a bind mount and a Samba server need root)");
    const QString first = spellings.First();
    const QString name = QDir::separator() + QStringLiteral("山田.txt");
    QVERIFY(Write(first + name, Status));
    // Reading through the second spelling what was written through the first shows that both
    // really lead to one directory, which the checks below take for granted.
    QCOMPARE(Read(second + name), Status);
    const FileIdentity a = IdentityOf(first + name);
    const FileIdentity b = IdentityOf(second + name);
    qInfo("%s: %s", qPrintable(first), qPrintable(Describe(a)));
    qInfo("%s: %s", qPrintable(second), qPrintable(Describe(b)));
    // Unknown is allowed, as smbnetfs numbers a file by its path. Only Another would be a wrong
    // answer for one file.
    QVERIFY(JudgeSameFile(a, b, ProbeOutcome::NotRun) != Sameness::Another);
    // The probe is tried in both directions, so its answer must not depend on which spelling is
    // written and which is looked at.
    QCOMPARE(ProbeSameEntry(second + name, first + name), ProbeOutcome::Seen);
    QCOMPARE(ProbeSameEntry(first + name, second + name), ProbeOutcome::Seen);
    QVERIFY(!IsAnotherFile(first + name, second + name));
    QVERIFY(!IsAnotherFile(second + name, first + name));
    // A single entry left in the directory means that the probes above were taken away again.
    QCOMPARE(Entries(first), QStringList{"山田.txt"});
    QCOMPARE(Read(first + name), Status);
}

void TstFileIdentity::twoFiles_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondName"); // in a second directory when it has one
    QTest::addColumn<bool>("another");
    QTest::newRow("two directories") << "a/山田.txt"
                                     << "b/山田.txt" << true;
    QTest::newRow("two names") << "a/山田.txt"
                               << "a/田中.txt" << true;
#ifdef Q_OS_WIN
    // With false as the last value the second name is never written; it has to find the file made
    // under the first.
    QTest::newRow("the case only: one file") << "a/Yamada.txt"
                                             << "a/yamada.txt" << false;
#else
    // Holds where the temporary directory's file system tells upper and lower case apart, as the
    // usual ones on Linux do.
    QTest::newRow("the case only: two files") << "a/Yamada.txt"
                                              << "a/yamada.txt" << true;
#endif
}

void TstFileIdentity::twoFiles()
{
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);
    QFETCH(bool, another);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Both directories are made for each row, as the count at the end lists both.
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("a")) && QDir(temp.path()).mkpath(QStringLiteral("b")));
    const QString first = QDir::toNativeSeparators(temp.filePath(firstName));
    const QString second = QDir::toNativeSeparators(temp.filePath(secondName));
    QVERIFY(Write(first, Status));
    // Where both names are one file, this write would replace the first file's bytes and the later
    // Read(first) would fail.
    if (another)
        QVERIFY(Write(second, Status + Status));
    QCOMPARE(IsAnotherFile(first, second), another);
    QCOMPARE(ProbeSameEntry(second, first), another ? ProbeOutcome::NotSeen : ProbeOutcome::Seen);
    QCOMPARE(Read(first), Status);
    // No probe is left.
    QCOMPARE(Entries(temp.filePath(QStringLiteral("a"))).size() + Entries(temp.filePath(QStringLiteral("b"))).size(),
             another ? 2 : 1);
}

QTEST_GUILESS_MAIN(TstFileIdentity)
#include "tst_fileidentity.moc"
