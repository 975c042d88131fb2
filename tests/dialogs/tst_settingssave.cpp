/*
 * Drives the settings window as a user would, by filling controls and clicking Command1, and then
 * checks what the save left: the settings and presence files in bytes, the status file in the
 * shared directory, the messages, and whether the window closed. Stored and Open turn a record
 * into a settings file and an open window, on a DialogFixture made anew for each row. The
 * program's globals, such as Settings and OldStatusPath, are read and set directly. Refused input
 * or an unwritten settings file must change nothing, while a failure at the presence or status
 * file leaves the settings saved.
 */
#include "support/dialogfixture.h"

#include "common/presencesettings.h"
#include "common/screenpassword.h"
#include "common/statusfile.h"
#include "controls/multirowtabs.h"
#include "desktop/fonts.h"
#include "support/smbshare.h"
#include "support/uncshare.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
// Differs from the at-seat line a save writes, so a file that still holds it was not rewritten.
const QByteArray OldStatus = "old status\r\n";
}

// The save of the settings window: the settings file in bytes, and the
// status file where the name and the shared directory put it.
class TestSettingsSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyControlIntoTheFile();
    void presenceIntoItsFile();
    void presenceFileNotWritten();
    void unchangedLeavesTheStatusFile_data();
    void unchangedLeavesTheStatusFile();
    void statusFileMoves_data();
    void statusFileMoves();
    void otherSpellingKeepsTheFile_data();
    void otherSpellingKeepsTheFile();
    void moveStaysInTheShare_data();
    void moveStaysInTheShare();
    void moveAfterTheShareWasSwapped_data();
    void moveAfterTheShareWasSwapped();
    void wholeNumbers_data();
    void wholeNumbers();
    void screenPassword_data();
    void screenPassword();
    void passwordTypedTwice_data();
    void passwordTypedTwice();
    void refusals_data();
    void refusals();
    void sharingOff_data();
    void sharingOff();
    void newStatusFileNotWritten();
    void moveAfterAFailedOne_data();
    void moveAfterAFailedOne();
    void oldStatusFileNotDeleted_data();
    void oldStatusFileNotDeleted();
    void settingsFileNotWritten();
    void passwordHashNotMade();

private:
    // Returns null when the settings file cannot be written. QVERIFY only returns from the
    // function it stands in, so each test must check the pointer itself.
    Where_coler *Open(const SettingsRecord &record);
    SettingsRecord Stored(const QString &name) const;
    // Made in init and dropped in cleanup. The window is not owned here: a successful save closes
    // it, so tests then ask Where_coler::Open() instead of using their old pointer.
    std::unique_ptr<DialogFixture> fx_;
};

// QtTest calls this before each data row, so the rows of one table do not see each other's files.
void TestSettingsSave::init()
{
    fx_ = std::make_unique<DialogFixture>();
}

// QtTest calls this after a failed or skipped row too, so the fixture's clean-up does not depend
// on a test reaching its end.
void TestSettingsSave::cleanup()
{
    fx_.reset();
}

// Serves both as the record a test starts from and as the base of the expected one. A test changes
// only the fields its save should alter, so a stray change elsewhere shows up when the bytes are
// compared.
SettingsRecord TestSettingsSave::Stored(const QString &name) const
{
    SettingsRecord s = DialogFixture::Example(fx_->Share());
    s.name = name;
    return s;
}

// Goes through the file rather than handing the record over, so the window starts from what is on
// disk.
Where_coler *TestSettingsSave::Open(const SettingsRecord &record)
{
    if (!fx_->WriteSettings(record))
        return nullptr;
    return fx_->OpenSettings();
}

// Each control gets a value of its own, such as 1, 2 and 3 for the three colour bars, so two
// fields swapped on the way to the file would be noticed.
void TestSettingsSave::everyControlIntoTheFile()
{
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    w->P_endsave->setChecked(false);
    w->P_name_txt->setText(QStringLiteral("私"));
    w->hsbred->setValue(1);
    w->hsbGreen->setValue(2);
    w->hsbBlue->setValue(3);
    w->text_Points->setText(QStringLiteral("20"));
    w->P_text_speed->setText(QStringLiteral("5"));
    // The box is editable, so the name is set as typed text and need not be in its list.
    w->p_ini_fname->setEditText(QStringLiteral("ＭＳ 明朝"));
    w->P_ini_bold->setChecked(false);
    w->P_ini_italic->setChecked(true);
    w->P_ini_underline->setChecked(true);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());

    SettingsRecord expected = Stored(QStringLiteral("私"));
    expected.Endsave = false;
    expected.red_txt = 1;
    expected.green_txt = 2;
    expected.bule_txt = 3;
    expected.F_size = 20;
    expected.speed = 5;
    expected.F_name = QStringLiteral("ＭＳ 明朝");
    expected.F_bold = false;
    expected.F_italic = true;
    expected.F_underline = true;
    // The file and the record in memory are both compared: either could be right while the other
    // fell behind, and the program goes on working with the record.
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(expected));
    QCOMPARE(Settings, expected);
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

// The lock, idle and logout switches go into presence.ini; pelmoria.ini
// keeps its fifteen lines.
void TestSettingsSave::presenceIntoItsFile()
{
    // Empty until the callback runs, which keeps "not called" apart from "called with the
    // defaults".
    std::optional<PresenceSettings> handed;
    Where_coler::presenceSaved = [&handed](const PresenceSettings &s) { handed = s; };
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    w->P_lock_away->setChecked(false);
    w->P_idle_away->setChecked(true);
    // The blanks are dropped, and 240 is the highest value accepted; the refusals table has 241.
    w->P_idle_minutes->setText(QStringLiteral(" 240 "));
    w->P_away_text->setText(QStringLiteral("会議中"));
    w->P_logout_home->setChecked(false);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    // The whole file is compared, so the order of the lines, the spelling of the switches and the
    // CR LF endings are fixed here as well.
    QCOMPARE(ReadBytes(PresenceFilePath()), QByteArray("\"lock_away\",#FALSE#\r\n"
                                                       "\"idle_away\",#TRUE#\r\n"
                                                       "\"idle_minutes\",240\r\n"
                                                       "\"logout_home\",#FALSE#\r\n"
                                                       "\"away_text\",\"")
                                                + QByteArray::fromHex("89EF8B639286") + "\"\r\n");
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(Stored(QStringLiteral("A"))));
    QVERIFY(handed);
    // The running program is handed the same values that the next start would load from the file.
    QCOMPARE(*handed, LoadPresenceSettings());
    QCOMPARE(fx_->desktop.messages.size(), 0);

    // Saved untouched, the defaults as the file had them.
    QVERIFY(QFile::remove(PresenceFilePath()));
    w = fx_->OpenSettings();
    QVERIFY(w);
    w->Command1->click();
    QCOMPARE(LoadPresenceSettings(), PresenceSettings{});
    // Loading the defaults would not prove that anything was written, so the lines of the new file
    // are counted as well.
    QCOMPARE(ReadBytes(PresenceFilePath()).count("\r\n"), 5);
}

