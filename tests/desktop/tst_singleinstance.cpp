/*
 * Checks that only one copy of a program runs for each key and desktop, using a lock file in the
 * runtime directory named after both. The naming is tested with tables, the lock with helper
 * processes, since it has to hold between processes. The environment is set before any helper
 * starts, because helpers inherit the directory and the display from it. Each locking test has a
 * key of its own, so a lock left held by this process does not disturb the others.
 */
#include "desktop/singleinstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// A helper process holding or trying a lock; killed when it goes.
struct Helper {
    QProcess process;
    // Waiting after the kill makes sure the lock is free when the destructor returns;
    // oneDesktopHoweverSpelled uses the same key again in its next row.
    ~Helper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// Returns without waiting for the process to start; FirstLine does the waiting. The default
// environment is evaluated at each call, so it includes what initTestCase has set.
std::unique_ptr<Helper> Start(const QString &mode, const QString &key,
                              const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    auto helper = std::make_unique<Helper>();
    helper->process.setProcessEnvironment(env);
    helper->process.start(QStringLiteral(PLATFORM_HELPER), {mode, key});
    return helper;
}

// The first line the helper prints: "1" when it got the lock.
QByteArray FirstLine(QProcess &process)
{
    // One read may bring only part of a line, so this loops until a line end is there. If the
    // helper ends or stays silent for 10 seconds, the text returned is neither "1" nor "0", and
    // the failed comparison shows the helper's error output.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return "(no answer: " + process.readAllStandardError() + ")";
    }
    return process.readLine().trimmed();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lockFileName_data();
    void lockFileName();
    void displayName_data();
    void displayName();
    void heldElsewhereThenKilled();
    void otherKeyAndOtherDesktop();
    void oneDesktopHoweverSpelled_data();
    void oneDesktopHoweverSpelled();
    void concurrentStarts();
    void notInheritedByStartedPrograms();

private:
    // Holds the lock files of this test and its helpers, and is removed with them at the end.
    QTemporaryDir runtime_;
};

void TestSingleInstance::initTestCase()
{
    // The helpers inherit it: no lock of a real running copy is touched.
    QVERIFY(runtime_.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    // A Wayland display is preferred to DISPLAY, so it has to go for ":5" to count.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":5");
}

void TestSingleInstance::lockFileName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name");
    QTest::newRow("X display") << "pelmoria" << ":0" << "pelmoria@_0.lock";
    QTest::newRow("viewer, Wayland") << "pelmoriav" << "wayland-0" << "pelmoriav@wayland-0.lock";
    // An empty display gets a word of its own, so the name still has a part after the @.
    QTest::newRow("no display") << "pelmoria" << "" << "pelmoria@nodisplay.lock";
    QTest::newRow("Wayland socket path") << "pelmoria" << "/run/user/1000/wayland-1"
                                         << "pelmoria@_run_user_1000_wayland-1.lock";
    // Slashes become underscores in the key and in the display, so "x/../y" turns into "x_.._y"
    // and the result is one file name, not a path.
    QTest::newRow("no separator gets through") << "a/b" << "x/../y" << "a_b@x_.._y.lock";
}

void TestSingleInstance::lockFileName()
{
    QFETCH(QString, key);
    QFETCH(QString, display);
    QFETCH(QString, name);
    QCOMPARE(InstanceLockFileName(key, display), name);
}

void TestSingleInstance::displayName_data()
{
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<QString>("name");
    QTest::newRow("X") << QByteArray() << QByteArray(":1") << ":1";
    // ":1.0" and ":1.1" are two screens of one X display, so the part after the dot must not lead
    // to a second lock.
    QTest::newRow("X, screen number dropped") << QByteArray() << QByteArray(":1.0") << ":1";
    QTest::newRow("X over ssh") << QByteArray() << QByteArray("localhost:10.0") << "localhost:10";
    // "unix" as the host means this machine, the same as no host at all.
    QTest::newRow("X, unix host") << QByteArray() << QByteArray("unix:1") << ":1";
    QTest::newRow("X, unix host and screen") << QByteArray() << QByteArray("unix:1.0") << ":1";
    QTest::newRow("X, unix protocol") << QByteArray() << QByteArray("unix/:1") << ":1";
    QTest::newRow("X, leading zero") << QByteArray() << QByteArray(":01") << ":1";
    QTest::newRow("X, another host") << QByteArray() << QByteArray("office-pc:0.1") << "office-pc:0";
    QTest::newRow("Wayland first") << QByteArray("wayland-0") << QByteArray(":0") << "wayland-0";
    // A path into the runtime directory and the bare socket name mean the same Wayland display.
    // The variable read here is the one initTestCase has set.
    QTest::newRow("Wayland, full path in the runtime directory")
        << QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/wayland-0")) << QByteArray()
        << "wayland-0";
    QTest::newRow("none") << QByteArray() << QByteArray() << "";
}

void TestSingleInstance::displayName()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);
    QFETCH(QString, name);
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    // An empty array leaves the variable set but empty, so the rows without a display also check
    // that empty counts as none.
    qputenv("WAYLAND_DISPLAY", wayland);
    qputenv("DISPLAY", x11);
    const QString got = CurrentDisplayName();
    // The environment is put back before the comparison, because a failing QCOMPARE leaves the
    // function and later helpers would inherit the wrong display.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", oldDisplay);
    QCOMPARE(got, name);
}

