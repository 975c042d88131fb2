#pragma once

class QWidget;

// Leaves window out of the task bar (and the pager), as a Windows window
// that is not shown in the task bar. Call before the window is first shown.
void KeepOffTaskbar(QWidget *window);
