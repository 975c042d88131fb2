/*
 * Checks when a status file is rewritten as the screen locks, input stops, the session ends or a
 * signal arrives. Two table-driven tests call the decision functions directly. The others go
 * through Start, which builds window, fake desktop source and keeper, then feed events in and
 * compare the file's exact bytes, the count of clock reads and the log of desktop events. Settings
 * have to be on disk before Start, and a status file that a test plants is written after it. The
 * tests that raise real signals need the keeper's handlers in place first.
 */
#include "common/lastdestination.h"
#include "common/presencesettings.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "controls/checkvalue.h"
#include "controls/dropdowncombo.h"
#include "desktop/fonts.h"
#include "desktop/presence.h"
#include "main/away/pelmoriablack.h"
#include "main/window/pelmoria_fast.h"
#include "main/window/presencekeeper.h"
#include "main/window/presencerules.h"
#include "support/fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include <csignal>

namespace {

// Turns hex into raw bytes and adds CRLF, so the constants below spell the text of a line without
// its ending. The expected files are kept as bytes so that a comparison also catches a change of
// encoding or line end.
QByteArray Cp932Line(const char *hex)
{
    return QByteArray::fromHex(hex) + "\r\n";
}

// Has to agree with the time pinned in init(): 4:25:50 appears here without a leading zero, so the
// hour is expected unpadded. It brings its own CRLF, since it does not go through Cp932Line.
const QByteArray Stamp = "2026/12/20 4:25:50\r\n";
const QByteArray NameLine = Cp932Line("8E84202082CD89BA8B4C82C982A282DC82B7");      // 私  は下記にいます
const QByteArray AutoPlace = Cp932Line("8D7390E63A2097A390C8928681698EA993AE816A"); // 行先: 離席中（自動）
const QByteArray EmptyBack = Cp932Line("928590C8975C92E83A20");                     // 着席予定:
const QByteArray PhoneOk = Cp932Line("81409364986282CD826E826A82C582B7");
const QByteArray PhoneNg = Cp932Line("81408BD98B7D8E9E88C88A4F82CC54454C82CD826D8266");
// The order of the five lines is part of what is tested. The pieces have to stay defined above
// this line, because constants in one source file are initialised from top to bottom.
const QByteArray AutoAway = NameLine + AutoPlace + EmptyBack + PhoneOk + Stamp;
// Has no timestamp line, unlike the away, home and trip texts. That is why going back to this
// status leaves stamps_ unchanged in the tests.
const QByteArray AtSeat = Cp932Line("8E84202082CD8EA990C882C982A282DC82B7");
// What 帰宅終了 writes for 私.
const QByteArray WentHome = Cp932Line("8E84814082CD") + Cp932Line("8B4191EE82B582DC82B582BD") + Stamp;
const QByteArray Trip = Cp932Line("8E84814082CD8F6F92A3928682C582B7") + Cp932Line("8D7390E63A2091E58DE3")
                        + Cp932Line("96BE93FA814082C982CD8F6F8ED082B582DC82B7") + Stamp;

// The desktop in the test's hand.
class TestPresence final : public PresenceSource {
public:
    using PresenceSource::PresenceSource;
    // Returns whatever the test last put in idle, in seconds; a test sets it and then calls
    // PollIdle() itself instead of waiting.
    int IdleSeconds() const override { return idle; }
    bool SessionClosing() const override { return closing; }
    QStringList LockSources() const override { return sources; }
    // The tests read the file straight after this call, so they rely on the keeper doing its work
    // inside the emit and not later in the event loop.
    void Lock(bool locked) { emit lockedChanged(locked); }
    void EndSession() { emit sessionEnding(); }

    int idle = 0;
    bool closing = false;
    QStringList sources{QStringLiteral("test")};
};

// Sets the three switches and the idle limit; other fields, such as awayText, keep their defaults.
// The limit is in minutes while the fake source counts seconds, so minutes = 1 is reached at idle
// = 60.
PresenceSettings Switches(bool lock, bool idle, bool home, int minutes = 10)
{
    PresenceSettings s;
    s.lockAway = lock;
    s.idleAway = idle;
    s.sessionEndHome = home;
    s.idleMinutes = minutes;
    return s;
}

} // namespace

