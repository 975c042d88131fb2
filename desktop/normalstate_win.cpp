#include "desktop/normalstate.h"

#include <QWidget>

void ShowNextInNormalState(QWidget *window)
{
    // Windows keeps no start state of its own: Qt's state is all there is.
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}
