#pragma once

// The one way to a Win32 window for what Qt leaves out (the away display's
// hold, topmost, the frame before showing, the task bar): null off the
// windows platform, so nothing reaches Win32 for an offscreen window.

class QWidget;
struct HWND__;

HWND__ *Win32Window(QWidget *widget);
// Whether the program's windows are Windows' own.
bool Win32Windows();
