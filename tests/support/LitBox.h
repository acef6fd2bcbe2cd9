#pragma once
// Where something was drawn on a read-back image of 32-bit pixels, rows top
// first, width pixels each.
#include "platform/win32/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The box of the pixels within the area whose colour is not black: left,
// top, right, bottom (exclusive); all -1 when none is lit.
inline RECT LitBoxOf(const std::vector<uint32_t>& pixels, int width, const RECT& area)
{
    RECT box = {-1, -1, -1, -1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) != 0)
            {
                if (box.left < 0)
                    box = {x, y, x + 1, y + 1};
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}