void TestSettingsSave::presenceFileNotWritten()
{
    bool handed = false;
    Where_coler::presenceSaved = [&handed](const PresenceSettings &) { handed = true; };
    // One line is enough for this switch to be read; the check after opening makes sure the box
    // really starts out set, so that clearing it is a change.
    const QByteArray old = "\"idle_away\",#TRUE#\r\n";
    QVERIFY(WriteBytes(PresenceFilePath(), old));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    QVERIFY(w->P_idle_away->isChecked());
    w->P_name_txt->setText(QStringLiteral("B"));
    w->P_idle_away->setChecked(false);
    WriteFault fault;
    // The fault is tied to this one path, so the settings file and the status file can still be
    // written in the same save.
    fault.pathPrefix = PresenceFilePath();
    fault.error = ENOSPC;
    SetWriteFault(fault);
    w->Command1->click();
    // Cleared before the checks, because a failing QCOMPARE returns at once and would leave the
    // fault in place for later tests.
    ClearWriteFailure();
    // Said, the old file whole and the switches in force; the rest saved.
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QVERIFY(fx_->desktop.messages.first().prompt.startsWith(PresenceFilePath()));
    QCOMPARE(ReadBytes(PresenceFilePath()), old);
    // The callback must stay silent: otherwise the program would run with switches that the file
    // on disk does not hold.
    QVERIFY(!handed);
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(Stored(QStringLiteral("B"))));
    QCOMPARE(ReadBytes(fx_->Share("B.txt")), DialogFixture::AtSeatBytes(QStringLiteral("B")));
    QVERIFY(!Where_coler::Open());
}

// In the second row sharing is off when the window opens. Turning it on with the name and
// directory as stored still counts as unchanged, and the file already there keeps its text.
void TestSettingsSave::unchangedLeavesTheStatusFile_data()
{
    QTest::addColumn<bool>("sharingAtOpen");
    QTest::newRow("sharing on") << true;
    QTest::newRow("sharing turned on at this save") << false;
}

void TestSettingsSave::unchangedLeavesTheStatusFile()
{
    QFETCH(bool, sharingAtOpen);
    SettingsRecord s = Stored(QStringLiteral("A"));
    s.dir_ckeck = sharingAtOpen;
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    Where_coler *w = Open(s);
    QVERIFY(w);
    // click() is used rather than setChecked() so that whatever answers the click runs as well.
    // The directory is typed after it, so the test does not rest on what the click leaves in that
    // box.
    if (!sharingAtOpen) {
        w->P_kyoyu_check->click();
        w->P_ikisakitxt->setText(fx_->Share());
    }
    // An unrelated change that must reach the file. Without it, a save that did nothing at all
    // could pass the status file checks.
    w->hsbred->setValue(7);
    w->Command1->click();
    QCOMPARE(ReadBytes(fx_->Share("A.txt")), OldStatus);
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{"A.txt"});
    // The path is noted even though nothing moved. The sharingOff test relies on this, since a
    // later save with sharing off looks there for the file to delete.
    QCOMPARE(OldStatusPath, fx_->Share("A.txt"));
    s.dir_ckeck = true;
    s.red_txt = 7;
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(s));
}

// Every row changes the name or the text of the directory, so the at-seat line is written anew,
// even where the file ends up in the same place. Only the file at the new place may be left.
void TestSettingsSave::statusFileMoves_data()
{
    QTest::addColumn<QString>("name");  // as typed into the box
    QTest::addColumn<QString>("dir");   // "share" or "other"
    QTest::addColumn<bool>("oldPresent");
    QTest::addColumn<QStringList>("inShare");
    QTest::addColumn<QStringList>("inOther");  // or in the share named by UNC
    QTest::newRow("A to B in one directory") << "B" << "share" << true << QStringList{"B.txt"} << QStringList{};
    // There is nothing to delete here, and that must not bring up a message.
    QTest::newRow("A to B, no A.txt yet") << "B" << "share" << false << QStringList{"B.txt"} << QStringList{};
    QTest::newRow("the directory only") << "A" << "other" << true << QStringList{} << QStringList{"A.txt"};
    QTest::newRow("name and directory") << "B" << "other" << true << QStringList{} << QStringList{"B.txt"};
    // Where the file system ignores case, both names mean one file. Deleting the old name after
    // writing the new one would then remove the file just written.
    QTest::newRow("the case only") << "a" << "share" << true << QStringList{"a.txt"} << QStringList{};
    // The text of the directory differs but the place does not, so A.txt must outlive the removal
    // of the old file.
    QTest::newRow("a separator more") << "A" << "share/" << true << QStringList{"A.txt"} << QStringList{};
#ifdef Q_OS_WIN
    QTest::newRow("name and directory, to a share by its UNC name") << "B" << "unc" << true << QStringList{}
                                                                     << QStringList{"B.txt"};
#endif
}

void TestSettingsSave::statusFileMoves()
{
    QFETCH(QString, name);
    QFETCH(QString, dir);
    QFETCH(bool, oldPresent);
    QFETCH(QStringList, inShare);
    QFETCH(QStringList, inOther);
    UncShare unc;
    if (dir == QLatin1String("unc") && !unc.isValid())
        QSKIP("no network share named by UNC here");
    const QString other = dir == QLatin1String("unc") ? unc.Path() : fx_->Native(QStringLiteral("other"));
    // Made for the other rows as well, so that the listing at the end reads a real, empty
    // directory.
    QVERIFY(QDir().mkpath(other));
    if (oldPresent)
        QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    w->P_name_txt->setText(name);
    const QString newDir = dir == QLatin1String("other") || dir == QLatin1String("unc") ? other
                           : dir == QLatin1String("share/")                           ? fx_->Share() + DirSeparator()
                                                                                       : fx_->Share();
    w->P_ikisakitxt->setText(newDir);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());

    // OldStatusPath keeps the place from before this save, not the one just written.
    QCOMPARE(OldStatusPath, fx_->Share("A.txt"));
    QCOMPARE(EntriesOf(fx_->Share()), inShare);
    QCOMPARE(EntriesOf(other), inOther);
    // The new file holds the at-seat line alone, no timestamp.
    QCOMPARE(ReadBytes(newDir + u'/' + name + QStringLiteral(".txt")), DialogFixture::AtSeatBytes(name));
    SettingsRecord expected = Stored(name);
    // The directory is stored as typed: in the "share/" row the settings file keeps the extra
    // separator.
    expected.ikisaki_dir = newDir;
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(expected));
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

