#include "desktop/screenlock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void ScreenLock::StartChecks(bool polled)
{
    polled_ = polled;
    timer_->setSingleShot(!polled);
    connect(timer_, &QTimer::timeout, this, &ScreenLock::Check);
    if (polled)
        timer_->start(CheckMs);
    soon_->setSingleShot(true);
    connect(soon_, &QTimer::timeout, this, &ScreenLock::Check);
    CheckSoon();
}

void ScreenLock::CheckSoon()
{
    // A burst of events (a window manager restacking many windows) is one check.
    if (!soon_->isActive())
        soon_->start(0);
}

void ScreenLock::Check()
{
    if (!window_->isVisible())
        return;
    KeepKeys();
    // A popup of the program's own (a box's menu) holds the input meanwhile.
    if (QApplication::activePopupWidget()) {
        if (!polled_)
            timer_->start(CheckMs);
        return;
    }
    if (!(window_->windowState() & Qt::WindowFullScreen) || (window_->windowState() & Qt::WindowMinimized))
        window_->setWindowState(Qt::WindowFullScreen);
    const bool held = HoldWindow();
    if (QGuiApplication::focusWindow() != window_->windowHandle())
        window_->activateWindow();
    if (afterCheck)
        afterCheck();
    if (!polled_ && !held)
        timer_->start(CheckMs);
}
