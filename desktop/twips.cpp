/*
 * Converts lengths between twips and pixels. The overloads given a dpi do the arithmetic; the
 * others ask the primary screen for its dpi at each call and forward to them, so a changed dpi
 * counts from the next call.
 */
#include "desktop/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

int TwipsToPixels(double twips, double dpi)
{
    // The cast alone cuts towards zero, so floor comes first: -23 twips at 96 dpi is -1.53, plus
    // 0.5 is -1.03, giving -2, not -1.
    return static_cast<int>(std::floor(twips * dpi / TwipsPerInch + 0.5));
}

double PixelsToTwips(double pixels, double dpi)
{
    return pixels * TwipsPerInch / dpi;
}

QRect TwipsRect(double left, double top, double width, double height, double dpiX, double dpiY)
{
    // The right edge is not rounded itself: left 8 and width 8 at 96 dpi each give 1, ending at 2,
    // though 16 twips alone give 1.
    return QRect(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                 TwipsToPixels(height, dpiY));
}

double LogicalDpi(Axis axis)
{
    // Without a screen (no display yet) the desktop's usual 96 dpi.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    return axis == Axis::X ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

int TwipsToPixels(double twips, Axis axis)
{
    return TwipsToPixels(twips, LogicalDpi(axis));
}

double PixelsToTwips(double pixels, Axis axis)
{
    return PixelsToTwips(pixels, LogicalDpi(axis));
}

QRect TwipsRect(double left, double top, double width, double height)
{
    return TwipsRect(left, top, width, height, LogicalDpi(Axis::X), LogicalDpi(Axis::Y));
}

double ScreenWidthTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Zero without a screen, although LogicalDpi still answers 96 then; 1920 pixels at 96 dpi give
    // 28800.
    return screen ? PixelsToTwips(screen->geometry().width(), Axis::X) : 0.0;
}

double ScreenHeightTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwips(screen->geometry().height(), Axis::Y) : 0.0;
}
