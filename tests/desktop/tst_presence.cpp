// The desktop's presence source on real buses: a session bus and a system
// bus of the test's own (dbus-daemon with configurations of its own), the
// screen savers and logind played by presence_service.
#include "desktop/presence.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Generous bounds: a loaded machine is slow, never wrong.
constexpr int WaitMs = 5000;

// The name under which LockSources() lists logind. Tests wait for it before they send lock or
// shutdown commands.
const QString Login1 = QStringLiteral("org.freedesktop.login1");

} // namespace

// The buses and the service are started once and shared by the tests, so what one test changes in
// the service is still there for the next. That is why several tests end by unlocking or by
// dropping the name they took.
class TestPresence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenSaver_data();
    void screenSaver();
    void login1_data();
    void login1();
    void thisSessionOnly();
    void shutdown();
    void sourcesTogether();
    void screenSaverGone();
    void offX11();
    void noBus();

private:
    QString StartBus(const QString &name, const QString &type);
    void Tell(const QString &command);
    std::unique_ptr<PresenceSource> Source();

    QTemporaryDir dir_;
    // Kept in a list so that cleanupTestCase can stop each daemon and wait for it.
    QList<QProcess *> daemons_;
    // Takes one command per line on its standard input and answers on its standard output; Tell
    // does both sides of that.
    QProcess service_;
};

// Returns the address clients connect to, or an empty string when the file cannot be written or
// the daemon does not answer; initTestCase checks for the empty string.
QString TestPresence::StartBus(const QString &name, const QString &type)
{
    const QString socket = dir_.filePath(name + QStringLiteral(".socket"));
    QFile config(dir_.filePath(name + QStringLiteral(".conf")));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    // The policy lets a client own any name, which the service needs to appear as
    // org.freedesktop.login1. Both values go into one arg() call, so a percent sign in the socket
    // path is not taken for another place marker.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n"
                                "  <type>%1</type>\n"
                                "  <listen>unix:path=%2</listen>\n"
                                "  <auth>EXTERNAL</auth>\n"
                                "  <policy context=\"default\">\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n"
                                "    <allow own=\"*\"/>\n"
                                "  </policy>\n"
                                "</busconfig>\n")
                     .arg(type, socket)
                     .toUtf8());
    config.close();
    auto *daemon = new QProcess(this);
    daemons_ << daemon;
    // With --nofork the daemon stays our direct child, so terminate() reaches it later. It prints
    // its address on standard output, so waiting for output also waits until there is an address
    // to use.
    daemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                  QStringLiteral("--config-file=") + config.fileName()});
    if (!daemon->waitForStarted() || !daemon->waitForReadyRead(WaitMs))
        return {};
    return QString::fromUtf8(daemon->readLine()).trimmed();
}

void TestPresence::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QString session = StartBus(QStringLiteral("session"), QStringLiteral("session"));
    const QString system = StartBus(QStringLiteral("system"), QStringLiteral("system"));
    QVERIFY2(!session.isEmpty() && !system.isEmpty(), "dbus-daemon did not start");
    // Before the first use of either bus: Qt connects once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.toUtf8());
    // An id inherited from the session the test is started in could lead the source to another
    // lookup than the row expects. login1() sets the variable itself where it is wanted.
    qunsetenv("XDG_SESSION_ID");
    // Started after the addresses are set, because the process inherits the environment as it is
    // at this moment.
    service_.start(QStringLiteral(PRESENCE_SERVICE), {});
    QVERIFY(service_.waitForStarted());
    // The answer also shows that the service is up and reading commands before the first test
    // makes a source.
    Tell(QStringLiteral("login1 pid"));
}

void TestPresence::cleanupTestCase()
{
    // Closing the channel gives the service end of input, its cue to finish; it is killed if it
    // has not done so within WaitMs. The buses are stopped after it, so it does not lose them
    // while it still runs.
    service_.closeWriteChannel();
    if (!service_.waitForFinished(WaitMs))
        service_.kill();
    // Collects the process after a kill; if it has already finished this returns at once.
    service_.waitForFinished();
    for (QProcess *daemon : std::as_const(daemons_)) {
        daemon->terminate();
        if (!daemon->waitForFinished(WaitMs))
            daemon->kill();
        daemon->waitForFinished();
    }
}

// Sends one command and blocks until the service answers. The blocking runs no event loop, so a
// signal caused by the command reaches a spy only later, when the test waits or processes events.
void TestPresence::Tell(const QString &command)
{
    service_.write(command.toUtf8() + '\n');
    QByteArray answer;
    // Reads byte by byte to stop right at the line end. On a timeout the loop ends with what has
    // come so far, and the comparison below fails.
    while (!answer.endsWith('\n') && (service_.bytesAvailable() || service_.waitForReadyRead(WaitMs)))
        answer += service_.read(1);
    // A failure here returns from Tell only: the calling test is marked as failed but carries on
    // with its next line.
    QVERIFY2(answer == "ok\n", qPrintable(command + QStringLiteral(": ") + QString::fromUtf8(answer)));
}

