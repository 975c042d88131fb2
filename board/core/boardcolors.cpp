/*
 * Holds the state colours as plain bytes and does the arithmetic on them. StaleStateText takes a
 * state's pair from StateRgbOf and greys the text toward its background through MixRgb.
 */
#include "board/core/boardcolors.h"

#include <cmath>

QByteArray RgbHex(BoardRgb c)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray hex("#");
    for (const std::uint8_t v : {c.r, c.g, c.b}) {
        // High four bits first: 0xC6 gives "c", then "6".
        hex += digits[v >> 4];
        hex += digits[v & 0xF];
    }
    return hex;
}

BoardRgb MixRgb(BoardRgb a, BoardRgb b, double t)
{
    // From 0x0B to 0xC6 at 0.45: 6.05 + 89.1 = 95.15, rounded to 95.
    const auto mix = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x * (1 - t) + y * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

StateRgb StateRgbOf(StatusState state)
{
    switch (state) {
    case StatusState::AtSeat:
        return {{0xC6, 0xEF, 0xCE}, {0x0B, 0x3D, 0x12}};
    case StatusState::Away:
        return {{0xFF, 0xE6, 0x99}, {0x3D, 0x2E, 0x00}};
    case StatusState::Trip:
        return {{0xBD, 0xD7, 0xEE}, {0x0B, 0x25, 0x45}};
    case StatusState::WentHome:
        return {{0xD9, 0xD9, 0xD9}, {0x26, 0x26, 0x26}};
    case StatusState::Unknown:
        break;
    }
    return {{0xF4, 0xB6, 0xC2}, {0x4A, 0x00, 0x10}};
}

BoardRgb StaleStateText(StatusState state)
{
    const StateRgb c = StateRgbOf(state);
    return MixRgb(c.text, c.background, StaleMix);
}
