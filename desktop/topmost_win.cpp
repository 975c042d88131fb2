#include "desktop/topmost_p.h"

#include "desktop/win32window.h"

#include <windows.h>

// Only the z-order changes, and the window shows.
void RaiseAboveOthers(QWidget *window)
{
    if (const HWND hwnd = Win32Window(window))
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}
