#include "desktop/screenlock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void ScreenLock::StartChecks()
{
    connect(timer_, &QTimer::timeout, this, &ScreenLock::Check);
    timer_->start(CheckMs);
    QTimer::singleShot(0, this, &ScreenLock::Check);
}

void ScreenLock::Check()
{
    if (!window_->isVisible())
        return;
    KeepKeys();
    // A popup of the program's own (a box's menu) holds the input meanwhile.
    if (QApplication::activePopupWidget())
        return;
    if (!(window_->windowState() & Qt::WindowFullScreen) || (window_->windowState() & Qt::WindowMinimized))
        window_->setWindowState(Qt::WindowFullScreen);
    HoldWindow();
    if (QGuiApplication::focusWindow() != window_->windowHandle())
        window_->activateWindow();
    if (afterCheck)
        afterCheck();
}
