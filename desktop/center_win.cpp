/*
 * Lets AdjustWindowRectEx grow an empty rectangle by the window's styles and reads the frame's
 * widths from how far each edge moved.
 */
#include "desktop/center.h"

#include "desktop/win32window.h"

#include <QWidget>

#include <windows.h>

// The frame Windows will give the window, from its styles, before it shows.
QMargins FrameBeforeShowing(QWidget *window)
{
    const HWND hwnd = Win32Window(window);
    if (!hwnd)
        return {};
    const DWORD style = DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    RECT rect{0, 0, 0, 0};
    if (!AdjustWindowRectEx(&rect, style, FALSE, exStyle))
        return {};
    const qreal ratio = window->devicePixelRatioF();
    // Left and top come out negative, hence the minus signs: -8 at ratio 2 gives a margin of 4.
    return QMargins(qRound(-rect.left / ratio), qRound(-rect.top / ratio), qRound(rect.right / ratio),
                    qRound(rect.bottom / ratio));
}
