#include "desktop/presence.h"

#include "desktop/win32window.h"

#include <QWidget>

#include <windows.h>
#include <wtsapi32.h>

#include <memory>

namespace {

class WindowsPresence;

// A top-level window of our own, never shown: Windows tells the session's
// lock to the windows registered for it, and the session's end to every
// top-level window.
class SessionWindow : public QWidget {
public:
    explicit SessionWindow(WindowsPresence *presence) : presence_(presence) {}

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    WindowsPresence *presence_;
};

class WindowsPresence : public PresenceSource {
public:
    explicit WindowsPresence(QObject *parent) : PresenceSource(parent), window_(std::make_unique<SessionWindow>(this))
    {
        connect(this, &PresenceSource::sessionEnding, this, [this] { ended_ = true; });
        // Null for an offscreen program, which has no session of Windows'.
        window_->setAttribute(Qt::WA_NativeWindow);
        hwnd_ = Win32Window(window_.get());
        registered_ = hwnd_ && WTSRegisterSessionNotification(hwnd_, NOTIFY_FOR_THIS_SESSION);
    }

    ~WindowsPresence() override
    {
        if (registered_)
            WTSUnRegisterSessionNotification(hwnd_);
    }

    int IdleSeconds() const override
    {
        LASTINPUTINFO last{};
        last.cbSize = sizeof last;
        if (!GetLastInputInfo(&last))
            return -1;
        // Both in the same 49-day tick count: the difference survives its wrap.
        return int((GetTickCount() - last.dwTime) / 1000);
    }

    bool SessionClosing() const override { return ended_; }

    QStringList LockSources() const override
    {
        return registered_ ? QStringList{QStringLiteral("WTSRegisterSessionNotification")} : QStringList{};
    }

    void Locked(bool locked)
    {
        if (locked == locked_)
            return;
        locked_ = locked;
        emit lockedChanged(locked);
    }

    // WM_ENDSESSION with FALSE: another program refused, the session goes on.
    void EndCancelled() { ended_ = false; }

private:
    std::unique_ptr<SessionWindow> window_;
    HWND hwnd_ = nullptr;
    bool registered_ = false;
    bool locked_ = false;
    bool ended_ = false;
};

bool SessionWindow::nativeEvent(const QByteArray &, void *message, qintptr *)
{
    const MSG *msg = static_cast<const MSG *>(message);
    switch (msg->message) {
    case WM_WTSSESSION_CHANGE:
        if (msg->wParam == WTS_SESSION_LOCK)
            presence_->Locked(true);
        else if (msg->wParam == WTS_SESSION_UNLOCK)
            presence_->Locked(false);
        break;
    // Each is the session's end (Qt turns the first into commitDataRequest,
    // the second into aboutToQuit).
    case WM_QUERYENDSESSION:
        emit presence_->sessionEnding();
        break;
    case WM_ENDSESSION:
        if (msg->wParam)
            emit presence_->sessionEnding();
        else
            presence_->EndCancelled();
        break;
    default:
        break;
    }
    // Qt's own handling goes on: its answer to WM_QUERYENDSESSION is ours.
    return false;
}

} // namespace

PresenceSource *MakeDesktopPresence(QObject *parent)
{
    return new WindowsPresence(parent);
}