// Lets these enums travel through the addColumn and QFETCH of the data tables; the declarations
// must come before the first such use.
Q_DECLARE_METATYPE(PresenceWrite)
Q_DECLARE_METATYPE(EndStep)
Q_DECLARE_METATYPE(EndCause)

// The keeper over a real main window and status file in a fresh program
// directory, the desktop a source of the test's own, the clock pinned and
// counting the timestamps written.
class PresenceKeeperTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each row of a data table too, so no row sees the
    // files or the window of the one before.
    void init();
    void cleanup();

    void decisions_data();
    void decisions();
    void endSteps_data();
    void endSteps();

    void lockWritesAwayAndBack_data();
    void lockWritesAwayAndBack();
    void lockWithTheSwitchOff();
    void lockWithoutSharing();
    void lockWithTheShareMissing();
    void lockWhileAwayDisplayChangesNothing();
    void idleWritesAwayAndBack();
    void idleNeverOverExecute();
    void idlePolledOnlyWithItsSwitch();
    void settingsWindowSwitches();

    void sessionEndWritesHomeOnce_data();
    void sessionEndWritesHomeOnce();
    void sessionEndKeepsATrip();
    void sessionEndThatCannotWrite();
    void sessionEndWithTheSwitchOff();
    void sessionEndWhileAway();
    void killAtTheSeatEnds();
    void endSignalWhileAwayLeavesTheStatus_data();
    void endSignalWhileAwayLeavesTheStatus();

private:
    void WriteSettings(bool sharing, const QString &password = QString());
    void Start(const PresenceSettings &switches = PresenceSettings{});
    QString Share() const { return QDir::toNativeSeparators(fx_->Path(QStringLiteral("share"))); }
    // The base name is the same 私 that the expected name lines begin with; both have to match the
    // user name in the example settings.
    QString StatusFile() const { return Share() + DirSeparator() + QStringLiteral("私.txt"); }

    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<pelmoria_fast> window_;
    std::unique_ptr<TestPresence> source_;
    std::unique_ptr<PresenceKeeper> keeper_;
    // Clock reads since it was last set to 0. A status with a timestamp costs one read, so this
    // tells a single write from a repeated one even when the bytes come out identical.
    int stamps_ = 0;
};

// Leaves a share directory, a pinned clock and saved settings with sharing on, but no window yet.
// A test that needs other settings calls WriteSettings() again before Start().
void PresenceKeeperTest::init()
{
    // Comes first because Share() asks the fixture for its path.
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(QDir().mkpath(Share()));
    stamps_ = 0;
    SetClock([this] {
        ++stamps_;
        return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50));
    });
    WriteSettings(true);
}

// The keeper holds plain pointers to the window and the source, so it goes before both. The
// fixture goes last, as the others work inside its directory.
void PresenceKeeperTest::cleanup()
{
    keeper_.reset();
    window_.reset();
    source_.reset();
    fx_.reset();
}

// Passes the settings to the window by way of the disk: fills the global record, saves it, then
// blanks it.
void PresenceKeeperTest::WriteSettings(bool sharing, const QString &password)
{
    Settings = ExampleSettings(Share());
    Settings.dir_ckeck = sharing;
    Settings.Screen_PASS = password;
    QVERIFY(SaveSettings());
    // Without this the window could find the values still in memory, and a failure to load them
    // would go unnoticed.
    Settings = SettingsRecord{};
}

