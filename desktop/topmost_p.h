#pragma once

class QWidget;

// The system's own raise of a shown window above every window not kept so,
// beyond Qt's flag (topmost_x11.cpp, topmost_win.cpp).
void RaiseAboveOthers(QWidget *window);
