#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

// Holds this desktop for one full-screen window while it lives, as far as a
// program can. Under X11 the window is its own (override-redirect), out of
// any window manager's hands, so that no workspace switch, show desktop,
// minimise or move to another workspace reaches it, and it holds an active
// grab of the keyboard and the pointer. Whenever a window is mapped, moved
// or restacked on the screen, or the window is unmapped or loses the focus,
// the lock asks the X server whether the window is mapped, a child of the
// root covering the screen, and under nothing that shows, puts right what
// is not so and takes the grabs again; while something is still not right
// it asks again every CheckMs, and while nothing happens it does nothing.
// Where the lock hears of no change (Windows, whose hook must be renewed
// anyway, or no X) it checks every CheckMs. It is no session lock: on
// Wayland no program may grab the keyboard, and there (as offscreen) only
// the window's full-screen state and activation are kept.
class ScreenLock : public QObject {
    Q_OBJECT
public:
    // window must outlive the lock.
    explicit ScreenLock(QWidget *window);
    ~ScreenLock() override;  // lets the keyboard and the pointer go

    // What the lock does whenever something may have changed.
    void Check();
    static constexpr int CheckMs = 100;

    // Runs at the end of every check.
    std::function<void()> afterCheck;

private:
    // The system's own part of the hold (screenlock_x11.cpp, screenlock_win.cpp).
    struct System;
    // polled: checks every CheckMs; else only when told, and every CheckMs
    // until the hold is whole.
    void StartChecks(bool polled);
    // One check once the events of the moment are handled.
    void CheckSoon();
    // At the start of every check, before the window is looked at.
    void KeepKeys();
    // Once the window is full screen again: whether it is wholly in place
    // and holds the input.
    bool HoldWindow();

    QWidget *window_;
    QTimer *timer_;
    QTimer *soon_;
    bool polled_ = true;
    std::unique_ptr<System> system_;
};