// Without an argument the default switches apply: the lock and session end switches are on and the
// idle switch is off, as the tests calling Start() bare depend on. The order matters: switches
// saved, window, load hook, source, keeper, then Load().
void PresenceKeeperTest::Start(const PresenceSettings &switches)
{
    QVERIFY(SavePresenceSettings(switches));
    window_ = std::make_unique<pelmoria_fast>();
    // Has to be set before Load(), which triggers it. It reads Settings when it runs, not now,
    // since the record is still blank at this point.
    fx_->desktop.onAfterLoad = [this] { window_->ApplySharingMode(Settings.dir_ckeck); };
    source_ = std::make_unique<TestPresence>();
    keeper_ = std::make_unique<PresenceKeeper>(source_.get(), window_.get());
    // Shows that the constructor took the switches from the saved file; nobody passed them in.
    QCOMPARE(keeper_->Switches(), switches);
#ifdef Q_OS_UNIX
    // A later raise() is delivered to this very process, so without the handlers the default
    // action would kill the test program.
    QVERIFY(keeper_->SignalsArmed());
#endif
    QVERIFY(window_->Load());
    window_->show();
    // Drops what starting up logged and counted, so that tests can compare with exact lists and
    // counts.
    fx_->desktop.events.clear();
    stamps_ = 0;
}

// Each row gives the inputs, the memory before, the expected write and the memory after. The
// keeper wants away when locked and lockAway, or idle and idleAway, both hold; a write comes from
// a change of that, not from the state itself.
void PresenceKeeperTest::decisions_data()
{
    // facts: locked, idle, lockAway, idleAway, sharing, awayDisplayUp;
    // memory before: wanted, written; then the write and memory after.
    QTest::addColumn<QList<bool>>("facts");
    QTest::addColumn<QList<bool>>("before");
    QTest::addColumn<PresenceWrite>("write");
    QTest::addColumn<QList<bool>>("after");
    using W = PresenceWrite;
    using L = QList<bool>;
    // The written flag stays 0 although Away is returned: the function just decides, and success
    // is recorded after the write has worked. The next row starts from 1, 1 for that reason.
    QTest::newRow("lock") << L{1, 0, 1, 0, 1, 0} << L{0, 0} << W::Away << L{1, 0};
    QTest::newRow("lock again") << L{1, 0, 1, 0, 1, 0} << L{1, 1} << W::None << L{1, 1};
    QTest::newRow("unlock over its own") << L{0, 0, 1, 0, 1, 0} << L{1, 1} << W::AtSeat << L{0, 0};
    // With written still 0 the file was not changed by the keeper, so there is nothing to take
    // back and the person's own status stays.
    QTest::newRow("unlock, the away write failed") << L{0, 0, 1, 0, 1, 0} << L{1, 0} << W::None << L{0, 0};
    // (locked 1 and lockAway 0) or (idle 0 and idleAway 1) gives 0, so even wanted stays 0.
    QTest::newRow("lock, its switch off") << L{1, 0, 0, 1, 1, 0} << L{0, 0} << W::None << L{0, 0};
    QTest::newRow("idle") << L{0, 1, 0, 1, 1, 0} << L{0, 0} << W::Away << L{1, 0};
    QTest::newRow("idle, its switch off") << L{0, 1, 1, 0, 1, 0} << L{0, 0} << W::None << L{0, 0};
    // Idle has dropped to 0 but the lock alone still gives wanted = 1. No change, so no write
    // until the unlock.
    QTest::newRow("input while still locked") << L{1, 0, 1, 1, 1, 0} << L{1, 1} << W::None << L{1, 1};
    QTest::newRow("lock while idle") << L{1, 1, 1, 1, 1, 0} << L{1, 1} << W::None << L{1, 1};
    // The change is remembered in wanted but not written, because the away display has put its own
    // status in the file. The unlock in the next row then finds written at 0.
    QTest::newRow("lock, the away display up") << L{1, 0, 1, 0, 1, 1} << L{0, 0} << W::None << L{1, 0};
    QTest::newRow("unlock, the away display up") << L{0, 0, 1, 0, 1, 1} << L{1, 0} << W::None << L{0, 0};
    // The keeper did write, but the file has since been replaced through the away display. Both
    // flags are cleared, so no later event puts the at-seat text over that status.
    QTest::newRow("input after 実行 over its own") << L{0, 0, 1, 1, 1, 1} << L{1, 1} << W::None << L{0, 0};
    QTest::newRow("lock, sharing off") << L{1, 0, 1, 0, 0, 0} << L{0, 0} << W::None << L{1, 0};
    // The keeper's away status is given up without a write once sharing is off; clearing written
    // keeps it from being taken back much later.
    QTest::newRow("unlock, sharing off since") << L{0, 0, 1, 0, 0, 0} << L{1, 1} << W::None << L{0, 0};
    QTest::newRow("nothing") << L{0, 0, 1, 1, 1, 0} << L{0, 0} << W::None << L{0, 0};
}

