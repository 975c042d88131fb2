#include "desktop/topmost.h"

#include <QWidget>

void KeepAboveOthers(QWidget *window)
{
    // On Windows: SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0,
    // SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE), which changes only the
    // z-order and shows the window.
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing the flags of a window hides it and may forget its place.
        const QRect geometry = window->geometry();
        const Qt::WindowStates state = window->windowState();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->setWindowState(state);
        window->setGeometry(geometry);
    }
    window->show();
    window->raise();
}
