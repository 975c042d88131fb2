#include "platform/center.h"

#include "platform/twips.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace {

// The frame Windows will give the window, from its styles, before it shows.
QMargins FrameFromStyles(QWidget *window)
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

} // namespace

TwipsPoint CenteredOrigin(double screenWidth, double screenHeight, double width, double height)
{
    return {screenWidth / 2 - width / 2, screenHeight / 2 - height / 2};
}

QMargins WindowManagerFrame(QWidget *window)
{
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    return FrameFromStyles(window);
}

void CenterOnScreen(QWidget *window)
{
    const QMargins frame = WindowManagerFrame(window);
    const QSize outer = window->size().grownBy(frame);
    const TwipsPoint origin = CenteredOrigin(ScreenWidthTwips(), ScreenHeightTwips(),
                                             PixelsToTwips(outer.width(), Axis::X),
                                             PixelsToTwips(outer.height(), Axis::Y));
    const QPoint frameCorner(TwipsToPixels(origin.left, Axis::X), TwipsToPixels(origin.top, Axis::Y));
    // Qt takes a window's position for its frame's once it knows the frame;
    // a window made but not yet shown (the frame was asked for) is placed
    // by its client area.
    if (!window->isVisible() && window->testAttribute(Qt::WA_WState_Created))
        window->move(frameCorner + QPoint(frame.left(), frame.top()));
    else
        window->move(frameCorner);
}
