#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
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
// limit bounds the image, never the size in twips: what lies beyond it stays
// black. An empty limit bounds nothing.
PrintedMessage PrintMessage(const QString &text, const QColor &colour, const QFont &font, double dpiX,
                            double dpiY, QSize limit = QSize());

// The most a picture holds, in pixels: twice the screen each way. A bigger
// one shows no more of the text on the screen, and a hand-edited F_size of
// a thousand points would fill memory.
QSize PictureLimit(QSize screenPixels);

// The point size drawn for F_size: at most the one whose em is as tall as the
// limit.
double DrawnPointSize(int points, QSize limit, double dpiY);
