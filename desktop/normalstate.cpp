/*
 * Drops only Qt's minimised flag, so maximised or full screen stays, then resets the system's
 * start state.
 */
#include "desktop/normalstate.h"

#include <QWidget>

void ShowNextInNormalState(QWidget *window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    ResetSystemStartState(window);
}
