// The real windows over a disk that will not take a write: a full disk, a
// read-only one, and a device that fails part way. Whatever the command,
// the files that were there stay as they were, byte for byte, nothing is
// left beside them, and the person is told which file could not be written.
//
// Full and read-only disks are real: a 64 KiB tmpfs, filled up or remounted
// read-only (root ignores permission bits, so nothing else keeps root from
// writing). Without root those rows are skipped; the failing device covers
// the same paths for everyone.

#include "common/lastdestination.h"
#include "common/settings.h"
#include "main/away/pelmoriablack.h"
#include "controls/dropdowncombo.h"
#include "desktop/fonts.h"
#include "support/dialogfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

enum class Fault { FullDisk, ReadOnly, FailingDevice };

QByteArray Line(const char *hex)
{
    return QByteArray::fromHex(hex) + "\r\n";
}

// 私 went home yesterday: what the shared directory held before.
const QByteArray OldStatus = Line("8E84814082CD") + Line("8B4191EE82B582DC82B582BD") + "2026/12/19 18:30:00\r\n";
const QByteArray OldStatusA = Line("41814082CD") + Line("8B4191EE82B582DC82B582BD") + "2026/12/19 18:30:00\r\n";

// A directory on a disk that breaks on request. The directory works until
// Break(); the test writes the files it expects to keep before that.
class FaultyDisk {
public:
    explicit FaultyDisk(Fault fault) : fault_(fault), mountPoint_(base_.path() + QStringLiteral("/disk")) {}
    // Unmounted here, before base_ removes what is left.
    ~FaultyDisk()
    {
        SetWriteFault(std::nullopt);
        if (!mounted_)
            return;
        const QByteArray point = QFile::encodeName(mountPoint_);
        if (::umount2(point.constData(), 0) != 0 && ::umount2(point.constData(), MNT_DETACH) != 0)
            std::fprintf(stderr, "cannot unmount %s: %s\n", point.constData(), std::strerror(errno));
    }
    FaultyDisk(const FaultyDisk &) = delete;
    FaultyDisk &operator=(const FaultyDisk &) = delete;

    // Makes the mount point with the folder sub in it; empty, or why this
    // kind of disk cannot be had here.
    QString Prepare(const QString &sub)
    {
        if (!base_.isValid() || !QDir().mkpath(mountPoint_))
            return QStringLiteral("cannot make ") + mountPoint_;
        if (fault_ != Fault::FailingDevice) {
            if (::geteuid() != 0)
                return QStringLiteral("mounting a tmpfs needs root");
            const QByteArray point = QFile::encodeName(mountPoint_);
            if (::mount("tmpfs", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
                return QStringLiteral("mount -t tmpfs failed: ") + QString::fromLocal8Bit(std::strerror(errno));
            mounted_ = true;
        }
        dir_ = mountPoint_ + QLatin1Char('/') + sub;
        if (!QDir().mkpath(dir_))
            return QStringLiteral("cannot make ") + dir_;
        return {};
    }

    const QString &Dir() const { return dir_; }

    // What the person is told about this disk: the system's reason, in Japanese.
    QString Reason() const
    {
        switch (fault_) {
        case Fault::FullDisk:
            return QStringLiteral("ディスクの空き容量が足りません。");
        case Fault::ReadOnly:
            return QStringLiteral("読み取り専用のファイルシステムです。");
        case Fault::FailingDevice:
            return QStringLiteral("入出力エラーが発生しました。");
        }
        return {};
    }

    // From here on no file in Dir() can be written; false when the disk
    // could not be broken.
    bool Break()
    {
        switch (fault_) {
        case Fault::FullDisk:
            return Fill();
        case Fault::ReadOnly: {
            const QByteArray point = QFile::encodeName(mountPoint_);
            if (::mount("tmpfs", point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                        "size=64k") != 0) {
                std::fprintf(stderr, "remount read-only: %s\n", std::strerror(errno));
                return false;
            }
            return !Writable();
        }
        case Fault::FailingDevice: {
            // Only the files under this directory fail, after a few bytes,
            // as a device dying mid-write does.
            WriteFault fault;
            fault.pathPrefix = dir_ + QLatin1Char('/');
            fault.acceptedBytes = 3;
            fault.error = EIO;
            SetWriteFault(fault);
            return true;
        }
        }
        return false;
    }

private:
    bool Fill()
    {
        // Beside the directory, so its listing stays what the test wrote.
        QFile filler(mountPoint_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) > 0) {
        }
        filler.close();
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(mountPoint_).constData(), &info) != 0 || info.f_bavail != 0)
            return false;
        return !Writable();
    }

    // Whether a small file can still be written into Dir().
    bool Writable() const
    {
        QFile probe(dir_ + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const bool wrote = probe.write("probe\r\n") == 7 && probe.flush();
        probe.close();
        probe.remove();
        return wrote;
    }

    QTemporaryDir base_;
    Fault fault_;
    QString mountPoint_;
    QString dir_;
    bool mounted_ = false;
};