// Each row gives two paths to one directory that differ in more than a separator, so comparing the
// texts cannot show that they are the same.
void TestSettingsSave::otherSpellingKeepsTheFile_data()
{
    QTest::addColumn<QString>("kind");
#ifdef Q_OS_WIN
    QTest::newRow("UNC, then the drive letter") << "unc-letter";
    QTest::newRow("the drive letter, then UNC") << "letter-unc";
    // The share's folder through Wine's drive of the host's root.
    QTest::newRow("the drive letter, then Wine's Z:") << "letter-z";
#else
    QTest::newRow("a link to the share") << "link";
    QTest::newRow("a bind mount of the share") << "bind";
    // smbnetfs numbers the file anew for each path: the probe decides.
    QTest::newRow("smbnetfs, through a link to the share's name in capitals") << "smbnetfs";
#endif
}

// The share named by another path to the same directory: the status file
// is the new one, written and kept.
void TestSettingsSave::otherSpellingKeepsTheFile()
{
    QFETCH(QString, kind);
    UncShare unc;
    QString first = fx_->Share();
    QString second = fx_->Native(QStringLiteral("second"));
    QString mounted;
    // Set up before anything is mounted, so a skip or a failed check further down still unmounts.
    // It holds a reference and does nothing while the path is empty.
    const auto unmount = qScopeGuard([&mounted] {
        // Lazily: the pinned share holds the directory open to the end.
        if (!mounted.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
    });
    // Declared outside the branch that fills it, so that the share object lives through the save
    // and the checks.
    std::unique_ptr<SmbShare> smb;
    if (kind == QLatin1String("smbnetfs")) {
        smb = std::make_unique<SmbShare>();
        if (!smb->Why().isEmpty())
            QSKIP(qPrintable(smb->Why()));
        first = smb->Mounted();
        // The last six characters of the path are the share's name. They are replaced by the same
        // name in capitals, and the second path is a link to that.
        QVERIFY(QFile::link(first.left(first.size() - 6) + QStringLiteral("OFFICE"), second));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(first, second));
    } else if (kind == QLatin1String("bind")) {
#ifndef Q_OS_WIN
        // Root is asked for on POSIX systems only, as geteuid does not exist on Windows.
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
#endif
        QVERIFY(QDir().mkpath(second));
        // Root alone may not suffice, in a container for example, so a failing mount skips the row
        // as well.
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), first, second}) != 0)
            QSKIP("no bind mount here");
        // Set only after the mount succeeded, so the guard does not try to unmount something that
        // was not mounted.
        mounted = second;
    } else {
        if (!unc.isValid() || unc.LetterPath().isEmpty())
            QSKIP("no share by UNC and drive letter here");
        // The first path is the stored one and the second is typed at the save. "letter-z" starts
        // like "letter-unc" and has its second path replaced below.
        first = kind == QLatin1String("unc-letter") ? unc.Path() : unc.LetterPath();
        second = kind == QLatin1String("unc-letter") ? unc.LetterPath() : unc.Path();
        const QString prefix = qEnvironmentVariable("WINEPREFIX");
        if (kind == QLatin1String("letter-z")) {
            if (!prefix.startsWith(u'/'))
                QSKIP("not under Wine");
            // The share's own name is cut from the front of the UNC path, and the rest is put
            // behind the host folder. With \\host\share in the variable and \\host\share\t1 as the
            // path, \t1 is what remains.
            second = QDir::toNativeSeparators(QStringLiteral("Z:") + prefix + QStringLiteral("/pelmoria-share"))
                     + unc.Path().mid(qEnvironmentVariable("PELMORIA_UNC_SHARE").size());
        }
    }
    const QString file = first + DirSeparator() + QStringLiteral("A.txt");
    QVERIFY(WriteBytes(file, OldStatus));
    SettingsRecord stored = Stored(QStringLiteral("A"));
    stored.ikisaki_dir = first;
    Where_coler *w = Open(stored);
    QVERIFY(w);
    w->P_ikisakitxt->setText(second);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());

    QCOMPARE(fx_->desktop.messages.size(), 0);
    QCOMPARE(OldStatusPath, file);
    // Had the old path been deleted after the new one was written, this directory would be empty,
    // since both lead to the same file.
    QCOMPARE(EntriesOf(first), QStringList{"A.txt"});
    // The new text shows that the file was written through the second path and not merely left
    // alone.
    QCOMPARE(ReadBytes(file), DialogFixture::AtSeatBytes(QStringLiteral("A")));
}

// A link is made only when linkAt is filled; the last row tests the stored name alone. Such a name
// would be refused if typed into the window, but here it comes from the file.
void TestSettingsSave::moveStaysInTheShare_data()
{
    QTest::addColumn<QString>("stored");  // the name in pelmoria.ini
    QTest::addColumn<QString>("linkAt");  // a link someone put in the share
    QTest::addColumn<QString>("linkTo");  // its target, in the program folder
    QTest::newRow("new name at a link to a file outside") << "A" << "B.txt" << "home/thesis.txt";
    // The target does not exist though its directory does, so a write that followed the link would
    // create it.
    QTest::newRow("new name at a dangling link") << "A" << "B.txt" << "home/autostart/pelmoria.desktop";
    QTest::newRow("old name at a link to a file outside") << "A" << "A.txt" << "home/thesis.txt";
    QTest::newRow("hand-edited name ../x") << "../x" << "" << "";
}

