// TUIButton: the look (icon layers, glow, texture and text).
#include "game/frontend/TUIButton.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIStyle.h"
#include "game/frontend/UIText.h"

namespace {

using MenuParts::TexturedKind;


} // namespace

// The fade goes into effectiveOpacity itself and before the early return, so a button with nothing
// of its own to draw still passes it on. _DrawText reads the member too, so text fades along with
// the layers. The drawing order puts the texture over the icon and the text over both.
int TUIButton::Draw()
{
    // Children inherit the fade.
    effectiveOpacity *= fadeValue;
    const float alpha = effectiveOpacity;
    if (text.Count() <= 1 && !pIcon && !pTexture)
        return 0;
    _DrawLayers(alpha);
    if (pTexture && g_CanvasManager)
    {
        const TCanvasRect rect{absolutePosition.x, absolutePosition.y, absolutePosition.x + size.x,
                               absolutePosition.y + size.y};
        __DrawTexturedRect(rect, g_CanvasManager->GetShader(TexturedKind), pTexture, TColor(1.0f, 1.0f, 1.0f, alpha));
    }
    _DrawText();
    return 0;
}

// Layers are blended by weight rather than picked by GetDrawState, so a button can show several at
// once while it changes; the text, in contrast, takes the colour and offset of one state.
void TUIButton::_DrawLayers(float alpha)
{
    const float x0 = absolutePosition.x, y0 = absolutePosition.y;
    const float x1 = x0 + size.x, y1 = y0 + size.y;
    // The clip is held relative to the button: at x 100, a left of 10 and a right of 50 clip to
    // 110 and 150, so it moves along with the button.
    const TCanvasRect clip{x0 + aClip[0], y0 + aClip[1], x0 + aClip[2], y0 + aClip[3]};
    const TCanvasRect* clipRect = clipEnabled ? &clip : nullptr;
    // A style's icon replaces the button's own even when the style has none; the layer calls then
    // draw nothing.
    TUIIcon* icon = pStyle ? pStyle->pIcon : pIcon;
    auto layer = [&](int state, float a) {
        if (icon)
            icon->Draw(x0, y0, x1, y1, state, nullptr, 1.0f, 1.0f, 1.0f, a, clipRect, 1.0f);
    };
    // Testing the canvas manager here lets the glow calls below use it without a test of their
    // own.
    const bool glows = pStyle && (flags & FlagGlow) && g_CanvasManager;
    auto glow = [&](float a) {
        g_CanvasManager->DrawRectangle(x0, y0, x1, y1, TColor(glowColor.r, glowColor.g, glowColor.b, glowColor.a * a));
    };

    if (stateOverride)
    {
        // An overridden or disabled button shows this one layer only, with no pulse, highlight or
        // glow.
        layer(overrideState, alpha);
        return;
    }
    if (IsDisabled())
    {
        layer(5, alpha);
        return;
    }
    const bool toggles = toggleMode != PushButton;
    // The normal and the checked layer share the opacity: a toggle blend of 0.25 draws them at
    // 0.75 and 0.25 of alpha.
    layer(0, toggles ? alpha * (1.0f - toggleBlend) : alpha);
    if (toggles)
        layer(1, alpha * toggleBlend);
    const float pulse = GetPulse();
    if (pulse != 0.0f)
    {
        layer(3, alpha * pulse);
        if (glows && (!pParent || pParent->IsVisible()))
            glow(alpha * pulse);
    }
    if (highlight != 0.0f)
    {
        // The highlight gives way to the pulse: at full highlight and a pulse of 0.5 each layer
        // gets half of alpha, and at a pulse of 1 the highlight is gone.
        layer(2, alpha * highlight * (1.0f - pulse));
        if (glows)
            glow(alpha * highlight * (1.0f - pulse));
    }
    if (!pStyle && (flags & FlagMarked))
        layer(4, alpha);
}

void TUIButton::_DrawText()
{
    if (text.Count() <= 1 || !g_TextureFontManager)
        return;
    if (pStyle)
    {
        // The font is set before the caption is measured below; if it cannot be set, no text is
        // drawn.
        if (!__SetUIFont(pStyle->fontName, pStyle->fontSize, pStyle->fontSpacing))
            return;
        // The state indexes the style's offset and colour tables, so an overrideState must be a
        // valid index of both.
        const int state = GetDrawState();
        const TVector& offset = pStyle->aTextOffset[state];
        // The caption is laid out in the button's rectangle (the visible
        // part of its icon) less the padding on every side, so that an
        // aligned caption is centred on what the player sees.
        float left = offset.x + absolutePosition.x + textMargins.x;
        float top = offset.y + absolutePosition.y + textMargins.y;
        // The offset is added on both sides, which shifts the caption without resizing its box. A
        // styled button uses the x and y margins for the far edges too; z and w count only in the
        // unstyled case below.
        float right = offset.x + absolutePosition.x + size.x - textMargins.x;
        float bottom = offset.y + absolutePosition.y + size.y - textMargins.y;
        if (pStyle->flags & TUIStyle::FlagPadding)
        {
            top += pStyle->aPadding[1];
            bottom -= pStyle->aPadding[3];
            // The side padding never wraps a caption that fits the button.
            const char16_t* caption = __GetUIText(TName(text.c_str()));
            const float captionWidth = caption ? g_TextureFontManager->GetTextWidthW(caption, 0) : 0.0f;
            // In a box 100 wide with 10 of padding on each side, a caption of 75 is padded, while
            // one of 85 exceeds the remaining 80 and gets the full 100. A caption that is not
            // found counts as width 0.
            if (captionWidth <= right - left - pStyle->aPadding[0] - pStyle->aPadding[2])
            {
                left += pStyle->aPadding[0];
                right -= pStyle->aPadding[2];
            }
        }
        const TColor& color = pStyle->aTextColor[state];
        g_TextureFontManager->PrintLocalizedRect(TCanvasRect{left, top, right, bottom},
                                                 TColor(color.r, color.g, color.b, color.a * effectiveOpacity),
                                                 TName(text.c_str()), pStyle->textAlignment);
        return;
    }
    if (!__SetUIFont(fontName, fontSize, 0.0f))
        return;
    // The flag gives the right and bottom edges their own margins, z and w; without it the left
    // and top margins are mirrored.
    const bool far = (flags & FlagTextFarMargins) != 0;
    const TCanvasRect rect{absolutePosition.x + textMargins.x, absolutePosition.y + textMargins.y,
                           absolutePosition.x + size.x - (far ? textMargins.z : textMargins.x),
                           absolutePosition.y + size.y - (far ? textMargins.w : textMargins.y)};
    const TColor color(textColor.r, textColor.g, textColor.b, textColor.a * effectiveOpacity);
    // Any mode but 0 treats the text as a key to look up. Literal text is passed as an argument to
    // "%s", so a percent sign in it is printed as it stands.
    if (textMode != 0)
        g_TextureFontManager->PrintLocalizedRect(rect, color, TName(text.c_str()), textAlignment);
    else
        g_TextureFontManager->PrintfRect(rect, color, textAlignment, 0, 0.0f, "%s", text.c_str());
}
