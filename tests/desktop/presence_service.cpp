// The desktop's services for tst_presence, on the buses the test started:
// the screen savers on the session bus and a logind on the system bus.
// One command a line on standard input, each answered "ok" once done:
//   own NAME / drop NAME       takes or gives up a screen saver's name
//   active NAME PATH 1|0       ActiveChanged from PATH, interface NAME
//   login1 pid|id|auto         org.freedesktop.login1, whose Manager finds
//                              this session only by GetSessionByPID, by
//                              GetSession("c7"), or by GetSession("auto");
//                              the session unlocked, active, no shutdown
//   locked 1|0                 the session's LockedHint, PropertiesChanged
//   other 1|0                  the same from another session's object
//   state active|closing       the session's State, told to nobody
//   preparing 1|0              the Manager's PreparingForShutdown alone
//   shutdown 1|0               PreparingForShutdown and PrepareForShutdown
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
// The last part, c7, is the id GetSession accepts. The path below differs from this one only
// there, so a listener has to go by the path to tell the two sessions apart.
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");
const QString OtherPath = QStringLiteral("/org/freedesktop/login1/session/c8");

// State shared by the commands, which write it, and Login1Object, which reads it at each call. The
// defaults are what a login1 command goes back to.
struct Logind {
    // The one lookup that succeeds: "pid", "id" or "auto". The others are answered with an error.
    QString finds = QStringLiteral("pid");
    bool locked = false;
    QString state = QStringLiteral("active");
    bool preparing = false;
};

// The Manager and the session, answering what the source asks.
class Login1Object : public QDBusVirtualObject {
public:
    // Keeps the pointer without owning it, so the Logind must outlive this object; main declares
    // it first, and it is destroyed last.
    explicit Login1Object(Logind *logind) : logind_(logind) {}
    QString introspect(const QString &) const override { return {}; }

    // Answers by member name, for the Manager's path and all paths below it. Returning true means
    // a reply has been sent; false leaves it to Qt to answer with an error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusMessage answer;
        // The pid in the call is not looked at; only the mode decides.
        if (member == QLatin1String("GetSessionByPID")) {
            answer = logind_->finds == QLatin1String("pid")
                         ? message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath)))
                         : message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                    QStringLiteral("not in a session"));
        } else if (member == QLatin1String("GetSession")) {
            // value() gives an empty id if the argument is missing, so such a call ends in the
            // error reply.
            const QString id = args.value(0).toString();
            // Mode and id must agree: in "id" mode GetSession("auto") fails, in "auto" mode
            // GetSession("c7") does, and in "pid" mode both do.
            const bool found = (logind_->finds == QLatin1String("id") && id == QLatin1String("c7"))
                               || (logind_->finds == QLatin1String("auto") && id == QLatin1String("auto"));
            answer = found ? message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath)))
                           : message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                      QStringLiteral("no session ") + id);
        } else if (member == QLatin1String("Get") && message.interface() == Properties) {
            // Get takes the interface first and the property second.
            const QString name = args.value(1).toString();
            // Stays invalid unless a case below matches, and that is what selects the error reply.
            // The other session's LockedHint reads false even after "other 1", which sends the
            // signal alone.
            QVariant value;
            if (message.path() == SessionPath && name == QLatin1String("LockedHint"))
                value = logind_->locked;
            else if (message.path() == SessionPath && name == QLatin1String("State"))
                value = logind_->state;
            else if (message.path() == OtherPath && name == QLatin1String("LockedHint"))
                value = false;
            else if (name == QLatin1String("PreparingForShutdown"))
                value = logind_->preparing;
            // Get is declared to return a variant, so the value is wrapped; a bare bool or string
            // would give the reply another signature.
            answer = value.isValid()
                         ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                         : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), name);
        } else {
            return false;
        }
        connection.send(answer);
        return true;
    }

private:
    Logind *logind_;
};

// Only sends the signal; the value that Get returns is the caller's to set.
void LockedHint(const QString &path, bool locked)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, Properties, QStringLiteral("PropertiesChanged"));
    // The three arguments PropertiesChanged requires: the interface, the changed properties with
    // their values, and the names of those changed without a value, here none.
    signal << SessionInterface << QVariantMap{{QStringLiteral("LockedHint"), locked}} << QStringList();
    QDBusConnection::systemBus().send(signal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Logind logind;
    Login1Object login1(&logind);
    bool login1Registered = false;
    // Input is read from the event loop, so D-Bus calls are still answered between commands; a
    // blocking read would hold them up.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Bytes not yet ended by a newline. If one read ends in "loc" and the next brings "ked 1", the
    // command runs once its newline is there.
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[256];
        // Read directly and not through stdio, whose buffer could hold further lines that the
        // notifier knows nothing of.
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        // End of input or a failed read ends the program, so closing the pipe is enough to stop
        // it.
        if (got <= 0)
            return app.quit();
        pending.append(bytes, got);
        // One read may bring several lines; each is run and answered in order.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
            pending.remove(0, end + 1);
            const QString command = words.value(0);
            const QString arg = words.value(1);
            // The flag is the last word, wherever that falls: the fourth of "active NAME PATH 1",
            // the second of "locked 1". Splitting an empty line still gives one empty word, so
            // constLast() has something to return.
            const bool on = words.constLast() == QLatin1String("1");
            QDBusConnection session = QDBusConnection::sessionBus();
            QDBusConnection system = QDBusConnection::systemBus();
            bool ok = true;
            if (command == QLatin1String("own")) {
                ok = session.registerService(arg);
            } else if (command == QLatin1String("drop")) {
                ok = session.unregisterService(arg);
            } else if (command == QLatin1String("active")) {
                QDBusMessage signal = QDBusMessage::createSignal(words.value(2), arg, QStringLiteral("ActiveChanged"));
                signal << on;
                ok = session.send(signal);
            } else if (command == QLatin1String("login1")) {
                // Assigned in place, so the pointer login1 holds stays good. Each login1 command
                // thus starts from the defaults, whatever earlier commands set.
                logind = Logind();
                logind.finds = arg;
                if (!login1Registered) {
                    // The object comes before the name, so whoever sees the name appear can
                    // already call it. SubPath brings calls to the session paths to the same
                    // handler.
                    ok = system.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &login1,
                                                      QDBusConnection::SubPath)
                         && system.registerService(Login1);
                    login1Registered = ok;
                }
            } else if (command == QLatin1String("locked")) {
                // The property is set before the signal goes out, so a listener that reads it back
                // on the signal gets the new value.
                logind.locked = on;
                LockedHint(SessionPath, on);
            } else if (command == QLatin1String("other")) {
                LockedHint(OtherPath, on);
            } else if (command == QLatin1String("state")) {
                // No signal is sent: the new state is seen only by the next Get.
                logind.state = arg;
            } else if (command == QLatin1String("preparing")) {
                logind.preparing = on;
            } else if (command == QLatin1String("shutdown")) {
                // As with locked, the property first and then the signal; "preparing" changes the
                // property and stops there.
                logind.preparing = on;
                QDBusMessage signal = QDBusMessage::createSignal(
                    QStringLiteral("/org/freedesktop/login1"), ManagerInterface, QStringLiteral("PrepareForShutdown"));
                signal << on;
                ok = system.send(signal);
            } else {
                ok = false;
            }
            std::printf("%s\n", ok ? "ok" : "failed");
            // Standard output to a pipe is held in a buffer, and the answer would stay there while
            // the other side waits for it.
            std::fflush(stdout);
        }
    });
    return app.exec();
}