void TestSingleInstance::heldElsewhereThenKilled()
{
    const QString key = QStringLiteral("killed");
    auto first = Start(QStringLiteral("hold"), key);
    QCOMPARE(FirstLine(first->process), QByteArray("1"));
    QVERIFY(InstanceLockPath(key).startsWith(runtime_.path()));
    QVERIFY(QFile::exists(InstanceLockPath(key)));

    QVERIFY(!AcquireSingleInstance(key));
    auto second = Start(QStringLiteral("hold"), key);
    QCOMPARE(FirstLine(second->process), QByteArray("0"));

    // SIGKILL: nothing of the holder's own runs, and the lock file stays.
    ::kill(static_cast<pid_t>(first->process.processId()), SIGKILL);
    // The system releases the lock when the process ends, so this wait has to come before the new
    // attempt.
    QVERIFY(first->process.waitForFinished());
    // The file alone does not mean that the lock is held: it is still here, and the next line must
    // succeed all the same.
    QVERIFY(QFile::exists(InstanceLockPath(key)));
    QVERIFY(AcquireSingleInstance(key));
    QVERIFY(AcquireSingleInstance(key));  // still ours

    // Asking twice must not have let go of the lock, so another process is still refused.
    auto third = Start(QStringLiteral("hold"), key);
    QCOMPARE(FirstLine(third->process), QByteArray("0"));
}

void TestSingleInstance::otherKeyAndOtherDesktop()
{
    const QString key = QStringLiteral("separate");
    auto holder = Start(QStringLiteral("hold"), key);
    QCOMPARE(FirstLine(holder->process), QByteArray("1"));

    // The viewer and the main program do not stop each other.
    auto otherKey = Start(QStringLiteral("hold"), key + u'v');
    QCOMPARE(FirstLine(otherKey->process), QByteArray("1"));

    // Nor does a copy on another desktop of the same user.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":6"));
    auto otherDesktop = Start(QStringLiteral("hold"), key, env);
    QCOMPARE(FirstLine(otherDesktop->process), QByteArray("1"));
}

void TestSingleInstance::oneDesktopHoweverSpelled_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow(":5.0") << ":5.0";
    QTest::newRow("unix:5") << "unix:5";
    // Loses both the host and the screen number: "unix:5.1" comes down to ":5", the holder's
    // display.
    QTest::newRow("unix:5.1") << "unix:5.1";
}

// The copy on ":5" holds the lock; a second start whose DISPLAY spells the
// same desktop otherwise is refused (it would turn the first one's away
// status into at-seat).
void TestSingleInstance::oneDesktopHoweverSpelled()
{
    QFETCH(QString, display);
    const QString key = QStringLiteral("spelled");
    auto holder = Start(QStringLiteral("hold"), key);
    QCOMPARE(FirstLine(holder->process), QByteArray("1"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    auto second = Start(QStringLiteral("hold"), key, env);
    QCOMPARE(FirstLine(second->process), QByteArray("0"));
}

void TestSingleInstance::concurrentStarts()
{
    // They all wait for one line, then try at the same moment.
    const QString key = QStringLiteral("race");
    // The helpers stay alive in here until the answers are counted. Ending the winner earlier
    // would free its lock and could let a second one win.
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int i = 0; i < 16; ++i) {
        helpers.push_back(Start(QStringLiteral("race"), key));
        QVERIFY(helpers.back()->process.waitForStarted());
    }
    for (auto &helper : helpers)
        helper->process.write("go\n");
    int winners = 0;
    for (auto &helper : helpers) {
        const QByteArray answer = FirstLine(helper->process);
        // A helper that failed to answer must not pass for one that was refused.
        QVERIFY2(answer == "1" || answer == "0", answer.constData());
        winners += answer == "1";
    }
    // No winner would be as wrong as two: then no copy of the program would start at all.
    QCOMPARE(winners, 1);
}

void TestSingleInstance::notInheritedByStartedPrograms()
{
    // The holder starts a long program (as the help command does) and ends;
    // the lock must end with it, not live on in the started program.
    const QString key = QStringLiteral("inherited");
    auto holder = Start(QStringLiteral("spawn"), key);
    // In this mode the line is the process id of the started program, not a 1 or 0.
    const QByteArray pid = FirstLine(holder->process);
    QVERIFY(holder->process.waitForFinished());
    QCOMPARE(holder->process.exitCode(), 0);
    bool numeric = false;
    const pid_t child = static_cast<pid_t>(pid.toLongLong(&numeric));
    // kill() with 0 signals our own process group, and with -1 nearly every process of the user,
    // so the id is checked before it is used.
    QVERIFY2(numeric && child > 0, pid.constData());
    // The result is kept and checked after the kill, since a failing check would leave the
    // function with the started program still running.
    const bool acquired = AcquireSingleInstance(key);
    ::kill(child, SIGKILL);
    QVERIFY(acquired);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
