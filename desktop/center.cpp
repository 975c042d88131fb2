#include "desktop/center.h"

#include "desktop/twips.h"

#include <QWidget>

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
    return FrameBeforeShowing(window);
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
