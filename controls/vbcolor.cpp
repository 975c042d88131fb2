/*
 * Turns a stored 32-bit colour into a QColor, from its own bytes or, with the top bit set, from
 * the application's palette.
 */
#include "controls/vbcolor.h"

#include <QGuiApplication>
#include <QPalette>

QColor VbColor(std::uint32_t stored)
{
    if (stored & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (stored & 0xFFu) {
        case 5:  // window
            return palette.color(QPalette::Base);
        case 15:  // button face
            return palette.color(QPalette::Button);
        case 18:  // button text
            return palette.color(QPalette::ButtonText);
        default:  // 8, window text, and whatever else
            return palette.color(QPalette::WindowText);
        }
    }
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(stored & 0xFFu, (stored >> 8) & 0xFFu, (stored >> 16) & 0xFFu);
}