// The move writes and deletes only inside the shared directory: a link at
// the new name is replaced, a link at the old one is deleted itself, and a
// stored name that climbs out of the directory deletes nothing there.
void TestSettingsSave::moveStaysInTheShare()
{
    QFETCH(QString, stored);
    QFETCH(QString, linkAt);
    QFETCH(QString, linkTo);
#ifdef Q_OS_WIN
    if (!linkAt.isEmpty())
        QSKIP("a POSIX link: QFile::link makes a plain shortcut file here (tst_windowsfiles has Windows' links)");
#endif
    QVERIFY(QDir().mkpath(fx_->Path(QStringLiteral("home/autostart"))));
    // Both files lie outside the share and stand for what a careless write or delete would hit:
    // this one through a link, the next through the stored name.
    const QString thesis = fx_->Path(QStringLiteral("home/thesis.txt"));
    const QString climbed = fx_->Path(QStringLiteral("x.txt"));  // share/../x.txt
    QVERIFY(WriteBytes(thesis, "my thesis\r\n"));
    QVERIFY(WriteBytes(climbed, "not a status file\r\n"));
    if (!linkAt.isEmpty())
        QVERIFY(QFile::link(fx_->Path(linkTo), fx_->Share(linkAt)));

    Where_coler *w = Open(Stored(stored));
    QVERIFY(w);
    w->P_name_txt->setText(QStringLiteral("B"));
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    QCOMPARE(fx_->desktop.messages.size(), 0);

    QCOMPARE(ReadBytes(thesis), QByteArray("my thesis\r\n"));
    QCOMPARE(ReadBytes(climbed), QByteArray("not a status file\r\n"));
    // Still empty, so nothing was written through the dangling link.
    QCOMPARE(EntriesOf(fx_->Path(QStringLiteral("home/autostart"))), QStringList());
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{"B.txt"});
    // The right text alone would not do, since it could also be read through a link. B.txt has to
    // be a plain file of its own.
    QVERIFY(!QFileInfo(fx_->Share("B.txt")).isSymLink());
    QCOMPARE(ReadBytes(fx_->Share("B.txt")), DialogFixture::AtSeatBytes(QStringLiteral("B")));
}

void TestSettingsSave::moveAfterTheShareWasSwapped_data()
{
    QTest::addColumn<QString>("dir"); // what the save names: "share" or "other"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("inOther");
    const QString replaced = QStringLiteral("共有ディレクトリが別の場所に置き換えられています");
    const QString share = QStringLiteral("share") + DirSeparator();
    // The write fails first, and the old file is then not touched, so there is one message and it
    // is about B.txt.
    QTest::newRow("the same directory, another name")
        << "share" << QStringList{share + QStringLiteral("B.txtに書き込めません。\n") + replaced} << QStringList{};
    // The new directory is not affected by the swap and takes B.txt. Only the removal of A.txt
    // from the swapped one is refused.
    QTest::newRow("another directory named")
        << "other" << QStringList{share + QStringLiteral("A.txtを削除できません。\n") + replaced}
        << QStringList{"B.txt"};
}

// The share swapped for a link to a private folder after this run's first
// write: a save that names the same directory writes and deletes nothing
// there; one that names another takes that one as it is now.
void TestSettingsSave::moveAfterTheShareWasSwapped()
{
    QFETCH(QString, dir);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, inOther);
#ifdef Q_OS_WIN
    QSKIP("a POSIX link: QFile::link makes a plain shortcut file here");
#endif
    const QString privateDir = fx_->Path(QStringLiteral("private"));
    const QString other = fx_->Native(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(privateDir));
    QVERIFY(QDir().mkpath(other));
    // The private folder holds files with both names, so a write to B.txt or a delete of A.txt
    // that followed the link would show in the checks.
    QVERIFY(WriteBytes(privateDir + QStringLiteral("/A.txt"), "private A\r\n"));
    QVERIFY(WriteBytes(privateDir + QStringLiteral("/B.txt"), "private B\r\n"));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    // The swap has to come after a write, because that write ties this run to the real directory.
    QVERIFY(WriteStatusFile(QStringLiteral("away")));
    // The real directory stays within reach as share.old, while a link takes over its old name.
    QVERIFY(QDir(fx_->dir.path()).rename(QStringLiteral("share"), QStringLiteral("share.old")));
    QVERIFY(QFile::link(privateDir, fx_->Share()));

    w->P_name_txt->setText(QStringLiteral("B"));
    if (dir == QLatin1String("other"))
        w->P_ikisakitxt->setText(other);
    w->Command1->click();

    // The prompts start with the path of the fixture's temporary folder. They are cut to begin at
    // "share", so that the table can hold them as fixed texts.
    QStringList told;
    for (const auto &message : fx_->desktop.messages)
        told << message.prompt.mid(message.prompt.indexOf(QStringLiteral("share")));
    QCOMPARE(told, messages);
    QCOMPARE(ReadBytes(privateDir + QStringLiteral("/A.txt")), QByteArray("private A\r\n"));
    QCOMPARE(ReadBytes(privateDir + QStringLiteral("/B.txt")), QByteArray("private B\r\n"));
    QCOMPARE(EntriesOf(privateDir), (QStringList{"A.txt", "B.txt"}));
    QCOMPARE(EntriesOf(other), inOther);
    // The real directory keeps the file written before the swap in both rows: the save did not
    // follow the directory to its new name either.
    QCOMPARE(EntriesOf(fx_->Path(QStringLiteral("share.old"))), QStringList{"A.txt"});
}

// What is typed in the boxes decides, not the bars. Halves go to the even number, so 12.5 is
// stored as 12 and 13.5 as 14, and a speed may lie beyond its bar or below zero.
void TestSettingsSave::wholeNumbers_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("bar");  // the size bar, set before the box
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("storedSize");
    QTest::addColumn<int>("storedSpeed");
    QTest::newRow("12.5") << "12.5" << 48 << "12" << 12 << 12;
    QTest::newRow("13.5") << "13.5" << 48 << "12" << 14 << 12;
    QTest::newRow("30 in the box, the bar at 40") << "30" << 40 << "12" << 30 << 12;
    QTest::newRow("0 from the box") << "0" << 48 << "12" << 0 << 12;
    QTest::newRow("a speed off the bar") << "48" << 48 << " 70 " << 48 << 70;
    QTest::newRow("a speed of 2.5") << "48" << 48 << "2.5" << 48 << 2;
    QTest::newRow("a negative speed") << "48" << 48 << "-3" << 48 << -3;
}

void TestSettingsSave::wholeNumbers()
{
    QFETCH(QString, size);
    QFETCH(int, bar);
    QFETCH(QString, speed);
    QFETCH(int, storedSize);
    QFETCH(int, storedSpeed);
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    // The bars are moved first and the boxes filled afterwards, so that the typed text has the
    // last word. The speed bar goes to 40, which no row expects to be stored.
    w->text_size->setValue(bar);
    w->text_Points->setText(size);
    w->text_speeds->setValue(40);
    w->P_text_speed->setText(speed);
    // Typing must not have moved the bar. With the bar still at 40 and 30 in the box, a stored 30
    // can only have come from the box.
    QCOMPARE(w->text_size->value(), bar);
    w->Command1->click();
    SettingsRecord expected = Stored(QStringLiteral("A"));
    expected.F_size = static_cast<std::int16_t>(storedSize);
    expected.speed = static_cast<std::int16_t>(storedSpeed);
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(expected));
}

