#pragma once

#include <QRect>

// Geometry is stored in twips, 1440 to the inch; widgets are placed in the
// screen's logical pixels. At 96 dpi a pixel is 15 twips.

inline constexpr double TwipsPerInch = 1440.0;

// A screen may have another dpi across than down.
enum class Axis { X, Y };

// Rounded to the nearest pixel, halves upwards (floor(x + 0.5)): every pixel
// then covers the same span of twips, also left of 0, so a picture moving in
// twips steps evenly in pixels.
int TwipsToPixels(double twips, double dpi);

// Exact, not rounded: 1 pixel at 96 dpi is 15 twips, at 120 dpi 12.
double PixelsToTwips(double pixels, double dpi);

// Each of left, top, width and height is converted on its own, so two
// controls of one width get one width in pixels wherever they stand.
QRect TwipsRect(double left, double top, double width, double height, double dpiX, double dpiY);

// The same on the primary screen.
double LogicalDpi(Axis axis);
int TwipsToPixels(double twips, Axis axis);
double PixelsToTwips(double pixels, Axis axis);
QRect TwipsRect(double left, double top, double width, double height);

// The whole primary screen, not only its free area.
double ScreenWidthTwips();
double ScreenHeightTwips();
