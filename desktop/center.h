#pragma once

#include <QMargins>

class QWidget;

// The top-left corner, in twips, that centres a window of the given outer
// size on a screen of the given size.
struct TwipsPoint {
    double left;
    double top;
};
TwipsPoint CenteredOrigin(double screenWidth, double screenHeight, double width, double height);

// The frame the window manager puts around window, in pixels: once shown,
// the one it has; before, the one the window manager says it will get
// (asked on X11 by _NET_REQUEST_FRAME_EXTENTS). None without a window
// manager, for a window without a frame, or when none answers.
QMargins WindowManagerFrame(QWidget *window);

// The system's part of it: the frame a window not yet shown will get
// (center_x11.cpp, center_win.cpp).
QMargins FrameBeforeShowing(QWidget *window);

// Moves window, by its outer size with the window manager's frame, to the
// middle of the primary screen. Call it before the window is first shown
// too: the frame is asked for then.
void CenterOnScreen(QWidget *window);
