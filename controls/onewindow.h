#pragma once

#include <QPointer>
#include <QWidget>

// Each window of the board exists at most once. OneWindow<W>() holds the
// open one; its close forgets it at once (Qt deletes it only later), so a
// showing in between makes a new one instead of raising a dying one.
template <typename W>
QPointer<W> &OneWindow()
{
    static QPointer<W> window;
    return window;
}

template <typename W>
void ForgetOneWindow(W *closing)
{
    if (OneWindow<W>() == closing)
        OneWindow<W>() = nullptr;
}

// Showing a window that is open only brings it to the front.
inline void BringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}