// An untouched box shows a placeholder, not the password, and saving it must keep the old
// password. An empty box is different: it removes the password.
void TestSettingsSave::screenPassword_data()
{
    QTest::addColumn<QString>("stored");  // "hash:x" for the hash of x
    QTest::addColumn<QString>("box");     // "placeholder" for it unchanged
    QTest::addColumn<QString>("opens");   // what then opens the away display
    QTest::newRow("placeholder keeps a hash") << "hash:old" << "placeholder" << "old";
    // The user changes nothing, yet the save replaces the clear text by a hash that the same
    // password opens.
    QTest::newRow("placeholder keeps a clear one, hashed") << "clear" << "placeholder" << "clear";
    QTest::newRow("empty removes it") << "hash:old" << "" << "";
    QTest::newRow("a new text replaces it") << "hash:old" << "new9" << "new9";
    QTest::newRow("a first password") << "" << "Ab1" << "Ab1";
    QTest::newRow("none stays none") << "" << "" << "";
}

void TestSettingsSave::screenPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(QString, opens);
    SettingsRecord s = Stored(QStringLiteral("A"));
    // SetScreenPassword works on the global record, so the test record is put there for the call
    // and copied back with the hash in it. mid(5) drops "hash:".
    if (stored.startsWith(QLatin1String("hash:"))) {
        Settings = s;
        QVERIFY(SetScreenPassword(stored.mid(5)));
        s = Settings;
    } else {
        s.Screen_PASS = stored;
    }
    // Written as an earlier version wrote it: a clear text stays clear.
    Settings = s;
    QByteArray before = DialogFixture::SettingsBytes(s);
    QVERIFY(WriteBytes(SettingsFilePath(), before));
    // Emptied so that the window can only get the password from the file.
    Settings = SettingsRecord{};
    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    if (box != QLatin1String("placeholder"))
        w->screenpassa->setText(box);
    // Arranged before the click, because the second password box opens during it and has to be
    // answered before the save can go on. The result tells later whether the box appeared.
    const auto asked = DialogFixture::AnswerPasswordAgain(DialogFixture::Again::Type, box);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    QCoreApplication::processEvents();
    // Only a new password that is not empty has to be typed twice; keeping or removing one asks
    // nothing.
    QCOMPARE(*asked, box != QLatin1String("placeholder") && !box.isEmpty());

    // The record is emptied and loaded again, so the checks below see what the next start would
    // see.
    Settings = SettingsRecord{};
    QVERIFY(LoadSettings());
    QCOMPARE(HasScreenPassword(), !opens.isEmpty());
    if (!opens.isEmpty()) {
        QVERIFY(IsPasswordHash(Settings.Screen_PASS));
        QVERIFY(VerifyScreenPassword(opens));
        // A password one letter longer must fail, or a check that accepts everything would pass
        // too.
        QVERIFY(!VerifyScreenPassword(opens + u'x'));
    }
    if (stored.startsWith(QLatin1String("hash:")) && box == QLatin1String("placeholder"))
        QCOMPARE(ReadBytes(SettingsFilePath()), before);  // the hash is written unchanged
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

// Needed before the enum can be a column type, since test data is kept by metatype. It therefore
// stands ahead of the table that uses it.
Q_DECLARE_METATYPE(DialogFixture::Again)

void TestSettingsSave::passwordTypedTwice_data()
{
    QTest::addColumn<QString>("box");       // "placeholder" for it unchanged
    QTest::addColumn<DialogFixture::Again>("how");
    QTest::addColumn<QString>("again");     // typed into the second box
    QTest::addColumn<bool>("asked");
    // An empty text here means that the save went through and left no password, while "-" means
    // that it was stopped.
    QTest::addColumn<QString>("opens");     // after the save; "-" when nothing was saved
    QTest::addColumn<QString>("message");
    using A = DialogFixture::Again;
    QTest::newRow("the same twice: saved") << "new9" << A::Type << "new9" << true << "new9" << "";
    QTest::newRow("different: not saved") << "new9" << A::Type << "new8" << true << "-"
                                          << "パスワードが一致しません。設定は保存されていません。";
    QTest::newRow("a letter's case apart: not saved") << "Abc" << A::Type << "abc" << true << "-"
                                                      << "パスワードが一致しません。設定は保存されていません。";
    // Backing out is the user's own choice, so unlike a mismatch it brings no message.
    QTest::newRow("取消: not saved") << "new9" << A::Cancel << "" << true << "-" << "";
    QTest::newRow("Esc: not saved") << "new9" << A::Escape << "" << true << "-" << "";
    // The "x" would be typed if a box appeared, and would then not match. The row passes only when
    // nothing is asked.
    QTest::newRow("unchanged: no box") << "placeholder" << A::Type << "x" << false << "old" << "";
    QTest::newRow("emptied: no box, removed") << "" << A::Type << "x" << false << "" << "";
}

void TestSettingsSave::passwordTypedTwice()
{
    QFETCH(QString, box);
    QFETCH(DialogFixture::Again, how);
    QFETCH(QString, again);
    QFETCH(bool, asked);
    QFETCH(QString, opens);
    QFETCH(QString, message);
    SettingsRecord s = Stored(QStringLiteral("A"));
    Settings = s;
    QVERIFY(SetScreenPassword(QStringLiteral("old")));
    QVERIFY(fx_->WriteSettings(Settings));
    const QByteArray file = ReadBytes(SettingsFilePath());
    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    // Starts on another tab, so the check for the password tab further down shows that the save
    // itself turned to it.
    w->Setting_w->setCurrentIndex(Where_coler::TabColour);
    w->hsbred->setValue(7);
    if (box != QLatin1String("placeholder")) {
        // The text is typed key by key, as a user would do it. For the empty row the clearing
        // alone is the edit.
        w->screenpassa->clear();
        QTest::keyClicks(w->screenpassa, box);
    }
    const auto wasAsked = DialogFixture::AnswerPasswordAgain(how, again);
    w->Command1->click();
    QCoreApplication::processEvents();
    QCOMPARE(*wasAsked, asked);
    // An empty message column stands for no message at all, not for a message without text.
    if (message.isEmpty()) {
        QCOMPARE(fx_->desktop.messages.size(), 0);
    } else {
        QCOMPARE(fx_->desktop.messages.size(), 1);
        QCOMPARE(fx_->desktop.messages.first().prompt, message);
        QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("入力 ERROR!"));
    }
    if (opens == QLatin1String("-")) {
        // Nothing stored; the window open on the box, its text kept for
        // another try.
        QCOMPARE(ReadBytes(SettingsFilePath()), file);
        QCOMPARE(Where_coler::Open(), w);
        QCOMPARE(w->Setting_w->currentIndex(), int(Where_coler::TabScreenPass));
        QCOMPARE(w->screenpassa->text(), box);
        // No status file was put there beforehand, so an entry could only come from a save that
        // went on after the stop.
        QCOMPARE(EntriesOf(fx_->Share()), QStringList{});
        return;
    }
    QVERIFY(!Where_coler::Open());
    Settings = SettingsRecord{};
    QVERIFY(LoadSettings());
    // The colour shows that the rest of the settings was saved, also in the rows where the
    // password stays or goes.
    QCOMPARE(Settings.red_txt, 7);
    QCOMPARE(HasScreenPassword(), !opens.isEmpty());
    if (!opens.isEmpty()) {
        QVERIFY(IsPasswordHash(Settings.Screen_PASS));
        QVERIFY(VerifyScreenPassword(opens));
    }
}

