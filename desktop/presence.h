#pragma once

#include <QObject>
#include <QStringList>

// What the desktop tells of the person at this PC: its own screen lock, the
// time since the last input, the end of the session. Each system binds its
// sources; tests make a source of their own and emit the signals.
class PresenceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PresenceSource() override;

    // Seconds since the last keyboard or mouse input, or -1 when the window
    // system cannot tell. Cheap enough to ask every few seconds.
    virtual int IdleSeconds() const = 0;

    // Whether the session is ending now (a logout or a shutdown under way):
    // a SIGTERM then is the session's end, not an administrator's kill.
    virtual bool SessionClosing() const = 0;

    // The lock sources found on this desktop, by name, for the settings
    // window; empty when the desktop offers none.
    virtual QStringList LockSources() const = 0;

signals:
    // The desktop's own screen lock came on or went off.
    void lockedChanged(bool locked);
    // The session ends. Several sources may each say so; act once.
    void sessionEnding();
};

// The sources of this system; parent owns the result.
PresenceSource *MakeDesktopPresence(QObject *parent);