void PresenceKeeperTest::decisions()
{
    QFETCH(QList<bool>, facts);
    QFETCH(QList<bool>, before);
    QFETCH(PresenceWrite, write);
    QFETCH(QList<bool>, after);
    PresenceFacts f;
    f.locked = facts[0];
    f.idle = facts[1];
    f.lockAway = facts[2];
    f.idleAway = facts[3];
    f.sharing = facts[4];
    f.awayDisplayUp = facts[5];
    // Brace order is wanted, then written, the same as in the table. NextPresenceWrite() changes
    // this object in place, so the call has to come before the two memory checks.
    PresenceMemory memory{before[0], before[1]};
    QCOMPARE(NextPresenceWrite(f, memory), write);
    QCOMPARE(memory.wanted, after[0]);
    QCOMPARE(memory.written, after[1]);
}

// Going home needs a session end, the switch on, sharing on, no trip in the file and no end
// already running. Where one is lacking, a signal still ends the program.
void PresenceKeeperTest::endSteps_data()
{
    // sessionClosing, homeSwitch, sharing, tripInFile, ending
    QTest::addColumn<EndCause>("cause");
    QTest::addColumn<QList<bool>>("facts");
    QTest::addColumn<EndStep>("step");
    using L = QList<bool>;
    const EndCause signal = EndCause::Signal, session = EndCause::SessionEnding;
    // sessionClosing is 0 here and home is written all the same: the cause itself says that the
    // session ends. A signal needs the flag to tell it from a plain kill, as the next two rows
    // show.
    QTest::newRow("the session ends") << session << L{0, 1, 1, 0, 0} << EndStep::GoHomeAndEnd;
    QTest::newRow("SIGTERM of a closing session") << signal << L{1, 1, 1, 0, 0} << EndStep::GoHomeAndEnd;
    QTest::newRow("SIGTERM of a kill") << signal << L{0, 1, 1, 0, 0} << EndStep::End;
    // With ending at 1 the home status has been dealt with, so the second notice just ends and
    // does not write again.
    QTest::newRow("the second of two") << signal << L{1, 1, 1, 0, 1} << EndStep::End;
    QTest::newRow("the session ends, a trip in the file") << session << L{0, 1, 1, 1, 0} << EndStep::End;
    QTest::newRow("the session ends, sharing off") << session << L{0, 1, 0, 0, 0} << EndStep::End;
    // With the switch off, the desktop's word is ignored and the program keeps running, whereas
    // the signal in the next row ends it without a home write.
    QTest::newRow("the session ends, the switch off") << session << L{1, 0, 1, 0, 0} << EndStep::Nothing;
    QTest::newRow("SIGTERM of a closing session, the switch off") << signal << L{1, 0, 1, 0, 0} << EndStep::End;
}

// The positions in facts follow the order in the table's heading comment; swapping two flags would
// compile and quietly test something else.
void PresenceKeeperTest::endSteps()
{
    QFETCH(EndCause, cause);
    QFETCH(QList<bool>, facts);
    QFETCH(EndStep, step);
    EndFacts f;
    f.cause = cause;
    f.sessionClosing = facts[0];
    f.homeSwitch = facts[1];
    f.sharing = facts[2];
    f.tripInFile = facts[3];
    f.ending = facts[4];
    QCOMPARE(NextEndStep(f), step);
}

