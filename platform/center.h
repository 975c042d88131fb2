#pragma once

class QWidget;

// The top-left corner, in twips, that centres a window of the given outer
// size on a screen of the given size.
struct TwipsPoint {
    double left;
    double top;
};
TwipsPoint CenteredOrigin(double screenWidth, double screenHeight, double width, double height);

// Moves window, by its outer size, to the middle of the primary screen.
void CenterOnScreen(QWidget *window);
