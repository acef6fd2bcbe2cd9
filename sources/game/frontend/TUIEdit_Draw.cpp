// TUIEdit: the text, its outline and the caret.
#include "game/frontend/TUIEdit.h"

#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/UIText.h"

#include <algorithm>
#include <cmath>

// The base button is drawn first, then the outline, the caret and the text. Measuring and printing
// both depend on a non-empty string, so without a font the empty buffer keeps the font manager
// from being used.
int TUIEdit::Draw()
{
    TUIButton::Draw();
    const float x = absolutePosition.x, y = absolutePosition.y;
    if (g_CanvasManager)
    {
        const float alpha = hasInput ? frameColor.a : frameColor.a * 0.2f;
        g_CanvasManager->DrawRectangle(x - 4.0f, y - 2.0f, x + size.x + 4.0f, y + size.y + 2.0f,
                                       TColor(frameColor.r, frameColor.g, frameColor.b, alpha));
    }
    // Without a font the edit shows no text, only its outline and caret.
    const bool hasFont = __SetUIFont(fontName, fontSize, 0.0f);
    // Zero-filled, so the copied text or mask is terminated without a further write.
    char16_t shown[TextCapacity] = {};
    const int length = hasFont ? GetLength() : 0;
    if (password)
        std::fill_n(shown, std::min(length, MaxMaskCharacters), u'*');
    else
        std::copy_n(editText.Text(), length, shown);
    // Too wide a text keeps its tail in view.
    const char16_t* visible = shown;
    float width = *visible ? g_TextureFontManager->GetTextWidthW(visible, 0) : 0.0f;
    // Leading characters go one by one until the rest fits: a text 130 wide in an edit 100 wide
    // loses its start until at most 100 remains.
    while (*visible && width > size.x)
    {
        ++visible;
        width = *visible ? g_TextureFontManager->GetTextWidthW(visible, 0) : 0.0f;
    }

    if (hasInput && g_CanvasManager)
    {
        const double time = g_Timer ? g_Timer->GetTime() : 0.0;
        // Swings between 0 and 1 and back about every 0.63 s (2 pi / 10).
        const float blink = 0.5f + 0.5f * static_cast<float>(std::sin(10.0 * time));
        const float caretX = x + width + 2.0f;
        g_CanvasManager->DrawLine(caretX, y + 2.0f, caretX, y + size.y - 2.0f,
                                  TColor(caretColor.r, caretColor.g, caretColor.b, caretColor.a * blink));
    }
    if (*visible)
        g_TextureFontManager->Print(x + textMargins.x, y + textMargins.y, textColor, visible, 0, -1.0f);
    return 0;
}
