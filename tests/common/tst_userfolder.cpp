/*
 * Tests which folder ChooseProgramDir() settles on, the programs' own or one in the user's data
 * area, and what it puts into the latter. The scratch folder of BoardFixture plays the programs'
 * folder; init() works out the user's folder, and cleanup() undoes the change of working
 * directory. One test covers the first start with several sets of installed files, the other a
 * later start where the user already has files.
 */
#include "common/paths.h"
#include "common/userfolder.h"
#include "os/cp932.h"
#include "os/userfolder.h"
#include "support/fixture.h"

#include <QtGlobal>

#include <QDir>
#include <QTest>

namespace {

// pelmoria.ini as the first settings write it, with a shared directory, a
// name and sharing as given.
QByteArray SettingsBytes(const QByteArray &sharing, const QByteArray &shared, const QByteArray &name)
{
    // The arguments go in as raw bytes: sharing unquoted, as #TRUE# or #FALSE#, the other two
    // between quotes and already in code page 932. The result is compared byte for byte with a
    // written file, so the order and the spelling of the keys must stay as they are.
    return "\"Endsave\",#TRUE#\r\n\"dir_ckeck\"," + sharing + "\r\n\"ikisaki_dir\",\"" + shared + "\"\r\n\"name\",\""
           + name
           + "\"\r\n\"bule_txt\",0\r\n\"red_txt\",255\r\n\"green_txt\",255\r\n\"F_size\",48\r\n\"speed\",12\r\n"
             "\"F_name\",\""
           + Hex("826C827220835383568362834E") // ＭＳ ゴシック
           + "\"\r\n\"F_bold\",#TRUE#\r\n\"F_italic\",#FALSE#\r\n\"F_underline\",#FALSE#\r\n"
             "\"F_strikethru\",0\r\n\"Screen_PASS\",\"\"\r\n";
}

const QByteArray Destinations = Hex("89EF8B638EBA0D0A"); // 会議室
const QByteArray Help = "<p>help</p>\r\n";
// The administrator's defaults: sharing on \\server\share\行先, their own name.
const QByteArray OfficeDefaults = "\"dir_ckeck\",#TRUE#\r\n\"ikisaki_dir\",\"\\\\server\\share\\" + Hex("8D7390E6")
                                  + "\"\r\n\"name\",\"" + Hex("8AC7979D8ED2") + "\"\r\n"; // 行先, 管理者

} // namespace

class TstUserFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderChosen_data();
    void folderChosen();
    void laterStartKeepsTheUsersFiles();

private:
    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<QTemporaryDir> home_;
    QString userFolder_;
    // The working directory before the test. ChooseProgramDir() can move it into the user's
    // folder.
    QString current_;
};

void TstUserFolder::init()
{
    current_ = QDir::currentPath();
    fx_ = std::make_unique<BoardFixture>();
    home_ = std::make_unique<QTemporaryDir>();
#ifdef Q_OS_WIN
    // The profile's own folder: only one this test made is its to remove.
    if (QFileInfo::exists(UserDataFolder()))
        QSKIP("the user's Pelmoria folder exists already");
#else
    // Has to be set before UserDataFolder() is asked, so that the answer lies inside home_ and not
    // in the real data folder of whoever runs the test.
    qputenv("XDG_DATA_HOME", home_->path().toLocal8Bit());
#endif
    // Set only after the check above. When init() skips on Windows the member is still empty,
    // which keeps cleanup() from deleting a folder that was there before.
    userFolder_ = UserDataFolder();
    QVERIFY(!userFolder_.isEmpty());
}

void TstUserFolder::cleanup()
{
    // Comes first because the working directory may lie inside a folder removed below, and Windows
    // does not delete a directory in use.
    QDir::setCurrent(current_);
#ifdef Q_OS_WIN
    if (!userFolder_.isEmpty() && !QTest::currentTestFailed())
        QDir(userFolder_).removeRecursively();
#endif
    userFolder_.clear();
    fx_.reset();
    home_.reset();
}

// A settings file beside the programs keeps everything there, even with the installed defaults
// next to it. The user's folder is chosen when the defaults are present and the settings are not;
// with neither, the programs' folder stays.
void TstUserFolder::folderChosen_data()
{
    QTest::addColumn<QStringList>("installed"); // the files in the programs' folder
    QTest::addColumn<bool>("userFolder");       // whether the user's folder is the one
    const QString ini = QStringLiteral("pelmoria.ini"), dat = QStringLiteral("pelmoria.dat"),
                  html = QStringLiteral("pelmoria.html");
    QTest::newRow("zip folder") << QStringList{ini, dat, html} << false;
    QTest::newRow("zip folder beside defaults") << QStringList{ini, dat, html, InstalledDefaultsFileName} << false;
    QTest::newRow("no settings, no defaults") << QStringList{dat, html} << false;
    QTest::newRow("installed folder") << QStringList{dat, html, InstalledDefaultsFileName} << true;
}

