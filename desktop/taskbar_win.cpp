#include "desktop/taskbar.h"

#include "desktop/win32window.h"

#include <QWidget>

#include <windows.h>

void KeepOffTaskbar(QWidget *window)
{
    // A tool window has no button on the task bar and no place in Alt+Tab.
    const HWND hwnd = Win32Window(window);
    if (!hwnd)
        return;
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    style = (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, style);
}
