#include "desktop/taskbar.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

void KeepOffTaskbar(QWidget *window)
{
    // A tool window has no button on the task bar and no place in Alt+Tab.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    style = (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, style);
}
