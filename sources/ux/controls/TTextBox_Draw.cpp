// The text box's drawing: the text, the selection and the blinking caret.
#include "ux/controls/TTextBox.h"

#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFontManager.h"

#include <cmath>

namespace UX {

namespace {

const TColor s_White(1.0f, 1.0f, 1.0f, 1.0f);

// The canvas has no filled rectangle of its own: one line a pixel row.
void FillRectangle(float left, float top, float right, float bottom, const TColor& color)
{
    // Rows lie on pixel centres, so top 10 and bottom 13 give lines at 10.5, 11.5 and 12.5.
    for (float y = std::floor(top) + 0.5f; y < bottom; y += 1.0f)
        g_CanvasManager->DrawLine(left, y, right, y, color);
}

} // namespace

int TTextBox::_DrawContent()
{
    if (Current.font.IsEmpty() || !g_TextureFontManager || !g_CanvasManager)
        return 0;
    const TRect& box = ContentRect;
    const int length = GetLength();
    // Print gets the bare array without a length, so the terminator must stand right after the
    // last character in use.
    text[length] = u'\0';
    if (length > 0)
    {
        _SetFont();
        const float height = std::max(g_TextureFontManager->GetFontHeight(), 0.0f);
        // The alignment packs two digits: tens for vertical (0 centre, 2 bottom, otherwise top),
        // units for horizontal (1 middle, 2 right edge, otherwise left). 21 puts the text at the
        // bottom, with x at the middle of the box.
        const int vertical = Current.textAlignment / 10;
        const int horizontal = Current.textAlignment % 10;
        float y = box.y;
        if (vertical == 0)
            y = box.y + (box.h - height) * 0.5f;
        else if (vertical == 2)
            y = box.y + box.h - height;
        float x = box.x;
        if (horizontal == 1)
            x = box.x + box.w * 0.5f;
        else if (horizontal == 2)
            x = box.x + box.w;
        g_TextureFontManager->Print(x, y, Current.textColor, text, horizontal, 0.0f);
    }

    const float top = box.y + 2.0f;
    const float bottom = box.y + box.h - 2.0f;
    int start = 0, end = 0;
    if (GetSelection(start, end))
    {
        const float left = box.x + WidthOf(start);
        const float right = box.x + WidthOf(end);
        TColor fill = Current.textColor;
        // The fill is drawn after the text, so it has to stay translucent for the characters to
        // show through.
        fill.a *= 0.4f;
        FillRectangle(left, top, right, bottom, fill);
        g_CanvasManager->DrawRectangle(left, top, right, bottom, s_White);
    }
    else if (Flags & FlagFocused)
    {
        const double time = g_Timer ? g_Timer->GetTime() : 0.0;
        // The sine's -1..1 is mapped to an alpha of 0..1, one blink per 2π/8, about 0.79, of the
        // timer's units. Without a timer the alpha stays at 0.5.
        const TColor caretColor(1.0f, 1.0f, 1.0f, static_cast<float>((std::sin(8.0 * time) + 1.0) * 0.5));
        const float x = box.x + WidthOf(GetCaret());
        g_CanvasManager->DrawLine(x, top, x, bottom, caretColor);
        // A second line one pixel to the left makes the caret two pixels wide.
        g_CanvasManager->DrawLine(x - 1.0f, top, x - 1.0f, bottom, caretColor);
    }
    return 0;
}

} // namespace UX