const char *FaultName(Fault fault)
{
    switch (fault) {
    case Fault::FullDisk:
        return "full disk";
    case Fault::ReadOnly:
        return "read-only disk";
    case Fault::FailingDevice:
        return "failing device";
    }
    return "";
}

const Fault Faults[] = {Fault::FullDisk, Fault::ReadOnly, Fault::FailingDevice};

enum class Command { Execute, GoHomeButton, GoHomeMenu };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Command)

class TstWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainWindowCommands_data();
    void mainWindowCommands();
    void settingsSaveOnBrokenProgramFolder_data();
    void settingsSaveOnBrokenProgramFolder();
    void settingsSaveOnBrokenShare_data();
    void settingsSaveOnBrokenShare();

private:
    void CheckToldAbout(const QString &path, int messages);
    std::unique_ptr<DialogFixture> fx_;
    std::unique_ptr<FaultyDisk> disk_;
};

void TstWriteFaults::init()
{
    fx_ = std::make_unique<DialogFixture>();
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50)); });
}

void TstWriteFaults::cleanup()
{
    // The windows first: nothing of theirs may hold the disk.
    fx_.reset();
    disk_.reset();
}

void TstWriteFaults::CheckToldAbout(const QString &path, int messages)
{
    const RecorderDesktop &d = fx_->desktop;
    QCOMPARE(d.messages.size(), messages);
    for (const RecordedMessage &m : d.messages) {
        QCOMPARE(m.title, QStringLiteral("File ERROR!"));
        QCOMPARE(m.prompt, path + QStringLiteral("に書き込めません。\n") + disk_->Reason());
    }
    QCOMPARE(d.Count(QStringLiteral("missingdir")), 0);
}

void TstWriteFaults::mainWindowCommands_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Command>("command");
    const std::pair<Command, const char *> commands[] = {
        {Command::Execute, "実行"}, {Command::GoHomeButton, "帰宅終了"}, {Command::GoHomeMenu, "menu 帰宅"}};
    for (const auto &[command, name] : commands)
        for (Fault fault : Faults)
            QTest::addRow("%s, %s", name, FaultName(fault)) << fault << command;
}

