#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// The away text's colour; a component above 255 counts as 255, one below 0
// as 0.
QColor MessageColour(int red, int green, int blue);

// What the away display and the settings window's preview show for the
// stored colour and size, so that a text is never invisible on the black; the
// stored values stay as they are. A colour whose contrast with black is below
// 1.25 to 1 (the 0, 0, 0 of a file without its colour lines among them) shows
// in the first colour, yellow. A size of 0 or less is none: the first size,
// 48; a size above 0 and below the smallest the settings window offers (5)
// shows at 5.
QColor ShownColour(const QColor &colour);
double ShownPointSize(double points);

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
double DrawnPointSize(double points, QSize limit, double dpiY);
