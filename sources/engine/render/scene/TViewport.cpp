/*
 * Stores a viewport's rectangle with its whole-pixel form and switches scene drawing.
 */
#include "engine/render/scene/TViewport.h"

void TViewport::SetRect(float newLeft, float newTop, float newRight, float newBottom)
{
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
    deviceViewport.x = static_cast<int32_t>(left);
    deviceViewport.y = static_cast<int32_t>(top);
    // The difference is truncated, not the edges: 0.5 to 10.25 gives width 9.
    deviceViewport.width = static_cast<int32_t>(right - left);
    deviceViewport.height = static_cast<int32_t>(bottom - top);
}

void TViewport::SetFlag(int flag)
{
    if (flag)
        flags |= FlagDrawScenes;
    else
        flags &= ~FlagDrawScenes;
}
