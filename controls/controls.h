#pragma once

#include "desktop/twips.h"

#include <QPushButton>
#include <QString>

// Names a control and puts it at its place, given in twips like every place
// and size of the board's windows.
template <typename W>
W *Place(W *widget, const char *name, double left, double top, double width, double height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(TwipsRect(left, top, width, height));
    return widget;
}

// A button that neither Enter nor Esc presses unless a window says so.
// Button is a QPushButton or a class drawn otherwise (a caption that wraps).
template <typename Button = QPushButton>
Button *MakeButton(QWidget *parent, const QString &caption)
{
    auto *button = new Button(caption, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
