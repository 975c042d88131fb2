#include "desktop/presence.h"

#include "desktop/x11connection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QSet>
#include <QVariantMap>

#include <unistd.h>

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// The screen savers' names, each its own interface; KDE's speaks on both
// paths of the freedesktop name.
struct ScreenSaver {
    const char *name;
    const char *path;
};
constexpr ScreenSaver ScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver"},
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver"},
};

// A SIGTERM waits on this answer: a bus that does not answer at once
// counts as no bus.
constexpr int AskMs = 500;
// What nothing waits on may take longer: logind is slow at a login.
constexpr int LookUpMs = 10000;

QVariant Property(const QDBusConnection &bus, const QString &path, const QString &interface, const QString &name)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(Login1, path, Properties, QStringLiteral("Get"));
    ask << interface << name;
    const QDBusMessage answer = bus.call(ask, QDBus::Block, AskMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    return answer.arguments().constFirst().value<QDBusVariant>().variant();
}

// The session bus's screen savers and logind on the system bus. Each
// source has its vote; the desktop is locked while any says so, and
// KDE's two paths are one vote. The X session manager (XSMP) ends a session
// with a save and then its Die, which Qt turns into commitDataRequest and a
// Quit sent to the application; a save alone is a checkpoint (xsm's, with
// its save type Global or Both), after which the session goes on.
class BusPresence : public PresenceSource {
    Q_OBJECT
public:
    explicit BusPresence(QObject *parent) : PresenceSource(parent), sessionId_(qEnvironmentVariable("XDG_SESSION_ID"))
    {
        connect(this, &PresenceSource::sessionEnding, this, [this] { ended_ = true; });
#if QT_CONFIG(sessionmanager)
        if (qGuiApp) {
            connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { savedBySessionManager_ = true; });
            qGuiApp->installEventFilter(this);
        }
#endif
        QDBusConnection session = QDBusConnection::sessionBus();
        if (session.isConnected()) {
            // From any sender: a screen saver that starts later reaches us too.
            auto *gone = new QDBusServiceWatcher(this);
            gone->setConnection(session);
            gone->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
            for (const ScreenSaver &saver : ScreenSavers) {
                session.connect(QString(), QLatin1String(saver.path), QLatin1String(saver.name),
                                QStringLiteral("ActiveChanged"), this, SLOT(screenSaverChanged(bool, QDBusMessage)));
                gone->addWatchedService(QLatin1String(saver.name));
            }
            // A screen saver that ends (or crashes) locks nothing any more.
            connect(gone, &QDBusServiceWatcher::serviceUnregistered, this,
                    [this](const QString &name) { Vote(name, false); });
        }
        QDBusConnection system = QDBusConnection::systemBus();
        if (system.isConnected()) {
            system.connect(Login1, ManagerPath, ManagerInterface, QStringLiteral("PrepareForShutdown"), this,
                           SLOT(prepareForShutdown(bool)));
            FindSession(0);
        }
    }

    int IdleSeconds() const override
    {
        xcb_connection_t *connection = X11Connection();
        const std::int64_t idle = connection ? X11IdleMilliseconds(connection) : -1;
        return idle < 0 ? -1 : int(idle / 1000);
    }

    bool SessionClosing() const override
    {
        if (ended_ || shutdownPending_)
            return true;
        const QDBusConnection system = QDBusConnection::systemBus();
        if (!system.isConnected())
            return false;
        if (!sessionPath_.isEmpty()
            && Property(system, sessionPath_, SessionInterface, QStringLiteral("State")).toString()
                   == QLatin1String("closing"))
            return true;
        return Property(system, ManagerPath, ManagerInterface, QStringLiteral("PreparingForShutdown")).toBool();
    }

    QStringList LockSources() const override
    {
        QStringList found;
        const QDBusConnection session = QDBusConnection::sessionBus();
        if (session.isConnected() && session.interface()) {
            for (const ScreenSaver &saver : ScreenSavers) {
                const QString name = QLatin1String(saver.name);
                if (!found.contains(name) && session.interface()->isServiceRegistered(name))
                    found << name;
            }
        }
        if (!sessionPath_.isEmpty())
            found << Login1;
        return found;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qGuiApp && event->type() == QEvent::Quit && savedBySessionManager_)
            emit sessionEnding();
        return false;
    }

private slots:
    void screenSaverChanged(bool active, const QDBusMessage &message)
    {
        Vote(message.interface(), active);
    }

    void prepareForShutdown(bool starting)
    {
        shutdownPending_ = starting;
        if (starting)
            emit sessionEnding();
    }

    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
    {
        if (interface != SessionInterface)
            return;
        if (changed.contains(QStringLiteral("LockedHint")))
            Vote(Login1, changed.value(QStringLiteral("LockedHint")).toBool());
        else if (invalidated.contains(QStringLiteral("LockedHint")))
            AskLockedHint();
    }

private:
    // This session's object: by our process, else by the session the
    // environment names (a program started from a user service is in no
    // session of its own), else the one logind picks for us.
    void FindSession(int step)
    {
        QDBusMessage ask;
        switch (step) {
        case 0:
            ask = QDBusMessage::createMethodCall(Login1, ManagerPath, ManagerInterface,
                                                 QStringLiteral("GetSessionByPID"));
            ask << quint32(::getpid());
            break;
        case 1:
            if (sessionId_.isEmpty())
                return FindSession(2);
            ask = QDBusMessage::createMethodCall(Login1, ManagerPath, ManagerInterface, QStringLiteral("GetSession"));
            ask << sessionId_;
            break;
        case 2:
            ask = QDBusMessage::createMethodCall(Login1, ManagerPath, ManagerInterface, QStringLiteral("GetSession"));
            ask << QStringLiteral("auto");
            break;
        default:
            return;
        }
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(ask, LookUpMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, step](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *call;
            if (reply.isError())
                FindSession(step + 1);
            else
                UseSession(reply.value().path());
        });
    }

    void UseSession(const QString &path)
    {
        sessionPath_ = path;
        QDBusConnection::systemBus().connect(Login1, path, Properties, QStringLiteral("PropertiesChanged"), this,
                                             SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        // Locked already when we start.
        AskLockedHint();
    }

    void AskLockedHint()
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(Login1, sessionPath_, Properties, QStringLiteral("Get"));
        ask << SessionInterface << QStringLiteral("LockedHint");
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(ask, LookUpMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *call;
            if (!reply.isError())
                Vote(Login1, reply.value().variant().toBool());
        });
    }

    void Vote(const QString &source, bool locked)
    {
        if (locked)
            lockedBy_.insert(source);
        else
            lockedBy_.remove(source);
        const bool now = !lockedBy_.isEmpty();
        if (now == locked_)
            return;
        locked_ = now;
        emit lockedChanged(now);
    }

    const QString sessionId_;
    QString sessionPath_;
    QSet<QString> lockedBy_;
    bool locked_ = false;
    bool shutdownPending_ = false;
    bool ended_ = false;
    bool savedBySessionManager_ = false;
};

} // namespace

PresenceSource *MakeDesktopPresence(QObject *parent)
{
    return new BusPresence(parent);
}

#include "presence_x11.moc"
