/*
 * Draws one texture across the item's whole rectangle, from its absolute position to that position
 * plus its size. Without a texture or a canvas manager, Draw does nothing and still returns 0.
 */
#include "game/frontend/TUILine.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/UIItemPlugin.h"

QUELLARY_UI_ITEM(TUILine);

namespace {

// The canvas drawing kind of textured 2-D triangles.
constexpr int LineKind = 5;

} // namespace

int TUILine::Draw()
{
    if (!pTexture || !g_CanvasManager)
        return 0;
    const TCanvasRect rect{absolutePosition.x, absolutePosition.y, absolutePosition.x + size.x,
                           absolutePosition.y + size.y};
    __DrawTexturedRect(rect, g_CanvasManager->GetShader(LineKind), pTexture, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    return 0;
}
