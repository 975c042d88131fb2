/*
 * Centres a window by working out its corner in twips and converting that to pixels for the move.
 */
#include "platform/center.h"

#include "platform/twips.h"

#include <QWidget>

TwipsPoint CenteredOrigin(double screenWidth, double screenHeight, double width, double height)
{
    // A window larger than the screen gets a negative corner: width 1200 on 1000 gives -100.
    return {screenWidth / 2 - width / 2, screenHeight / 2 - height / 2};
}

void CenterOnScreen(QWidget *window)
{
    const QSize outer = window->frameGeometry().size();
    const TwipsPoint origin = CenteredOrigin(ScreenWidthTwips(), ScreenHeightTwips(),
                                             PixelsToTwips(outer.width(), Axis::X),
                                             PixelsToTwips(outer.height(), Axis::Y));
    window->move(TwipsToPixels(origin.left, Axis::X), TwipsToPixels(origin.top, Axis::Y));
}
