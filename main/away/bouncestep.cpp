/*
 * Moves a rectangle one step and reverses the step at the edges.
 */
#include "main/away/bouncestep.h"

void BounceStep(BounceBox &picture, float innerWidth, float innerHeight, BounceSteps &steps)
{
    const float left = picture.left;
    const float top = picture.top;
    // With left -10 and move_x -15 the step becomes 15 and left ends at 5.
    if (left < 0)
        steps.move_x = -steps.move_x;
    if (left + picture.width > innerWidth)
        steps.move_x = -steps.move_x;
    if (top < 0)
        steps.move_y = -steps.move_y;
    if (top + picture.height > innerHeight)
        steps.move_y = -steps.move_y;
    picture.left = left + static_cast<float>(steps.move_x);
    picture.top = top + static_cast<float>(steps.move_y);
}