// Covers the two parts of the away text that vary: the phone line, which follows a check box, and
// the place line, which follows awayText in the switches.
void PresenceKeeperTest::lockWritesAwayAndBack_data()
{
    QTest::addColumn<bool>("phoneOk");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("away");
    QTest::newRow("calls fine") << true << QStringLiteral("離席中") << AutoAway;
    QTest::newRow("no calls") << false << QStringLiteral("離席中")
                              << (NameLine + AutoPlace + EmptyBack + PhoneNg + Stamp);
    // The place line is spelled out because the text differs, but it ends in the same bytes as
    // AutoPlace: the automatic mark is added to a custom text too.
    QTest::newRow("a text of the person's")
        << true << QStringLiteral("会議中")
        << (NameLine + Cp932Line("8D7390E63A2089EF8B63928681698EA993AE816A") + EmptyBack + PhoneOk + Stamp);
}

// Runs lock, repeated lock, unlock, repeated unlock and a second full round against one file.
void PresenceKeeperTest::lockWritesAwayAndBack()
{
    QFETCH(bool, phoneOk);
    QFETCH(QString, text);
    QFETCH(QByteArray, away);
    PresenceSettings switches;
    switches.awayText = text;
    Start(switches);
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    // Picks the phone line: 1 should give PhoneOk and 0 PhoneNg. It is set after Start() so that
    // loading does not replace it.
    SetCheckValue(window_->Check1, phoneOk ? 1 : 0);
    window_->message->setEditText(QStringLiteral("会議室")); // not what the lock writes

    source_->Lock(true);
    QCOMPARE(ReadBytes(StatusFile()), away);
    // The window stays as it is; the desktop's lock covers the screen.
    QVERIFY(!window_->Away());
    QVERIFY(window_->isVisible());
    source_->Lock(true); // told twice: written once
    QCOMPARE(stamps_, 1);

    source_->Lock(false);
    // The unlock did write, yet the count stays at 1 below, as the at-seat text takes no
    // timestamp.
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
    source_->Lock(false);
    QCOMPARE(stamps_, 1);
    QVERIFY(fx_->desktop.events.isEmpty());
    // Writing must leave no temporary or backup file in the share.
    QCOMPARE(EntriesOf(Share()), QStringList{"私.txt"});

    // And again: every lock is a change.
    source_->Lock(true);
    QCOMPARE(ReadBytes(StatusFile()), away);
    source_->Lock(false);
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
}

void PresenceKeeperTest::lockWithTheSwitchOff()
{
    Start(Switches(false, false, true));
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    source_->Lock(true);
    source_->Lock(false);
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
    QCOMPARE(stamps_, 0);
}

// No status file is planted, so a write in either direction would show as a file that suddenly
// exists.
void PresenceKeeperTest::lockWithoutSharing()
{
    WriteSettings(false);
    Start();
    source_->Lock(true);
    QVERIFY(!QFile::exists(StatusFile()));
    source_->Lock(false);
    QVERIFY(!QFile::exists(StatusFile()));
    QVERIFY(fx_->desktop.events.isEmpty());
}

void PresenceKeeperTest::lockWithTheShareMissing()
{
    Start();
    // Removed after Start(), so that the failure meets the lock and not the loading of the window.
    QVERIFY(QDir(Share()).removeRecursively());
    source_->Lock(true);
    // The failed write is not tried again: wanted is already 1 after the first lock, so the second
    // is no change and brings no second message.
    source_->Lock(true);
    // Said once, as Execute says it; the unlock then writes nothing.
    QCOMPARE(fx_->desktop.events, QStringList{"missingdir"});
    source_->Lock(false);
    QCOMPARE(fx_->desktop.events, QStringList{"missingdir"});
    // The failed write must not bring the directory back either.
    QVERIFY(!QDir(Share()).exists());
}

