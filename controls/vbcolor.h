#pragma once

#include <QColor>

#include <cstdint>

// A stored Windows colour: &H00BBGGRR&, or with the top bit set one of the
// desktop's own colours (&H80000008& is the window text).
QColor VbColor(std::uint32_t stored);