// The control column holds the object name by which the widget is looked up, and tab the page that
// must be in front afterwards.
void TestSettingsSave::refusals_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("prompt");
    const QString nameChars = QStringLiteral("氏名に使えない文字があります。\n\\ / : * ? \" < > | と制御文字は使えません。");
    QTest::newRow("a name with /") << "P_name_txt" << "a/b" << 0 << nameChars;
    QTest::newRow("a name with \\") << "P_name_txt" << "..\\x" << 0 << nameChars;
    QTest::newRow("a name with \"") << "P_name_txt" << "a\"b" << 0 << nameChars;
    QTest::newRow("a name with |") << "P_name_txt" << "a|b" << 0 << nameChars;
    QTest::newRow("a name with a tab") << "P_name_txt" << "a\tb" << 0 << nameChars;
    QTest::newRow("the name ..") << "P_name_txt" << ".." << 0 << "氏名を「.」や「..」にはできません。";
    QTest::newRow("the name .") << "P_name_txt" << "." << 0 << "氏名を「.」や「..」にはできません。";
    QTest::newRow("a Windows device name") << "P_name_txt"
                                           << "NUL" << 0 << "氏名を「NUL」にはできません。\nWindows の装置の名前です。";
    QTest::newRow("a name code page 932 lacks") << "P_name_txt" << "田中😀" << 0 << "氏名の「😀」(U+1F600)は保存できない文字です。";
    QTest::newRow("a font name with \"") << "p_ini_fname" << "Font\"X" << 1 << "フォント名に「\"」や改行は使えません。";
    QTest::newRow("a directory with \"") << "P_ikisakitxt" << "/srv/\"x\"" << 6 << "共有ディレクトリに「\"」や改行は使えません。";
    QTest::newRow("a size that is no number") << "text_Points" << "abc" << 3 << "大きさには -32768 から 32767 までの数値を入力して下さい。";
    // The size rule still previews this text as 20, but the save needs a whole number and refuses
    // it.
    QTest::newRow("a size with letters") << "text_Points" << "20pt" << 3 << "大きさには -32768 から 32767 までの数値を入力して下さい。";
    QTest::newRow("a speed beyond 16 bits") << "P_text_speed" << "40000" << 4 << "移動量には -32768 から 32767 までの数値を入力して下さい。";
    QTest::newRow("an away text with \"") << "P_away_text" << "\"会議\"" << 8 << "離席時の行先に「\"」や改行は使えません。";
    QTest::newRow("an away text code page 932 lacks") << "P_away_text" << "회의" << 8 << "離席時の行先の「회」(U+D68C)は保存できない文字です。";
    const QString minutes = QStringLiteral("無操作の時間には 1 から 240 までの数値を入力して下さい。");
    QTest::newRow("idle minutes 0") << "P_idle_minutes" << "0" << 8 << minutes;
    QTest::newRow("idle minutes 241") << "P_idle_minutes" << "241" << 8 << minutes;
    // The minutes are not rounded, unlike the size and the speed: 1.5 is refused here, while a
    // speed of 2.5 is stored as 2.
    QTest::newRow("idle minutes 1.5") << "P_idle_minutes" << "1.5" << 8 << minutes;
    QTest::newRow("idle minutes empty") << "P_idle_minutes" << "" << 8 << minutes;
}

void TestSettingsSave::refusals()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(int, tab);
    QFETCH(QString, prompt);
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    const QByteArray file = ReadBytes(SettingsFilePath());
    const SettingsRecord before = Settings;
    w->P_name_txt->setText(QStringLiteral("B"));  // a change the save would move the file for
    // The combo box is tried first and a line edit is assumed otherwise. A new row must name an
    // existing widget of one of these kinds, because the line edit is used without a check for
    // null.
    if (auto *combo = w->findChild<QComboBox *>(control))
        combo->setEditText(text);
    else
        w->findChild<QLineEdit *>(control)->setText(text);
    w->Command1->click();
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages.first().prompt, prompt);
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("入力 ERROR!"));
    QCOMPARE(Where_coler::Open(), w);  // open, for the user to put it right
    QCOMPARE(w->Setting_w->currentIndex(), tab);
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
    // The record in memory must be untouched as well, or the program would run with values that
    // the file does not hold.
    QCOMPARE(Settings, before);
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{"A.txt"});
    QCOMPARE(ReadBytes(fx_->Share("A.txt")), OldStatus);
    // Still empty, because a refused save must not note an old path; a later save with sharing off
    // would act on it.
    QVERIFY(OldStatusPath.isEmpty());
    // Even the rows about the name or the font must leave no presence file: all fields are checked
    // before the first file is written.
    QVERIFY(!QFile::exists(PresenceFilePath()));
}

// With sharing turned off, a status file is deleted only if an earlier save of this run noted its
// path and the name is still the one it belongs to. Otherwise the file might be someone else's.
void TestSettingsSave::sharingOff_data()
{
    QTest::addColumn<QString>("earlierName");  // empty: no earlier save in this run
    QTest::addColumn<QStringList>("left");
    QTest::newRow("no earlier save with sharing: nothing deleted") << "" << QStringList{"A.txt", "B.txt"};
    QTest::newRow("an earlier save kept the name: its file goes") << "A" << QStringList{"B.txt"};
    QTest::newRow("an earlier save moved A to B: neither goes") << "B" << QStringList{"A.txt", "B.txt"};
}

