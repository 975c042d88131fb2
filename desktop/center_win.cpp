#include "desktop/center.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

// The frame Windows will give the window, from its styles, before it shows.
QMargins FrameBeforeShowing(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return {};
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const DWORD style = DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    RECT rect{0, 0, 0, 0};
    if (!AdjustWindowRectEx(&rect, style, FALSE, exStyle))
        return {};
    const qreal ratio = window->devicePixelRatioF();
    return QMargins(qRound(-rect.left / ratio), qRound(-rect.top / ratio), qRound(rect.right / ratio),
                    qRound(rect.bottom / ratio));
}
