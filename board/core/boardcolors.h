#pragma once

#include "common/statusparse.h"

#include <QByteArray>

#include <cstdint>

// The board's colours as plain values, so that the window paints and the
// web page writes the same ones; board/window/boardstyle.h makes them
// QColors and adds what depends on the desktop's palette.
struct BoardRgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    bool operator==(const BoardRgb &) const = default;
};

// "#rrggbb" in lower case, as QColor::name() and the page's CSS write it.
QByteArray RgbHex(BoardRgb c);
// t of the way from a to b, each channel rounded to the nearest.
BoardRgb MixRgb(BoardRgb a, BoardRgb b, double t);

// The colours of a state: a light background with its own dark text, so
// the cell reads the same in a light and in a dark desktop palette.
struct StateRgb {
    BoardRgb background;
    BoardRgb text;
};
StateRgb StateRgbOf(StatusState state);

// How far a row from before today greys its text toward the background.
inline constexpr double StaleMix = 0.45;
// The text of a state's cell in a row from before today.
BoardRgb StaleStateText(StatusState state);

// Every state in the order the legend shows it.
inline constexpr StatusState LegendStates[] = {StatusState::AtSeat, StatusState::Away, StatusState::Trip,
                                               StatusState::WentHome, StatusState::Unknown};

// The overdue 着席予定: a red that stands out on a dark and on a light base.
inline constexpr BoardRgb OverdueOnDark{0xFF, 0x8A, 0x80};
inline constexpr BoardRgb OverdueOnLight{0xB0, 0x00, 0x00};

// The reception screen: light text on near black, whatever the desktop's
// palette, every other row a shade lighter to guide the eye across.
struct ReceptionRgb {
    BoardRgb background;
    BoardRgb stripe;
    BoardRgb text;
    BoardRgb corner;   // the last poll and the page beside the clock
    BoardRgb stale;
    BoardRgb overdue;
};
inline constexpr ReceptionRgb ReceptionColors{
    {0x10, 0x10, 0x10}, {0x1C, 0x1C, 0x1C}, {0xFF, 0xFF, 0xFF}, {0xC0, 0xC0, 0xC0}, {0x90, 0x90, 0x90}, OverdueOnDark,
};

// The reception screen's mark of waiting messages beside a name: dark text
// on amber, apart from every state's colour.
inline constexpr StateRgb ReceptionBadgeRgb{{0xFF, 0xC1, 0x07}, {0x10, 0x10, 0x10}};