void TestSettingsSave::sharingOff()
{
    QFETCH(QString, earlierName);
    QFETCH(QStringList, left);
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    QVERIFY(WriteBytes(fx_->Share("B.txt"), OldStatus));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    if (!earlierName.isEmpty()) {
        w->P_name_txt->setText(earlierName);
        w->Command1->click();
        // Both rows note the same path, so the path alone cannot tell them apart. What differs is
        // the name in force when the window is opened again: A in one row and B in the other.
        QCOMPARE(OldStatusPath, fx_->Share("A.txt"));
        // Someone of that name takes up the file the move left.
        QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
        w = fx_->OpenSettings();
        QVERIFY(w);
    }
    // Taken before the save, because the window is closed by the time the expected record is
    // built.
    const QString openingName = w->NameAtOpen;
    w->P_kyoyu_check->click();
    QVERIFY(!w->P_kyoyu_check->isChecked());
    // Typed again after the click, so that the expected record can keep the directory whatever the
    // click did to the box.
    w->P_ikisakitxt->setText(fx_->Share());
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    QCOMPARE(EntriesOf(fx_->Share()), left);
    // A save with sharing off leaves the noted path as it was.
    QCOMPARE(OldStatusPath, earlierName.isEmpty() ? QString() : fx_->Share("A.txt"));
    SettingsRecord expected = Stored(openingName);
    expected.dir_ckeck = false;
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(expected));
}

void TestSettingsSave::newStatusFileNotWritten()
{
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    // The directory is only named, not made, so writing the status file there has to fail.
    const QString missing = fx_->Native(QStringLiteral("missing"));
    w->P_ikisakitxt->setText(missing);
    w->Command1->click();
    QCOMPARE(fx_->desktop.messages.size(), 1);
    // Only the start is compared, as the system's reason follows.
    QVERIFY(fx_->desktop.messages.first().prompt.startsWith(missing + DirSeparator() + QStringLiteral("A.txtに書き込めません。")));
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("File ERROR!"));
    // The settings file stays as saved, the window closed, and the old file
    // stays: it goes only once the new one is written.
    SettingsRecord expected = Stored(QStringLiteral("A"));
    expected.ikisaki_dir = missing;
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(expected));
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{QStringLiteral("A.txt")});
    QCOMPARE(ReadBytes(fx_->Share("A.txt")), OldStatus);
    QVERIFY(!Where_coler::Open());
}

// The first save stores a mistyped directory and leaves the status file where it was. The second
// must still find that file, although the settings now name a place that does not exist.
void TestSettingsSave::moveAfterAFailedOne_data()
{
    QTest::addColumn<QString>("name");  // of the second save
    QTest::addColumn<QString>("dir");   // of the second save: "share" or "other"
    QTest::addColumn<QStringList>("inShare");
    QTest::addColumn<QStringList>("inOther");
    QTest::newRow("the right share, a new name") << "B" << "share" << QStringList{"B.txt"} << QStringList{};
    QTest::newRow("the right share, the same name") << "A" << "share" << QStringList{"A.txt"} << QStringList{};
    QTest::newRow("another share, a new name") << "B" << "other" << QStringList{} << QStringList{"B.txt"};
    QTest::newRow("another share, the same name") << "A" << "other" << QStringList{} << QStringList{"A.txt"};
}

void TestSettingsSave::moveAfterAFailedOne()
{
    QFETCH(QString, name);
    QFETCH(QString, dir);
    QFETCH(QStringList, inShare);
    QFETCH(QStringList, inOther);
    const QString typo = fx_->Native(QStringLiteral("shaer"));
    const QString other = fx_->Native(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    const QByteArray seatA = DialogFixture::AtSeatBytes(QStringLiteral("A"));
    // The start turns A's file to the at-seat line: this run wrote it.
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    QVERIFY(fx_->WriteSettings(Stored(QStringLiteral("A"))));
    // Runs the program's start, which makes this run the writer of A's file. The next line checks
    // that it did, since the later steps build on it.
    QVERIFY(fx_->main->Load());
    QCOMPARE(ReadBytes(fx_->Share("A.txt")), seatA);

    // A typo'd share: warned, saved all the same, and the new file cannot be
    // written. The old file stays, as it was.
    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    w->P_ikisakitxt->setText(typo);
    w->Command1->click();
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("File ERROR!"));
    // The save must not create the mistyped directory to make its write succeed.
    QVERIFY(!QFileInfo::exists(typo));
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{"A.txt"});
    QCOMPARE(ReadBytes(fx_->Share("A.txt")), seatA);
    QCOMPARE(EntriesOf(other), QStringList{});

    // Put right: the file stands at the new place only.
    w = fx_->OpenSettings();
    QVERIFY(w);
    // The window takes the mistyped directory for the old place. The real old file in the share
    // therefore has to be known from somewhere other than the window.
    QCOMPARE(w->SharedDirAtOpen, typo);
    const QString newDir = dir == QLatin1String("other") ? other : fx_->Share();
    w->P_ikisakitxt->setText(newDir);
    w->P_name_txt->setText(name);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    // Still the one message from the first save: finding nothing to delete in the mistyped
    // directory is no error.
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QVERIFY(!QFileInfo::exists(typo));
    // In the rows that move to the other share, this one must end up empty: the file left behind
    // by the failed save goes once the new one is written.
    QCOMPARE(EntriesOf(fx_->Share()), inShare);
    QCOMPARE(EntriesOf(other), inOther);
    QCOMPARE(ReadBytes(newDir + DirSeparator() + name + QStringLiteral(".txt")), DialogFixture::AtSeatBytes(name));
    SettingsRecord expected = Stored(name);
    expected.ikisaki_dir = newDir;
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(expected));
}

// The rows differ by system because the ways to keep a file from being deleted do. The reason is
// the text expected after the program's own line.
void TestSettingsSave::oldStatusFileNotDeleted_data()
{
    QTest::addColumn<bool>("heldOpen");
    QTest::addColumn<QString>("reason");
#ifdef Q_OS_WIN
    QTest::newRow("a read-only file") << false << "アクセスする権限がありません。";
    QTest::newRow("a file a program holds open") << true << "ファイルが使用中です。";
#else
    QTest::newRow("a locked directory or an immutable file") << false << "アクセスする権限がありません。";
#endif
}