// The source is made without a parent, so the returned pointer is its only owner and it goes at
// the end of the test.
std::unique_ptr<PresenceSource> TestPresence::Source()
{
    return std::unique_ptr<PresenceSource>(MakeDesktopPresence(nullptr));
}

void TestPresence::screenSaver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("KDE, Xfce, LXQt") << "org.freedesktop.ScreenSaver"
                                     << "/org/freedesktop/ScreenSaver";
    // The same bus name as the row above, but the signal comes from another object path; either
    // path has to work.
    QTest::newRow("KDE's short path") << "org.freedesktop.ScreenSaver"
                                      << "/ScreenSaver";
    QTest::newRow("GNOME") << "org.gnome.ScreenSaver"
                           << "/org/gnome/ScreenSaver";
    QTest::newRow("MATE") << "org.mate.ScreenSaver"
                          << "/org/mate/ScreenSaver";
    QTest::newRow("Cinnamon") << "org.cinnamon.ScreenSaver"
                              << "/org/cinnamon/ScreenSaver";
}

// The screen saver starts after the source: it still reaches it.
void TestPresence::screenSaver()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    const auto source = Source();
    // The name must be absent first, otherwise finding it after "own" would prove nothing.
    QVERIFY(!source->LockSources().contains(name));
    QSignalSpy locked(source.get(), &PresenceSource::lockedChanged);
    Tell(QStringLiteral("own ") + name);
    QVERIFY(source->LockSources().contains(name));
    Tell(QStringLiteral("active %1 %2 1").arg(name, path));
    // wait() counts only signals that arrive while it runs. Nothing between Tell and this line
    // turns the event loop, so the change cannot slip by beforehand.
    QVERIFY(locked.wait(WaitMs));
    // Taking the entry out leaves the spy empty for the next change, and lets the last check of
    // the test show that no third signal came.
    QCOMPARE(locked.takeFirst(), QVariantList{true});
    Tell(QStringLiteral("active %1 %2 0").arg(name, path));
    QVERIFY(locked.wait(WaitMs));
    QCOMPARE(locked.takeFirst(), QVariantList{false});
    Tell(QStringLiteral("drop ") + name);
    QVERIFY(!source->LockSources().contains(name));
    QVERIFY(locked.isEmpty());
}

void TestPresence::login1_data()
{
    QTest::addColumn<QString>("finds");
    QTest::addColumn<QByteArray>("sessionId");
    // The label names the login1 call that should find the session, finds is the word sent to the
    // service, and sessionId is filled only for the call that takes the variable.
    QTest::newRow("GetSessionByPID") << "pid" << QByteArray();
    QTest::newRow("GetSession($XDG_SESSION_ID)") << "id" << QByteArray("c7");
    QTest::newRow("GetSession(auto)") << "auto" << QByteArray();
}

void TestPresence::login1()
{
    QFETCH(QString, finds);
    QFETCH(QByteArray, sessionId);
    Tell(QStringLiteral("login1 ") + finds);
    // The variable has to be set while the source is made. It is removed straight after, before
    // any check can fail and leave it behind for the next row.
    if (!sessionId.isEmpty())
        qputenv("XDG_SESSION_ID", sessionId);
    const auto source = Source();
    qunsetenv("XDG_SESSION_ID");
    // The session need not be found by the time the source is made, so this polls and lets the
    // event loop run in between.
    QTRY_VERIFY_WITH_TIMEOUT(source->LockSources().contains(Login1), WaitMs);
    QSignalSpy locked(source.get(), &PresenceSource::lockedChanged);
    Tell(QStringLiteral("locked 1"));
    QVERIFY(locked.wait(WaitMs));
    QCOMPARE(locked.takeFirst(), QVariantList{true});
    Tell(QStringLiteral("locked 0"));
    QVERIFY(locked.wait(WaitMs));
    QCOMPARE(locked.takeFirst(), QVariantList{false});

    QVERIFY(!source->SessionClosing());
    Tell(QStringLiteral("state closing"));
    QVERIFY(source->SessionClosing());
    // The state goes back to active first, so the next true can come only from "preparing 1".
    Tell(QStringLiteral("state active"));
    Tell(QStringLiteral("preparing 1"));
    QVERIFY(source->SessionClosing());
    Tell(QStringLiteral("preparing 0"));
    QVERIFY(!source->SessionClosing());
}