void PresenceKeeperTest::lockWhileAwayDisplayChangesNothing()
{
    Start();
    window_->Execute();
    QVERIFY(window_->Away());
    const QByteArray executed = ReadBytes(StatusFile());
    QVERIFY(executed.startsWith(NameLine + Cp932Line("8D7390E63A2082BB82CC95D382E8"))); // 行先: その辺り
    // Execute() took a timestamp for its own status; from here the count covers the lock and
    // unlock alone.
    stamps_ = 0;
    source_->Lock(true);
    source_->Lock(false);
    QCOMPARE(ReadBytes(StatusFile()), executed);
    QCOMPARE(stamps_, 0);
    // The person comes back; the next lock is the keeper's again.
    window_->Away()->endofblackveiw();
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
    // The file is back at once, but the display goes away through the event loop, so this has to
    // wait. Locking before that would still count as locking under the display.
    QTRY_VERIFY(!window_->Away());
    source_->Lock(true);
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
}

void PresenceKeeperTest::idleWritesAwayAndBack()
{
    // One minute puts the limit at 60 seconds. The limit itself counts as idle: 59 writes nothing,
    // 60 writes away.
    Start(Switches(true, true, true, 1));
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    QVERIFY(keeper_->PollingIdle());
    source_->idle = 59;
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
    source_->idle = 60;
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    source_->idle = 75;
    keeper_->PollIdle();
    QCOMPARE(stamps_, 1);
    // The lock on top changes nothing; input under the lock neither.
    source_->Lock(true);
    source_->idle = 0;
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    source_->Lock(false);
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
    QCOMPARE(stamps_, 1);

    // A window system that cannot tell counts as input.
    source_->idle = 600;
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    // -1 is below the limit and so reads as not idle, which returns the person to the seat instead
    // of leaving them away for good.
    source_->idle = -1;
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
}

// Five minutes make 300 seconds, so the first poll writes away and sets the keeper's written flag.
// The danger is the poll after Execute(): idle is 1, and a keeper trusting its flag alone would
// put the at-seat text over the status just executed.
void PresenceKeeperTest::idleNeverOverExecute()
{
    Start(Switches(true, true, true, 5));
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    source_->idle = 300;
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    // Back, and 実行 before the next look at the idle time.
    source_->idle = 1;
    window_->Execute();
    QVERIFY(window_->Away());
    const QByteArray executed = ReadBytes(StatusFile());
    QVERIFY(executed != AutoAway);
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), executed);
    window_->Away()->endofblackveiw();
    QTRY_VERIFY(!window_->Away());
    // Ending the display has already written the at-seat text; this poll finds the memory cleared
    // and leaves it alone.
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
}

void PresenceKeeperTest::idlePolledOnlyWithItsSwitch()
{
    Start();
    QVERIFY(!keeper_->PollingIdle());
    source_->idle = 100000;
    // Called by hand although polling is off, to show that the decision checks the switch too and
    // does not lean on the timer being stopped.
    keeper_->PollIdle();
    QVERIFY(!QFile::exists(StatusFile()));
    keeper_->Apply(Switches(true, true, true, 1));
    QVERIFY(keeper_->PollingIdle());
    keeper_->PollIdle();
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    // Turned off while idle: the person's status again.
    keeper_->Apply(Switches(true, false, true, 1));
    QVERIFY(!keeper_->PollingIdle());
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
}

// Changes the switches on a running keeper from the defaults to lock off, idle on. The lock
// afterwards shows that the new set governs what it does, not just what it reports.
void PresenceKeeperTest::settingsWindowSwitches()
{
    Start();
    const PresenceSettings saved = Switches(false, true, false, 30);
    keeper_->Apply(saved);
    QCOMPARE(keeper_->Switches(), saved);
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    source_->Lock(true);
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
}

