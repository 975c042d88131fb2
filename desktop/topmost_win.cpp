#include "desktop/topmost.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

void KeepAboveOthers(QWidget *window)
{
    // Qt's own flag too, so that it keeps the window there when it changes
    // the window's state later.
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        const QRect geometry = window->geometry();
        const Qt::WindowStates state = window->windowState();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->setWindowState(state);
        window->setGeometry(geometry);
    }
    window->show();
    // Only the z-order changes, and the window shows.
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        SetWindowPos(reinterpret_cast<HWND>(window->winId()), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    window->raise();
}
