#include "desktop/topmost.h"

#include "desktop/topmost_p.h"

#include <QWidget>

void KeepAboveOthers(QWidget *window)
{
    // Qt's own flag, so that it keeps the window there when it changes the
    // window's state later.
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing the flags of a window hides it and may forget its place.
        const QRect geometry = window->geometry();
        const Qt::WindowStates state = window->windowState();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->setWindowState(state);
        window->setGeometry(geometry);
    }
    window->show();
    RaiseAboveOthers(window);
    window->raise();
}