void PresenceKeeperTest::sessionEndWritesHomeOnce_data()
{
    QTest::addColumn<bool>("bySignal"); // else the desktop's word first
    QTest::addColumn<int>("signal");    // 0: none follows
    QTest::addColumn<QByteArray>("before");
#ifdef Q_OS_UNIX
    QTest::newRow("the desktop's word, then SIGTERM") << false << SIGTERM << AtSeat;
    QTest::newRow("SIGTERM of a closing session") << true << SIGTERM << AtSeat;
    QTest::newRow("SIGHUP of a closing session") << true << SIGHUP << AtSeat;
    // The empty start content is a marker: the test then lets a lock write the away status before
    // the session ends.
    QTest::newRow("over the lock's away status") << false << SIGTERM << QByteArray();
#else
    // Windows ends a session by window messages, which the desktop's word stands for.
    QTest::newRow("the desktop's word") << false << 0 << AtSeat;
    QTest::newRow("over the lock's away status") << false << 0 << QByteArray();
#endif
}

// The desktop's word and a signal may both arrive for one session end. Whatever the mix, home is
// written once, and later events must not touch it.
void PresenceKeeperTest::sessionEndWritesHomeOnce()
{
    QFETCH(bool, bySignal);
    QFETCH(int, signal);
    QFETCH(QByteArray, before);
    Start();
    window_->message->setEditText(QStringLiteral("会議室"));
    if (before.isEmpty()) {
        QVERIFY(WriteBytes(StatusFile(), AtSeat));
        source_->Lock(true);
        QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    } else {
        QVERIFY(WriteBytes(StatusFile(), before));
    }
    stamps_ = 0;
    // Makes a signal count as the session's. Left false, the rows that start with a signal would
    // take it for a kill and write no home status.
    source_->closing = true;
    if (!bySignal)
        source_->EndSession();
    if (signal)
        QVERIFY(::raise(signal) == 0);
    // Each notice asks for an end: the word followed by a signal gives 2, a signal alone or the
    // word alone gives 1. It waits because the signal is acted on later, from the event loop.
    QTRY_COMPARE(fx_->desktop.Count(QStringLiteral("end")), bySignal || !signal ? 1 : 2);
    QCOMPARE(ReadBytes(StatusFile()), WentHome);
    // One timestamp even where two ends were logged, so the second notice did not write home
    // again.
    QCOMPARE(stamps_, 1);
    // The destination typed into the window is saved on this way out too, though it does not
    // appear in the home status.
    QCOMPARE(ReadBytes(LastDestinationPath()), QByteArray::fromHex("89EF8B638EBA0D0A2031200D0A"));
    // Nothing more once the end is under way.
    source_->Lock(false);
    QCOMPARE(ReadBytes(StatusFile()), WentHome);

    // Byte for byte what 帰宅終了 writes.
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    window_->to_icon->click();
    QCOMPARE(ReadBytes(StatusFile()), WentHome);
}

// The trip is planted after Start(), so the keeper has to read the file when the session ends to
// know of it. Home would wipe out the return date others rely on.
void PresenceKeeperTest::sessionEndKeepsATrip()
{
    Start();
    QVERIFY(WriteBytes(StatusFile(), Trip));
    source_->EndSession();
    QCOMPARE(fx_->desktop.events, QStringList{"end"});
    QCOMPARE(ReadBytes(StatusFile()), Trip);
    QCOMPARE(stamps_, 0);
}

void PresenceKeeperTest::sessionEndThatCannotWrite()
{
    Start();
    // An away status is no trip, so the home write is really attempted and runs into the fault.
    QVERIFY(WriteBytes(StatusFile(), AutoAway));
    WriteFault fault;
    fault.pathPrefix = StatusFile();
    fault.error = ENOSPC;
    SetWriteFault(fault);
    source_->EndSession();
    // Lifted before the checks, so the fault covers the session end and nothing after it.
    ClearWriteFailure();
    // Said, the old file whole, and the program ends all the same.
    QCOMPARE(fx_->desktop.events, QStringList({"message", "end"}));
    QVERIFY(fx_->desktop.messages.first().prompt.startsWith(StatusFile()));
    QCOMPARE(ReadBytes(StatusFile()), AutoAway);
    QCOMPARE(EntriesOf(Share()), QStringList{"私.txt"});
}