void TestSettingsSave::oldStatusFileNotDeleted()
{
    QFETCH(bool, heldOpen);
    QFETCH(QString, reason);
    const QString old = fx_->Share("A.txt");
    QVERIFY(WriteBytes(old, OldStatus));
#ifdef Q_OS_WIN
    // Windows deletes neither a read-only file nor one opened without
    // leave to delete it (as Qt and most programs open files).
    QFile holder(old);
    if (heldOpen)
        QVERIFY(holder.open(QIODevice::ReadOnly));
    else
        QVERIFY(QFile::setPermissions(old, QFile::ReadOwner | QFile::ReadUser));
    // Undoes both ways of holding the file on every way out, so that the fixture can remove its
    // folder.
    const auto unlock = qScopeGuard([&] {
        holder.close();
        QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
    });
#else
    // The column matters on Windows only, where an open file cannot be deleted.
    Q_UNUSED(heldOpen);
    // A file that may not be deleted: in a directory without write access,
    // or, for root, marked immutable.
    const auto locked = [&old] {
        // Whether the permissions bind is tried out rather than asked, because root may write in
        // spite of them. If the probe file can be made, the directory is not locked.
        QFile probe(old + QStringLiteral(".probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return false;
        }
        return true;
    };
    // Listing and reading still work without write access, but entries can be neither added nor
    // removed. That is what stops the deletion.
    QFile::setPermissions(fx_->Share(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    bool immutable = false;
    // Needed when the permissions do not bind. Not every file system knows the immutable mark, so
    // the exit code is kept for the skip below and for the guard.
    if (!locked())
        immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), old}) == 0;
    // Takes the mark off first and then gives the directory its write access back. Without both
    // the fixture could not clear away its folder.
    const auto unlock = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), old});
        QFile::setPermissions(fx_->Share(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (!locked() && !immutable)
        QSKIP("no file here can be kept from deletion");
#endif

    const QString other = fx_->Native(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    w->P_ikisakitxt->setText(other);
    w->Command1->click();
    QCOMPARE(fx_->desktop.messages.size(), 1);
    // The system's reason follows, in Japanese (a locked directory or an
    // immutable file both refuse with EACCES or EPERM).
    QCOMPARE(fx_->desktop.messages.first().prompt, old + QStringLiteral("を削除できません。\n") + reason);
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("File ERROR!"));
    // The new file is written all the same.
    QCOMPARE(ReadBytes(other + QStringLiteral("/A.txt")), DialogFixture::AtSeatBytes(QStringLiteral("A")));
    // The old file keeps its own text, so it was not emptied or rewritten on the way to the failed
    // deletion.
    QCOMPARE(ReadBytes(old), OldStatus);
    QVERIFY(!Where_coler::Open());
}

void TestSettingsSave::settingsFileNotWritten()
{
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    const QByteArray file = ReadBytes(SettingsFilePath());
    // What the sharing box sets at once belongs to the record before the save.
    w->P_kyoyu_check->click();
    w->P_kyoyu_check->click();
    // Taken after the two clicks, as their effect stays even when the save fails. Taken earlier,
    // it could differ from the record for that reason alone.
    const SettingsRecord before = Settings;
    w->hsbred->setValue(7);
    w->P_name_txt->setText(QStringLiteral("B"));
    w->P_ikisakitxt->setText(fx_->Native(QStringLiteral("other")));
    // A new password belongs to the test: its hash must not stay in the record when the file could
    // not be written.
    w->screenpassa->setText(QStringLiteral("new9"));
    InjectWriteFailure();
    DialogFixture::AnswerPasswordAgain(DialogFixture::Again::Type, QStringLiteral("new9"));
    w->Command1->click();
    // Cleared ahead of the checks, since a failing one returns at once and would leave later tests
    // unable to write.
    ClearWriteFailure();
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QVERIFY(fx_->desktop.messages.first().prompt.startsWith(SettingsFilePath() + QStringLiteral("に書き込めません。")));
    // The status file stays where the file on disk names it, and the
    // record still names it so.
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{"A.txt"});
    QCOMPARE(Settings, before);
    // The path is worked out from the record. Had the new name or directory stayed in it, the
    // program would go on writing to a place that the file on disk does not name.
    QCOMPARE(StatusFilePath(), fx_->Share("A.txt"));
    // The window stays open with what was typed, unlike after a failure at the status file, when
    // the settings are already saved.
    QCOMPARE(Where_coler::Open(), w);
}

void TestSettingsSave::passwordHashNotMade()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator does not fail as malloc does");
#endif
#ifdef Q_OS_WIN
    QSKIP("the address space is limited through Linux's prlimit and /proc");
#endif
    // The hash needs 64 MiB: an address space only a little larger than
    // what is in use makes it fail, as it would on a machine out of memory.
    const auto vmSize = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(0);
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The line reads like "VmSize: 123456 kB": the label is cut off, the first word taken
            // and multiplied by 1024, here to 126418944 bytes. A result of 0 means the size could
            // not be read.
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return qint64(0);
    };
    // Only the soft limit is lowered. The hard one stays unlimited, so the same call can lift the
    // limit again after the save.
    const auto limitAddressSpace = [](const QString &soft) {
        return QProcess::execute(QStringLiteral("prlimit"),
                                 {QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()),
                                  QStringLiteral("--as=") + soft + QStringLiteral(":unlimited")})
               == 0;
    };
    QVERIFY(WriteBytes(fx_->Share("A.txt"), OldStatus));
    Where_coler *w = Open(Stored(QStringLiteral("A")));
    QVERIFY(w);
    const QByteArray file = ReadBytes(SettingsFilePath());
    const SettingsRecord before = Settings;
    w->P_name_txt->setText(QStringLiteral("B"));
    w->hsbred->setValue(7);
    w->screenpassa->setText(QStringLiteral("new9"));
    // The extra 32 MiB are less than the hash needs but leave room for the password box and the
    // message. The limit is set last, when the window and its widgets already have their memory.
    if (vmSize() == 0 || !limitAddressSpace(QString::number(vmSize() + 32 * 1024 * 1024)))
        QSKIP("the address space cannot be limited here");
    DialogFixture::AnswerPasswordAgain(DialogFixture::Again::Type, QStringLiteral("new9"));
    w->Command1->click();
    // Lifted before the checks, so that neither they nor the following tests run short of memory,
    // even if one of them fails.
    QVERIFY(limitAddressSpace(QStringLiteral("unlimited")));
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages.first().prompt,
             QStringLiteral("スクリーンパスワードを設定できません。設定は保存されていません。"));
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("File ERROR!"));
    // The name and the colour were changed as well. Without the hash none of it may be kept, in
    // the record, in the file or in the share.
    QCOMPARE(Settings, before);
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{"A.txt"});
    QCOMPARE(Where_coler::Open(), w);
}

// Written out instead of using QTEST_MAIN because the language must be set before the application
// object exists. The expected messages include the system's error reasons in Japanese.
int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestSettingsSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingssave.moc"
