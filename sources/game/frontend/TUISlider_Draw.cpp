// TUISlider: the value label and the tick marks.
#include "game/frontend/TUISlider.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/materials/TTexture.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/UIText.h"

#include <cmath>

namespace {

// The canvas drawing kind of textured 2-D triangles.
constexpr int TickKind = 5;

} // namespace

int TUISlider::Draw()
{
    // The value serves as the index of its label, so this test also keeps the array access below
    // in range.
    if (valueLabelCount <= 0 || value < 0.0f || value > static_cast<float>(valueLabelCount - 1))
        return 0;
    if (!__SetUIFont(fontName, fontSize, 0.0f))
        return 0;
    // The cast drops the fraction: 2.7 shows label 2.
    const char16_t* label = __GetUIText(aValueLabel[static_cast<int>(value)]);
    if (!label)
        return 0;
    // Centres one line of text in the height: a slider 40 high with a font height of 20 lowers it
    // by 10. The font is set before its height is asked for.
    const float lowered = (size.y - g_TextureFontManager->GetFontHeight()) / 2.0f;
    const float left = absolutePosition.x + textMargins.x;
    const float top = absolutePosition.y + textMargins.y + lowered;
    g_TextureFontManager->PrintRect(TCanvasRect{left, top, left + size.x, top + size.y},
                                    TColor(textColor.r, textColor.g, textColor.b, textColor.a * effectiveOpacity),
                                    label, textAlignment, 0.0f, 0, 0.0f);
    return 0;
}

void TUISlider::DrawOverlay()
{
    // Step and maximum must be positive because the step count is a quotient of the two and then a
    // divisor itself.
    if (!pTickTexture || !g_CanvasManager || step <= 0.0f || maximum <= 0.0f)
        return;
    const float steps = maximum / step;
    // Above five steps the ticks stand two steps apart: a maximum of 10 with a step of 1 makes 10
    // steps and a stride of 2.
    const float stride = steps > 5.0f ? 2.0f : 1.0f;
    const float stepLength = GetTrackLength() / steps;
    const float trackLeft = absolutePosition.x + arrowSize;
    const float halfWidth = static_cast<float>(pTickTexture->width) / 2.0f;
    const float top = absolutePosition.y + 0.5f;
    const TColor white(1.0f, 1.0f, 1.0f, effectiveOpacity);
    TShader* shader = g_CanvasManager->GetShader(TickKind);
    for (int k = 1; step + static_cast<float>(k - 1) * stride * step < maximum; ++k)
    {
        const float at = trackLeft + static_cast<float>(k) * stride * stepLength;
        // Both edges are rounded alike, so a tick keeps the texture's full width wherever it
        // falls: at 100.3 with a width of 8 it runs from 97.5 to 105.5.
        const TCanvasRect tick{std::ceil(at - halfWidth) + 0.5f, top, std::ceil(at + halfWidth) + 0.5f,
                               top + size.y};
        __DrawTexturedRect(tick, shader, pTickTexture, white);
    }
}