// Takes both causes in turn: the desktop's word leaves the program running, and the signal then
// ends it. Closing is set to true so that the switch alone is what holds back the home write.
void PresenceKeeperTest::sessionEndWithTheSwitchOff()
{
    Start(Switches(true, false, false));
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    // As before: the desktop's word changes nothing, the session's SIGTERM
    // ends the program with the file as it is.
    source_->EndSession();
    QVERIFY(fx_->desktop.events.isEmpty());
#ifdef Q_OS_UNIX
    source_->closing = true;
    QVERIFY(::raise(SIGTERM) == 0);
    QTRY_COMPARE(fx_->desktop.events, QStringList{"end"});
#endif
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
    QCOMPARE(stamps_, 0);
}

void PresenceKeeperTest::sessionEndWhileAway()
{
    // Saved before Start() so that it gets loaded. With a password set, Execute() brings up a
    // display that also holds a lock, which this test needs.
    WriteSettings(true, QStringLiteral("abc"));
    Start();
    window_->Execute();
    QVERIFY(window_->Away());
    QVERIFY(window_->Away()->Lock());
    stamps_ = 0;
    fx_->desktop.events.clear();
    source_->EndSession();
    QCOMPARE(fx_->desktop.events, QStringList{"end"});
    // Unlike lock and idle, a session end does write while the away display is up: the person is
    // leaving, so the executed status no longer holds.
    QCOMPARE(ReadBytes(StatusFile()), WentHome);
    // The display still exists at this point, but its lock has to be released before the program
    // ends.
    QVERIFY(!window_->Away()->Lock());
}

// closing stays false, so the same SIGTERM is taken for a kill: the program ends and the at-seat
// text stays.
void PresenceKeeperTest::killAtTheSeatEnds()
{
#ifndef Q_OS_UNIX
    QSKIP("no end signals on Windows");
#else
    Start();
    QVERIFY(WriteBytes(StatusFile(), AtSeat));
    QVERIFY(::raise(SIGTERM) == 0);
    QTRY_COMPARE(fx_->desktop.events, QStringList{"end"});
    QCOMPARE(ReadBytes(StatusFile()), AtSeat);
#endif
}

void PresenceKeeperTest::endSignalWhileAwayLeavesTheStatus_data()
{
    QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
#else
    // Gives the table one row on Windows, so that the test function runs and reports its own skip.
    QTest::newRow("none on Windows") << 0;
#endif
}

void PresenceKeeperTest::endSignalWhileAwayLeavesTheStatus()
{
    QFETCH(int, signal);
#ifndef Q_OS_UNIX
    Q_UNUSED(signal);
    QSKIP("no end signals on Windows");
#else
    WriteSettings(true, QStringLiteral("abc"));
    struct sigaction before {};
    // Asks for the current handling without changing it. It has to happen before Start(), where
    // the keeper installs its handlers; the comparison at the end needs the state from before.
    QVERIFY(::sigaction(signal, nullptr, &before) == 0);
    Start();
    window_->Execute();
    QVERIFY(window_->Away());
    QVERIFY(window_->Away()->Lock());
    const QByteArray away = ReadBytes(StatusFile());
    fx_->desktop.events.clear();
    // An administrator's kill, not a session's end: the person is still
    // away, the desktop is let go, and the program ends.
    QVERIFY(::raise(signal) == 0);
    QTRY_COMPARE(fx_->desktop.events, QStringList{QStringLiteral("end")});
    QCOMPARE(ReadBytes(StatusFile()), away);
    QVERIFY(!window_->Away()->Lock());

    // At the keeper's end the signals have their earlier handling again.
    keeper_.reset();
    struct sigaction now {};
    QVERIFY(::sigaction(signal, nullptr, &now) == 0);
    QVERIFY(now.sa_handler == before.sa_handler);
#endif
}

int main(int argc, char **argv)
{
    // Set before QApplication exists, since Qt takes the locale from the environment as it starts.
    // LC_ALL outranks LANG and the other locale variables, so the machine's own setting has no
    // say.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    PresenceKeeperTest test;
    // qExec returns the number of failed tests, so the exit status is 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_presencekeeper.moc"