void TstUserFolder::folderChosen()
{
    QFETCH(QStringList, installed);
    QFETCH(bool, userFolder);
    for (const QString &name : installed) {
        const QByteArray bytes = name == u"pelmoria.dat"    ? Destinations
                                 : name == u"pelmoria.html" ? Help
                                 : name == u"pelmoria.ini"  ? SettingsBytes("#FALSE#", "", Hex("8E84"))
                                                            : OfficeDefaults;
        QVERIFY(WriteBytes(fx_->Path(name), bytes));
    }
    ChooseProgramDir(fx_->dir.path());
    if (!userFolder) {
        QCOMPARE(ProgramDir, WithTrailingSeparator(QDir::toNativeSeparators(fx_->dir.path())));
        // Not choosing the user's folder also means not creating it.
        QVERIFY(!QFileInfo::exists(userFolder_));
        return;
    }
    QCOMPARE(ProgramDir, WithTrailingSeparator(userFolder_));
    QCOMPARE(QDir::toNativeSeparators(QDir::currentPath()), userFolder_);
    // The office's share, sharing on, and the account's name in place of the
    // administrator's.
    const QString login = AccountLoginName();
    QVERIFY(!login.isEmpty());
    // OfficeDefaults holds just three keys, so the other lines of the expected file have to come
    // from the program's own first settings.
    QCOMPARE(ReadBytes(ProgramDir + QStringLiteral("pelmoria.ini")),
             SettingsBytes("#TRUE#", "\\\\server\\share\\" + Hex("8D7390E6"), EncodeCp932(login)));
    QCOMPARE(ReadBytes(ProgramDir + QStringLiteral("pelmoria.dat")), Destinations);
    QCOMPARE(ReadBytes(ProgramDir + QStringLiteral("pelmoria.html")), Help);
    // The exact list shows that the defaults file itself is not copied along.
    QCOMPARE(EntriesOf(userFolder_), (QStringList{QStringLiteral("pelmoria.dat"), QStringLiteral("pelmoria.html"),
                                                  QStringLiteral("pelmoria.ini")}));
    QVERIFY(fx_->desktop.messages.isEmpty());
}

void TstUserFolder::laterStartKeepsTheUsersFiles()
{
    for (const auto &[name, bytes] :
         {std::pair{QStringLiteral("pelmoria.dat"), Destinations}, std::pair{QStringLiteral("pelmoria.html"), Help},
          std::pair{InstalledDefaultsFileName, OfficeDefaults}})
        QVERIFY(WriteBytes(fx_->Path(name), bytes));
    QVERIFY(QDir().mkpath(userFolder_));
    const QString folder = WithTrailingSeparator(userFolder_);
    // These contents differ from the installed ones, so a file overwritten at the start would be
    // noticed.
    const QByteArray own = SettingsBytes("#FALSE#", "", Hex("8E529363")), ownList = "x\r\n", ownTimes = "10:00\r\n";
    const QStringList users = {QStringLiteral("pelmoria.ini"), QStringLiteral("pelmoria.dat"),
                               QStringLiteral("time.ini"), QStringLiteral("pelmoria.prv")};
    // Matched to users by position, so the two lists must keep the same order and length.
    const QList<QByteArray> bytes = {own, ownList, ownTimes, "\"a\",#TRUE#\r\n"};
    for (int i = 0; i < users.size(); ++i)
        QVERIFY(WriteBytes(folder + users[i], bytes[i]));
    // Deliberately outdated: unlike the four files above, this one is expected to be replaced.
    QVERIFY(WriteBytes(folder + QStringLiteral("pelmoria.html"), "<p>old</p>\r\n"));

    ChooseProgramDir(fx_->dir.path());
    QCOMPARE(ProgramDir, folder);
    for (int i = 0; i < users.size(); ++i)
        QCOMPARE(ReadBytes(folder + users[i]), bytes[i]);
    // The help follows the installed programs.
    QCOMPARE(ReadBytes(folder + QStringLiteral("pelmoria.html")), Help);
}

QTEST_GUILESS_MAIN(TstUserFolder)
#include "tst_userfolder.moc"
