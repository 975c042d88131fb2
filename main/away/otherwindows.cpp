/*
 * Hides the program's other windows and remembers them for showing again.
 */
#include "main/away/otherwindows.h"

#include <QApplication>

void OtherWindows::HideShown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == display_ ||
            (window->parentWidget() && window->parentWidget()->window() == display_))
            continue;
        window->hide();
        // Hidden windows are skipped above, so repeated calls add none twice.
        hidden_.append(window);
    }
}

void OtherWindows::ShowAgain()
{
    const QList<QPointer<QWidget>> hidden = std::exchange(hidden_, {});
    // A window destroyed meanwhile has become null here.
    for (const QPointer<QWidget> &window : hidden)
        if (window)
            window->show();
}