void TstWriteFaults::mainWindowCommands()
{
    QFETCH(Fault, fault);
    QFETCH(Command, command);

    disk_ = std::make_unique<FaultyDisk>(fault);
    if (const QString why = disk_->Prepare(QStringLiteral("share")); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString share = disk_->Dir();
    QVERIFY(fx_->WriteSettings(DialogFixture::Example(share)));

    pelmoria_fast &w = *fx_->main;
    QVERIFY(w.Load());
    w.show();
    QCOMPARE(w.to_icon->text(), QStringLiteral("帰宅終了"));
    const QString status = share + QStringLiteral("/私.txt");
    QVERIFY(WriteBytes(status, OldStatus));
    QVERIFY(disk_->Break());
    fx_->desktop.events.clear();

    switch (command) {
    case Command::Execute:
        w.Command1->click();
        break;
    case Command::GoHomeButton:
        w.message->setEditText(QStringLiteral("会議室"));
        w.to_icon->click();
        break;
    case Command::GoHomeMenu:
        w.kitaku_Click->trigger();
        break;
    }
    QCOMPARE(ReadBytes(status), OldStatus);
    QCOMPARE(EntriesOf(share), QStringList{QStringLiteral("私.txt")});
    CheckToldAbout(status, 1);
    std::printf("%s: %s kept (%lld bytes), told: %s\n", QTest::currentDataTag(), qPrintable(status),
                static_cast<long long>(OldStatus.size()),
                qPrintable(QString(fx_->desktop.messages.value(0).prompt).replace(QLatin1Char('\n'), QLatin1String(" / "))));

    if (command != Command::Execute) {
        QCOMPARE(fx_->desktop.events, (QStringList{"message", "end"}));
        // The program folder is sound: the button keeps the last destination.
        if (command == Command::GoHomeButton)
            QCOMPARE(ReadBytes(LastDestinationPath()), QByteArray::fromHex("89EF8B638EBA0D0A2031200D0A"));
        return;
    }
    // Execute that could not publish keeps the main window up, as typed,
    // and opens no away display: the board would say otherwise.
    QCOMPARE(fx_->desktop.events, (QStringList{"afterload", "message"}));
    QVERIFY(!w.Away());
    QVERIFY(w.isVisible());
    QCOMPARE(w.message->currentText(), QStringLiteral("その辺り"));
}

void TstWriteFaults::settingsSaveOnBrokenProgramFolder_data()
{
    QTest::addColumn<Fault>("fault");
    for (Fault fault : Faults)
        QTest::newRow(FaultName(fault)) << fault;
}

void TstWriteFaults::settingsSaveOnBrokenProgramFolder()
{
    QFETCH(Fault, fault);
    disk_ = std::make_unique<FaultyDisk>(fault);
    if (const QString why = disk_->Prepare(QStringLiteral("program")); !why.isEmpty())
        QSKIP(qPrintable(why));
    SetProgramDir(disk_->Dir());
    SettingsRecord record = DialogFixture::Example(fx_->Share());
    record.name = QStringLiteral("A");
    QVERIFY(fx_->WriteSettings(record));
    const QByteArray settingsBefore = ReadBytes(SettingsFilePath());
    QCOMPARE(settingsBefore, DialogFixture::SettingsBytes(record));
    QVERIFY(WriteBytes(fx_->Share(QStringLiteral("A.txt")), OldStatusA));

    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    w->P_name_txt->setText(QStringLiteral("B"));
    QVERIFY(disk_->Break());
    w->Command1->click();

    QCOMPARE(ReadBytes(SettingsFilePath()), settingsBefore);
    QCOMPARE(EntriesOf(disk_->Dir()), QStringList{QStringLiteral("pelmoria.ini")});
    CheckToldAbout(SettingsFilePath(), 1);
    // The status file stays where the settings on disk name it, and the
    // window stays open for another try.
    QCOMPARE(ReadBytes(fx_->Share(QStringLiteral("A.txt"))), OldStatusA);
    QCOMPARE(EntriesOf(fx_->Share()), QStringList{QStringLiteral("A.txt")});
    QCOMPARE(Where_coler::Open(), w);
    std::printf("settings save, program folder on a %s: pelmoria.ini kept (%lld bytes), told: %s\n", QTest::currentDataTag(),
                static_cast<long long>(settingsBefore.size()),
                qPrintable(QString(fx_->desktop.messages.value(0).prompt).replace(QLatin1Char('\n'), QLatin1String(" / "))));
}

void TstWriteFaults::settingsSaveOnBrokenShare_data()
{
    QTest::addColumn<Fault>("fault");
    for (Fault fault : Faults)
        QTest::newRow(FaultName(fault)) << fault;
}

void TstWriteFaults::settingsSaveOnBrokenShare()
{
    QFETCH(Fault, fault);
    disk_ = std::make_unique<FaultyDisk>(fault);
    if (const QString why = disk_->Prepare(QStringLiteral("share")); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString share = disk_->Dir();
    SettingsRecord record = DialogFixture::Example(share);
    record.name = QStringLiteral("A");
    QVERIFY(fx_->WriteSettings(record));
    const QString oldStatus = share + QStringLiteral("/A.txt");
    const QString newStatus = share + QStringLiteral("/B.txt");
    QVERIFY(WriteBytes(oldStatus, OldStatusA));

    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    w->P_name_txt->setText(QStringLiteral("B"));
    QVERIFY(disk_->Break());
    w->Command1->click();

    // The program folder is sound: the settings are saved and the window closes.
    record.name = QStringLiteral("B");
    QCOMPARE(ReadBytes(SettingsFilePath()), DialogFixture::SettingsBytes(record));
    QVERIFY(!Where_coler::Open());

    QVERIFY2(!QFile::exists(newStatus), "a status file the disk could not take");
    const QList<RecordedMessage> &messages = fx_->desktop.messages;
    QVERIFY(!messages.isEmpty());
    bool toldNew = false;
    for (const RecordedMessage &m : messages) {
        QCOMPARE(m.title, QStringLiteral("File ERROR!"));
        toldNew = toldNew || m.prompt == newStatus + QStringLiteral("に書き込めません。\n") + disk_->Reason();
    }
    QVERIFY2(toldNew, qPrintable(messages.first().prompt));
    std::printf("settings save, shared directory on a %s, name changed: %d message(s), first: %s; %s %s\n", QTest::currentDataTag(),
                int(messages.size()),
                qPrintable(QString(messages.first().prompt).replace(QLatin1Char('\n'), QLatin1String(" / "))),
                qPrintable(oldStatus), QFile::exists(oldStatus) ? "kept" : "deleted");

    // The person's status does not vanish from the board because the new
    // file could not be written: the old one stays, and nothing beside it.
    QCOMPARE(ReadBytes(oldStatus), OldStatusA);
    QCOMPARE(EntriesOf(share), QStringList{QStringLiteral("A.txt")});
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TstWriteFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writefaults.moc"