// Another session's lock is not ours; a lock from before we started is.
void TestPresence::thisSessionOnly()
{
    Tell(QStringLiteral("login1 pid"));
    Tell(QStringLiteral("locked 1"));
    const auto source = Source();
    // The spy is connected after the source is made. A lock that was already there must therefore
    // be announced later, from the event loop, and not while the source is being built.
    QSignalSpy locked(source.get(), &PresenceSource::lockedChanged);
    QVERIFY(locked.wait(WaitMs));
    QCOMPARE(locked.takeFirst(), QVariantList{true});
    Tell(QStringLiteral("locked 0"));
    QVERIFY(locked.wait(WaitMs));
    QCOMPARE(locked.takeFirst(), QVariantList{false});
    Tell(QStringLiteral("other 1"));
    // A call on the same bus after the signal: once it is answered, the
    // signal has arrived, and an event loop turn hands it on.
    QVERIFY(!source->SessionClosing());
    QCoreApplication::processEvents();
    QVERIFY(locked.isEmpty());
    Tell(QStringLiteral("other 0"));
}

void TestPresence::shutdown()
{
    Tell(QStringLiteral("login1 pid"));
    const auto source = Source();
    QTRY_VERIFY_WITH_TIMEOUT(source->LockSources().contains(Login1), WaitMs);
    QSignalSpy ending(source.get(), &PresenceSource::sessionEnding);
    // The pair may raise only one sessionEnding: the 0 says that no shutdown is coming.
    Tell(QStringLiteral("shutdown 0"));
    Tell(QStringLiteral("shutdown 1"));
    QVERIFY(ending.wait(WaitMs));
    QCOMPARE(ending.size(), 1);
    QVERIFY(source->SessionClosing());
}

// Locked while any source says so: the screen saver's unlock alone leaves
// logind's lock standing.
void TestPresence::sourcesTogether()
{
    Tell(QStringLiteral("login1 pid"));
    const auto source = Source();
    QTRY_VERIFY_WITH_TIMEOUT(source->LockSources().contains(Login1), WaitMs);
    QSignalSpy locked(source.get(), &PresenceSource::lockedChanged);
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver /org/gnome/ScreenSaver ");
    Tell(QStringLiteral("own org.gnome.ScreenSaver"));
    Tell(QStringLiteral("active ") + gnome + QStringLiteral("1"));
    QVERIFY(locked.wait(WaitMs));
    Tell(QStringLiteral("locked 1"));
    // Calls on each bus after its signal: the signal has arrived once they
    // are answered.
    QVERIFY(!source->SessionClosing());
    Tell(QStringLiteral("active ") + gnome + QStringLiteral("0"));
    QVERIFY(source->LockSources().contains(QStringLiteral("org.gnome.ScreenSaver")));
    QCoreApplication::processEvents();
    // Still the one signal from the screen saver's lock. Neither logind's lock on top of it nor
    // the screen saver's unlock changed the overall answer.
    QCOMPARE(locked.size(), 1);
    Tell(QStringLiteral("locked 0"));
    QVERIFY(locked.wait(WaitMs));
    // Nothing was taken out of the spy, so this is the whole history: four lock and unlock
    // messages, two changes.
    QCOMPARE(locked, (QList<QVariantList>{QVariantList{true}, QVariantList{false}}));
    Tell(QStringLiteral("drop org.gnome.ScreenSaver"));
}

// A screen saver that ends while it holds the lock holds it no more.
void TestPresence::screenSaverGone()
{
    const auto source = Source();
    QSignalSpy locked(source.get(), &PresenceSource::lockedChanged);
    Tell(QStringLiteral("own org.mate.ScreenSaver"));
    Tell(QStringLiteral("active org.mate.ScreenSaver /org/mate/ScreenSaver 1"));
    QVERIFY(locked.wait(WaitMs));
    // No "active 0" is sent before this, so the unlock has to follow from the name losing its
    // owner.
    Tell(QStringLiteral("drop org.mate.ScreenSaver"));
    QVERIFY(locked.wait(WaitMs));
    QCOMPARE(locked, (QList<QVariantList>{QVariantList{true}, QVariantList{false}}));
}

void TestPresence::offX11()
{
    // -1 means that no idle time is known; it cannot be mistaken for 0, a real idle time.
    QCOMPARE(Source()->IdleSeconds(), -1);
}

// No bus at all: nothing found, no session ending.
void TestPresence::noBus()
{
    // A process of its own is needed, because this one is already connected to its buses and new
    // addresses would come too late.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No socket exists at this path, so connecting fails. Merely unsetting the variables would let
    // the probe fall back to the machine's default buses.
    const QString none = QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("none"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), none);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), none);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PRESENCE_PROBE), {QStringLiteral("sources")});
    // Six times WaitMs, 30 seconds, for the probe to start, try both buses and end.
    QVERIFY(probe.waitForFinished(WaitMs * 6));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.readAllStandardOutput(), QByteArray("closing=0 sources=\n"));
}

QTEST_MAIN(TestPresence)
#include "tst_presence.moc"
