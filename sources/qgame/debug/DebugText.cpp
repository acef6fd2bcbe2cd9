/*
 * Turns byte counts into short text and draws printf-style text with a black outline on the
 * canvas.
 */
#include "qgame/debug/DebugText.h"

#include "core/system/Format.h"
#include "engine/renderinterfaces/TCanvasManager.h"

#include <cstdarg>
#include <cstdio>

const char* __ByteSizeText(double bytes)
{
    // The limits are decimal but the divisors binary: 9,999 gives "9999 b", 10,000 gives "9.8 kb"
    // and 10,000,000 gives "9.54 Mb".
    if (bytes < 10000.0)
        return __Format("%s b", __Format("%.0f", bytes));
    if (bytes < 10000000.0)
        return __Format("%s kb", __Format("%.1f", bytes / 1024.0));
    return __Format("%s Mb", __Format("%.2f", bytes / 1048576.0));
}

void __DrawOutlinedText(float x, float y, const TColor& color, const char* format, ...)
{
    if (!g_CanvasManager)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    const float offsets[4][2] = {{-2.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, -2.0f}, {0.0f, 2.0f}};
    // The black copies go first, so that the coloured text lies on top.
    for (const auto& offset : offsets)
        g_CanvasManager->DrawText(x + offset[0], y + offset[1], DebugColor::Black, text, 0);
    g_CanvasManager->DrawText(x, y, color, text, 0);
}
