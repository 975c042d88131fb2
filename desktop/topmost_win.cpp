#include "desktop/topmost_p.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

// Only the z-order changes, and the window shows.
void RaiseAboveOthers(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        SetWindowPos(reinterpret_cast<HWND>(window->winId()), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}
