#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// The away text's colour; a component above 255 counts as 255, one below 0
// as 0.
QColor MessageColour(int red, int green, int blue);

// The text printed once, line by line from the top-left corner, in colour
// on black, and the picture's size in twips: the height of all its lines
// × 1.05 and the width of its widest line × 1.01.
struct PrintedMessage {
    QImage image;
    float widthTwips;
    float heightTwips;
};
PrintedMessage PrintMessage(const QString &text, const QColor &colour, const QFont &font, double dpiX,
                            double dpiY);
