#pragma once

#include <cstdint>

// The message picture's place and size and the away window's inner size, in
// twips, single precision as the platform holds them.
struct BounceBox {
    float left;
    float top;
    float width;
    float height;
};

// Steps per tick in twips. Wide enough that negating -32768 gives 32768.
struct BounceSteps {
    std::int32_t move_x;
    std::int32_t move_y;
};

// One tick: turns each step whose edge the picture has crossed (strictly,
// testing the place before the move; both tests of an axis may turn it, and
// then it keeps its sign), then moves the picture by the steps.
void BounceStep(BounceBox &picture, float innerWidth, float innerHeight, BounceSteps &steps);
