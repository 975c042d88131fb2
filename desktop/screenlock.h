#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

// Holds this desktop for one full-screen window while it lives, as far as a
// program can under X11: an active grab of the keyboard and the pointer
// (retried until it succeeds), full screen, above all others and on every
// workspace, raised again when another window comes over it, mapped again
// when something unmaps it (show desktop, a workspace switch, another
// program). It is no session lock: on Wayland no program may grab the
// keyboard, and there (as offscreen) only the window's full-screen state and
// activation are kept.
class ScreenLock : public QObject {
    Q_OBJECT
public:
    // window must outlive the lock.
    explicit ScreenLock(QWidget *window);
    ~ScreenLock() override;  // lets the keyboard and the pointer go

    // What the lock does by itself every CheckMs.
    void Check();
    static constexpr int CheckMs = 100;

    // Runs at the end of every check.
    std::function<void()> afterCheck;

private:
    // The system's own part of the hold (screenlock_x11.cpp, screenlock_win.cpp).
    struct System;
    void StartChecks();
    // At the start of every check, before the window is looked at.
    void KeepKeys();
    // Once the window is full screen again.
    void HoldWindow();

    QWidget *window_;
    QTimer *timer_;
    std::unique_ptr<System> system_;
};
